#include "win32/testing/SystemFacts.h"

#include <arpa/inet.h>

#include <cstring>

#include "win32/internal/Facts.h"

namespace win32::testing {

using internal::ChangeFacts;
using internal::FactSources;

void SetOsReleaseFile(const std::string& path) {
    ChangeFacts([&](FactSources& facts) { facts.osReleasePath = path; });
}

void SetMachineIdFile(const std::string& path) {
    ChangeFacts([&](FactSources& facts) { facts.machineIdPath = path; });
}

void SetDmiFolder(const std::string& path) {
    ChangeFacts([&](FactSources& facts) { facts.dmiFolder = path; });
}

void SetModulePath(const std::wstring& path) {
    ChangeFacts([&](FactSources& facts) { facts.modulePath = path; });
}

void SetUserDefaultUILanguage(LANGID language) {
    ChangeFacts([&](FactSources& facts) { facts.uiLanguage = language; });
}

void SetSystemVersion(DWORD major, DWORD minor, BYTE productType, WORD architecture) {
    // The version is replaced as a whole: a field not set here falls back to its VersionFacts
    // default, not to an earlier call's value.
    internal::VersionFacts version;
    version.major = major;
    version.minor = minor;
    version.productType = productType;
    version.architecture = architecture;
    ChangeFacts([&](FactSources& facts) { facts.version = version; });
}

bool SetHostIPv6Addresses(const std::vector<std::string>& addresses) {
    std::vector<std::array<uint8_t, 16>> parsed;
    for (const std::string& text : addresses) {
        std::array<uint8_t, 16> bytes{};
        if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
            return false;
        parsed.push_back(bytes);
    }
    ChangeFacts([&](FactSources& facts) { facts.ipv6Addresses = parsed; });
    return true;
}

void SetNetworkAdapters(const std::vector<facts::NetworkAdapter>& adapters) {
    ChangeFacts([&](FactSources& facts) { facts.networkAdapters = adapters; });
}

void SetNetworkSources(const std::string& netClassFolder, const std::string& routeFile,
                       const std::string& ipv6RouteFile) {
    // The three paths change in one call because the adapters and their routes have to describe
    // the same machine.
    ChangeFacts([&](FactSources& facts) {
        facts.netClassFolder = netClassFolder;
        facts.routeFile = routeFile;
        facts.ipv6RouteFile = ipv6RouteFile;
    });
}

void ResetSystemFacts() {
    ChangeFacts([](FactSources& facts) { facts = FactSources(); });
}

}  // namespace win32::testing
