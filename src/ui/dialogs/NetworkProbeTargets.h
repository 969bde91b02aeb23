#pragma once
// The network tool's five probe targets, numbered 1 to 5: the setting that holds each base
// URL (no trailing "/"), the path measured there, and the row that shows the result.

#include "core/Settings.h"

struct NetworkProbeTarget {
    const char* baseSetting;
    const wchar_t* path;
    const wchar_t* nameLabel;
    const char* nameKey;
    const wchar_t* nameDefault;
    const wchar_t* resultLabel;
};

inline constexpr NetworkProbeTarget kNetworkProbeTargets[] = {
    {settings::key::kLauncherProbeBaseUrl, L"/checkhealth", L"label_launcher_name", "ND_launcher_name",
     L"Launcher", L"label_launcher_value"},
    {settings::key::kH5ProbeBaseUrl, L"/app/h5-api/delay", L"label_H5_name", "ND_H5_name", L"H5",
     L"label_H5_value"},
    {settings::key::kImProbeBaseUrl, L"", L"label_IM_name", "ND_IM_name", L"IM", L"label_IM_value"},
    {settings::key::kCapiProbeBaseUrl, L"/v33/config/getConfig", L"label_CAPI_name", "ND_CAPI_name", L"CAPI",
     L"label_CAPI_value"},
    {settings::key::kAccountProbeBaseUrl, L"/access/rest/v200/token", L"label_account_name",
     "ND_account_name", L"账户中心", L"label_account_value"},
};
