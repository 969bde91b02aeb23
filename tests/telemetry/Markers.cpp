/*
 * Keeps each marker under one per-user registry key, in a value named by the MD5 hex of the UTF-8
 * business code. ReadMarker and WriteMarker both build that name with Md5Hex, so they agree on
 * where a marker lives. Md5Hex fetches its three hash functions by name from ntdll.dll at run
 * time.
 */
#include "Markers.h"

#include <cstdio>
#include <cstring>

#include "shlwapi/ShellRegistry.h"
#include "winbase/NtMd5.h"
#include "winbase/WinBase.h"

namespace telemetry_test {

std::string Md5Hex(const std::string& text) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto init = reinterpret_cast<MD5InitFunction>(GetProcAddress(ntdll, "MD5Init"));
    auto update = reinterpret_cast<MD5UpdateFunction>(GetProcAddress(ntdll, "MD5Update"));
    auto final = reinterpret_cast<MD5FinalFunction>(GetProcAddress(ntdll, "MD5Final"));
    MD5_CTX context;
    init(&context);
    update(&context, reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
    final(&context);
    // Holds 32 digits and a NUL. Each snprintf writes two digits and a NUL that the next round
    // overwrites; the last round, k = 15, fills hex[30] to hex[32].
    char hex[33];
    for (int k = 0; k < 16; ++k)
        std::snprintf(hex + 2 * k, 3, "%02x", context.digest[k]);
    return hex;
}

std::optional<std::string> ReadMarker(const std::string& businessCode) {
    char data[256] = {};
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    if (SHGetValueA(HKEY_CURRENT_USER, "Software\\QueltSDK", Md5Hex(businessCode).c_str(), &type, data,
                    &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // Cuts at the first NUL, so the text is the same whether or not the returned size counts a
    // terminator.
    return std::string(data, strnlen(data, size));
}

void WriteMarker(const std::string& businessCode, DWORD type, const std::string& data) {
    SHSetValueA(HKEY_CURRENT_USER, "Software\\QueltSDK", Md5Hex(businessCode).c_str(), type, data.data(),
                static_cast<DWORD>(data.size()));
}

}  // namespace telemetry_test
