/*
 * Collects facts about the machine: system name and version, processor kind, machine GUID, user
 * agent and IPv6 address. GetOsName prefers the registry and falls back to a version table;
 * GetUserAgent wraps its result, and ReadMachineGuid asks Is64BitOs which registry view to open.
 * The user agent and the GUID are kept from the first call on, while the other functions work out
 * their answer at each call.
 */
#include "core/SystemHelpers.h"

#include <cctype>
#include <cstdio>

#include "core/Log.h"
#include "core/RegistryHelpers.h"
#include "core/Text.h"
#include "core/Version.h"
#include "win32/Registry.h"
#include "win32/Screen.h"
#include "win32/SystemInfo.h"

namespace {

// The name of a version that the registry does not describe.
std::wstring NameFromVersionTable() {
    DWORD major = 0, minor = 0, build = 0;
    // Asked first because GetVersionExW may report an older version, such as 6.2, to a program
    // whose manifest does not declare support for 8.1 or 10. These two versions are therefore
    // settled before the table is used.
    RtlGetNtVersionNumbers(&major, &minor, &build);
    if (major == 6 && minor == 3)
        return L"Microsoft Windows 8.1";
    if (major == 10 && minor == 0)
        return L"Microsoft Windows 10";

    OSVERSIONINFOEXW info;
    if (!GetVersionExW(&info))
        return L"UnKnown";
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    bool workstation = info.wProductType == VER_NT_WORKSTATION;
    struct Row {
        DWORD major, minor;
        const wchar_t* workstation;
        const wchar_t* server;
    };
    static const Row kTable[] = {
        {5, 0, L"Microsoft Windows 2000", L"Microsoft Windows 2000"},
        {5, 1, L"Microsoft Windows XP", L"Microsoft Windows XP"},
        {6, 0, L"Microsoft Windows Vista", L"Microsoft Windows Server 2008"},
        {6, 1, L"Microsoft Windows 7", L"Microsoft Windows Server 2008 R2"},
        {6, 2, L"Microsoft Windows 8", L"Microsoft Windows Server 2012"},
        {6, 3, L"Microsoft Windows 8.1", L"Microsoft Windows Server 2012 R2"},
        {10, 0, L"Microsoft Windows 10", L"Microsoft Windows Server 2016 Technical Preview"},
    };
    // Version 5.2 is kept out of the table because several products share it: the processor and
    // product type pick out XP x64, and SM_SERVERR2 separates the two Server 2003 releases.
    if (info.dwMajorVersion == 5 && info.dwMinorVersion == 2) {
        if (workstation && system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            return L"Microsoft Windows XP Professional x64 Edition";
        return GetSystemMetrics(SM_SERVERR2) ? L"Microsoft Windows Server 2003 R2"
                                             : L"Microsoft Windows Server 2003";
    }
    for (const Row& row : kTable)
        if (row.major == info.dwMajorVersion && row.minor == info.dwMinorVersion)
            return workstation ? row.workstation : row.server;
    // Reached when no row has exactly this major and minor pair; there is no nearest match.
    return L"UnKnown";
}

}  // namespace

std::wstring GetOsName() {
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    std::wstring product = ReadRegString(HKEY_LOCAL_MACHINE, key, L"ProductName");
    if (product.empty())
        return NameFromVersionTable();
    // BuildLabEx is the longer form; where it is empty, the plain BuildLab takes its place.
    std::wstring buildLab = ReadRegString(HKEY_LOCAL_MACHINE, key, L"BuildLabEx");
    if (buildLab.empty())
        buildLab = ReadRegString(HKEY_LOCAL_MACHINE, key, L"BuildLab");
    std::wstring servicePack = ReadRegString(HKEY_LOCAL_MACHINE, key, L"CSDVersion");
    // The three bars are written even when a field is empty, so the positions stay fixed: without
    // a service pack the text ends in "|". The fallback name above has no bars at all.
    return GetNtVersionText() + L"|" + product + L"|" + buildLab + L"|" + servicePack;
}

std::wstring GetNtVersionText() {
    DWORD major = 0, minor = 0, build = 0;
    RtlGetNtVersionNumbers(&major, &minor, &build);
    return std::to_wstring(major) + L"." + std::to_wstring(minor);
}

// Version 6.x maps to 4 plus the minor number, so 6.1 gives 5; the bound of 2 sends 6.3 to 0. A
// failed version call gives 0 as well.
int GetWinVersionClass() {
    OSVERSIONINFOW info;
    if (!GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return 0;
    if (info.dwMajorVersion == 5)
        return info.dwMinorVersion == 1 ? 2 : info.dwMinorVersion == 2 ? 3 : 0;
    if (info.dwMajorVersion == 6 && info.dwMinorVersion <= 2)
        return static_cast<int>(4 + info.dwMinorVersion);
    return 0;
}

bool Is64BitOs() {
    SYSTEM_INFO system;
    // The native call matters in a 32-bit process on 64-bit Windows, where GetSystemInfo describes
    // the emulated x86 processor instead.
    GetNativeSystemInfo(&system);
    return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

namespace {

std::string ReadMachineGuid() {
    HKEY key = nullptr;
    // On 64-bit Windows a 32-bit process would be redirected to the 32-bit registry view; the flag
    // makes it read the 64-bit one.
    REGSAM access = KEY_QUERY_VALUE | (Is64BitOs() ? KEY_WOW64_64KEY : 0);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, access, &key) !=
        ERROR_SUCCESS) {
        LOGD << "machine GUID: the key does not open";
        return "";
    }
    // 260 bytes of UTF-16 text.
    wchar_t value[130] = {};
    // One character less than the buffer holds: registry text may lack its terminator, and the
    // last element, zeroed above, then ends the string.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    LSTATUS status =
        RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    LOGD << "machine GUID read: " << (status == ERROR_SUCCESS ? "succes" : "failed");
    // The query succeeds for a value of another type too, so the type is checked before the bytes
    // are taken as text.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return "";
    std::string guid = WideToAnsi(value);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : guid)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return guid;
}

}  // namespace

// Initialising the local static is thread-safe, so simultaneous first calls read the registry
// once. An empty result is kept too: a failed read is not tried again.
const std::string& GetMachineGuid() {
    // Immortal: request threads may still ask while the process exits.
    static const std::string* const guid = new std::string(ReadMachineGuid());
    return *guid;
}

std::string GetUserAgent() {
    // Never destroyed: request threads still ask for it while the process exits.
    static const std::string* agent =
        new std::string(std::string("Orsen/") + kAppVersion + " (" + WideToAnsi(GetOsName()) + ")");
    return *agent;
}

std::string GetLocalIPv6Address() {
    for (const auto& address : win32::facts::HostIPv6Addresses()) {
        bool zeroPrefix = address[0] == 0 && address[1] == 0;
        // Link-local is fe80::/10, so only the top two bits of the second byte count: FE BF is
        // skipped (BF & C0 = 80), FE C0 is not.
        bool linkLocal = address[0] == 0xFE && (address[1] & 0xC0) == 0x80;
        if (zeroPrefix || linkLocal)
            continue;
        std::string text;
        char group[8];
        for (size_t i = 0; i < address.size(); i += 2) {
            // Two bytes make one group, with a colon before each but the first: 20 01 0d b8
            // becomes "2001:0db8". Zero runs are not shortened to "::".
            std::snprintf(group, sizeof(group), "%s%02x%02x", i ? ":" : "", address[i], address[i + 1]);
            text += group;
        }
        return text;
    }
    return "";
}
