#pragma once
// Where the stand-in reads the machine's facts (Linux files, interfaces) and the values
// tests put in their place. One process-wide record behind a lock. Not part of the
// stand-in's interface: its own sources and its testing surface include it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/NetworkFacts.h"
#include "win32/Types.h"

namespace win32::internal {

struct VersionFacts {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    BYTE productType = 1;   // VER_NT_WORKSTATION
    WORD architecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64
};

struct FactSources {
    std::string osReleasePath = "/etc/os-release";
    std::string machineIdPath = "/etc/machine-id";
    std::string dmiFolder = "/sys/class/dmi/id";
    std::optional<std::wstring> modulePath;
    std::optional<LANGID> uiLanguage;
    std::optional<VersionFacts> version;
    std::optional<std::vector<std::array<uint8_t, 16>>> ipv6Addresses;
    std::string netClassFolder = "/sys/class/net";
    std::string routeFile = "/proc/net/route";
    std::string ipv6RouteFile = "/proc/net/ipv6_route";
    std::optional<std::vector<facts::NetworkAdapter>> networkAdapters;
};

FactSources Facts();  // a copy
void ChangeFacts(const std::function<void(FactSources&)>& change);

// Readers of the Linux facts, as the sources above name them.
std::string OsReleaseValue(const std::string& key);  // "" when missing
std::string MachineIdGuid();                         // "8-4-4-4-12" lower case, "" when unusable
std::string KernelRelease();
VersionFacts Version();

}  // namespace win32::internal
