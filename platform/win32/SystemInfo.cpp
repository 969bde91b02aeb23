/*
 * Answers version, processor, language and hardware queries from two sources: the values held by
 * win32::internal and the running host. Both GetVersionExW overloads share one template, and the
 * ntdll and processor queries start from the same Version() facts. A language or address list
 * chosen in Facts() takes precedence over the environment and the network interfaces. Failures on
 * the host side turn into defaults or empty results.
 */
#include "win32/SystemInfo.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "win32/Error.h"
#include "win32/internal/Facts.h"

namespace {

// The size field must equal the size of the structure the overload was chosen for. On a mismatch
// nothing but the last error is written.
template <typename Info>
BOOL FillVersion(Info* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(Info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    win32::internal::VersionFacts facts = win32::internal::Version();
    info->dwMajorVersion = facts.major;
    info->dwMinorVersion = facts.minor;
    info->dwBuildNumber = facts.build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = L'\0';
    // The product type exists in the extended structure alone, so a run-time test would not
    // compile for OSVERSIONINFOW.
    if constexpr (sizeof(Info) == sizeof(OSVERSIONINFOEXW))
        info->wProductType = facts.productType;
    return TRUE;
}

// An empty variable counts as unset: with LC_ALL empty and LANG set to zh_CN.UTF-8, the result is
// the value of LANG.
std::string LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    return FillVersion(info);
}

BOOL GetVersionExW(OSVERSIONINFOEXW* info) {
    return FillVersion(info);
}

void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) {
    win32::internal::VersionFacts facts = win32::internal::Version();
    // Callers may pass null for a number they do not want.
    if (major)
        *major = facts.major;
    if (minor)
        *minor = facts.minor;
    // The top nibble marks a free (retail) build, as the real call reports it.
    if (build)
        *build = facts.build | 0xF0000000u;
}

void GetNativeSystemInfo(SYSTEM_INFO* info) {
    if (!info)
        return;
    *info = SYSTEM_INFO();
    info->wProcessorArchitecture = win32::internal::Version().architecture;
    long pageSize = sysconf(_SC_PAGESIZE);
    static const long processors = sysconf(_SC_NPROCESSORS_ONLN);  // fixed for the process
    // sysconf gives -1 on failure, which would become a huge unsigned value, hence the fallbacks
    // here and below.
    info->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    info->dwAllocationGranularity = 65536;
}

void GetSystemInfo(SYSTEM_INFO* info) {
    GetNativeSystemInfo(info);
}

LANGID GetUserDefaultUILanguage() {
    if (auto chosen = win32::internal::Facts().uiLanguage)
        return *chosen;
    std::string locale = LocaleName();
    // Cuts the encoding and modifier: zh_TW.UTF-8 becomes zh_TW. Without either mark the search
    // gives npos and the whole name stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    struct Entry {
        const char* locale;
        LANGID id;
    };
    static const Entry kTable[] = {{"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100},
                                   {"zh_MO", 5124}, {"zh", 2052},    {"en_GB", 2057}};
    // The match is exact, so a name such as zh_Hans falls through to the default.
    for (const Entry& entry : kTable)
        if (locale == entry.locale)
            return entry.id;
    return 1033;
}

namespace win32::facts {

std::vector<std::array<uint8_t, 16>> HostIPv6Addresses() {
    if (auto chosen = internal::Facts().ipv6Addresses)
        return *chosen;
    std::vector<std::array<uint8_t, 16>> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address, so the null test must come before
        // the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET6)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
        std::array<uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), address->sin6_addr.s6_addr, bytes.size());
        addresses.push_back(bytes);
    }
    freeifaddrs(list);
    return addresses;
}

std::string DmiValue(const std::string& name) {
    // The name is appended to a folder path; refusing slashes and a leading dot keeps the lookup
    // inside that folder.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
        return "";
    std::ifstream in(internal::Facts().dmiFolder + "/" + name);
    std::string value;
    std::getline(in, value);
    // getline removes the newline but leaves blanks before it. A file that cannot be opened leaves
    // the value empty.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\t'))
        value.pop_back();
    return value;
}

}  // namespace win32::facts
