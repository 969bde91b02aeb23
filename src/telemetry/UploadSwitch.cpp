/*
 * Asks the service whether a business may upload and remembers a refusal across runs.
 * IsUploadDisabled reads the marker at start, and RequestUploadPermission posts the query whose
 * completion is OnUploadPermissionReply. A refusal acts twice: it turns reporting off for the
 * current run and, through the marker, stops later ones.
 */
#include "telemetry/UploadSwitch.h"

#include <json/reader.h>
#include <json/value.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shlwapi/ShellRegistry.h"
#include "telemetry/HttpClientManager.h"
#include "telemetry/Md5.h"
#include "telemetry/Reporting.h"
#include "telemetry/Text.h"

namespace quelt {

namespace {

constexpr char kMarkerKey[] = "Software\\QueltSDK";
constexpr DWORD kMarkerReadSize = 256;

// "upload" counts when it is an integral number, or a text of base-10 digits and nothing
// else (no sign, no blank); anything else is the default.
int JsonValueToInt(const Json::Value& value, int fallback) {
    if (value.isInt())
        return value.asInt();
    if (value.isIntegral())
        return fallback == 0 ? 1 : fallback;  // integral but beyond int: certainly not 0
    if (!value.isString())
        return fallback;
    std::string text = value.asString();
    // Tested before strtol, which would itself accept a leading blank or sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The int limits matter where long has 64 bits: "4294967296" converts without an error, but
    // cutting it to int would give 0, a refusal. It gives the fallback instead.
    if (errno != 0 || end == text.c_str() || *end != '\0' || number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

}  // namespace

bool IsUploadDisabled(const std::string& businessCode) {
    std::string name = Md5Hex(businessCode);
    char data[kMarkerReadSize] = {};
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    // A value that is absent, unreadable or not a REG_SZ counts as no marker, so the start goes
    // ahead.
    if (SHGetValueA(HKEY_CURRENT_USER, kMarkerKey, name.c_str(), &type, data, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // SaveUploadDisabled stores the digest without a terminating zero, so the length is bounded by
    // the size read; a value that does have the zero is cut there and compares equal too.
    std::string stored(data, strnlen(data, size));
    return stored == Md5Hex(kSdkVersion);
}

void SaveUploadDisabled(const std::string& businessCode) {
    std::string name = Md5Hex(businessCode);
    std::string version = Md5Hex(kSdkVersion);
    SHSetValueA(HKEY_CURRENT_USER, kMarkerKey, name.c_str(), REG_SZ, version.data(),
                static_cast<DWORD>(version.size()));
}

void ClearUploadDisabled(const std::string& businessCode) {
    SHDeleteValueA(HKEY_CURRENT_USER, kMarkerKey, Md5Hex(businessCode).c_str());
}

void RequestUploadPermission(const std::string& serviceBase, const std::string& businessCode,
                             const std::string& accessToken) {
    std::string url = serviceBase + "/sondar/sdk/getSdkIp?sdkType=4&sdkVersion=" + kSdkVersion +
                      "&businessCode=" + UrlEncode(businessCode);
    std::wstring headers = L"token: " + Utf8ToWide(accessToken);
    // The completion can run after this function has returned, so it holds its own copy of the
    // business code.
    HL::HttpPost(Utf8ToWide(url), headers, std::string(), [businessCode](const char* data, int length) {
        OnUploadPermissionReply(businessCode, data, length);
    });
}

void OnUploadPermissionReply(const std::string& businessCode, const char* data, int length) {
    if (!data || length <= 0)
        return;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(data, data + length, &root, &errors) || !root.isObject())
        return;
    // A missing "upload" reads as null and becomes 1, which allows uploads; 0, "0" and "00" refuse
    // them. Reporting needs no switching on here, since the start did that before it sent the
    // query.
    if (JsonValueToInt(root.get("upload", Json::Value()), 1) != 0) {
        ClearUploadDisabled(businessCode);
        return;
    }
    SetReporting(false);
    SaveUploadDisabled(businessCode);
}

}  // namespace quelt
