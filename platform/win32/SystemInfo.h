#pragma once
// The version, processor and language queries of kernel32 and ntdll, and the Linux facts
// that stand behind them. The stand-in reports Windows 10.0 on a workstation (the newest
// version the client declares) with the machine's own processor architecture; tests
// choose other values through win32/testing/SystemFacts.h. Thread-safe.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/Types.h"

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
    WORD wSuiteMask = 0;
    BYTE wProductType = 0;
    BYTE wReserved = 0;
};

struct SYSTEM_INFO {
    WORD wProcessorArchitecture = 0;
    WORD wReserved = 0;
    DWORD dwPageSize = 0;
    LPVOID lpMinimumApplicationAddress = nullptr;
    LPVOID lpMaximumApplicationAddress = nullptr;
    DWORD_PTR dwActiveProcessorMask = 0;
    DWORD dwNumberOfProcessors = 0;
    DWORD dwProcessorType = 0;
    DWORD dwAllocationGranularity = 0;
    WORD wProcessorLevel = 0;
    WORD wProcessorRevision = 0;
};

// FALSE with ERROR_INVALID_PARAMETER when dwOSVersionInfoSize does not match the structure.
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExW(OSVERSIONINFOEXW* info);

// The version the system really runs, whatever the program's manifest declares.
void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build);

void GetNativeSystemInfo(SYSTEM_INFO* info);
void GetSystemInfo(SYSTEM_INFO* info);

// From the locale of the environment (LC_ALL, LC_MESSAGES, LANG): zh_CN 2052, zh_TW 1028,
// zh_HK 3076, zh_SG 4100, zh_MO 5124, en_GB 2057, anything else 1033 (en-US).
LANGID GetUserDefaultUILanguage();

namespace win32::facts {

// The host's IPv6 addresses (getifaddrs), 16 bytes each in network order, in the order
// the interfaces list them.
std::vector<std::array<uint8_t, 16>> HostIPv6Addresses();

// One DMI fact of /sys/class/dmi/id ("sys_vendor", "product_name", ...), trimmed; "" when
// the machine does not give it.
std::string DmiValue(const std::string& name);

}  // namespace win32::facts
