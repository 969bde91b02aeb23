/*
 * Answers friendly-name queries from a fresh interface list on each call, after checking that the
 * handle is the one a connect gave out. The handle is the address of a static, so it owns nothing
 * and disconnecting has nothing to release.
 */
#include "iphlpapi/Mpr.h"

#include <cwchar>

#include "iphlpapi/IpHelper.h"
#include "iphlpapi/NetInterfaces.h"
#include "winbase/Utf8.h"
#include "winbase/WinBase.h"

namespace {

// The one configuration of the local machine; its handle only proves a connect happened.
int g_localConfiguration;

}  // namespace

DWORD MprConfigServerConnect(LPWSTR serverName, HANDLE* config) {
    if (!config)
        return ERROR_INVALID_PARAMETER;
    *config = nullptr;
    // A null or empty name means the local machine.
    if (serverName && *serverName)
        return ERROR_ACCESS_DENIED;
    *config = &g_localConfiguration;
    return NO_ERROR;
}

void MprConfigServerDisconnect(HANDLE) {}

DWORD MprConfigGetFriendlyName(HANDLE config, wchar_t* adapterName, wchar_t* buffer, DWORD bufferSize) {
    if (config != &g_localConfiguration)
        return ERROR_INVALID_HANDLE;
    if (!adapterName || !buffer)
        return ERROR_INVALID_PARAMETER;
    std::string wanted = winbase::WideToUtf8(adapterName);
    for (const iphlpapi::NetInterface& item : iphlpapi::ListNetInterfaces()) {
        if (item.name != wanted)
            continue;
        std::wstring friendly = winbase::Utf8ToWide(item.friendlyName);
        // The limit is in bytes and covers the terminator: "WLAN 2" needs 7 times the size of
        // wchar_t.
        if ((friendly.size() + 1) * sizeof(wchar_t) > bufferSize)
            return ERROR_INSUFFICIENT_BUFFER;
        std::wmemcpy(buffer, friendly.c_str(), friendly.size() + 1);
        return NO_ERROR;
    }
    return ERROR_NOT_FOUND;
}
