#pragma once
// Test control of the machine facts behind the win32 stand-in: where os-release,
// machine-id and the DMI folder are read, the executable's path, the user-interface
// language, the version the system reports, the host's IPv6 addresses and its network
// adapters. Each setting holds for the whole process until ResetSystemFacts().

#include <string>
#include <vector>

#include "win32/NetworkFacts.h"
#include "win32/SystemInfo.h"

namespace win32::testing {

void SetOsReleaseFile(const std::string& path);
void SetMachineIdFile(const std::string& path);
void SetDmiFolder(const std::string& path);
void SetModulePath(const std::wstring& path);
void SetUserDefaultUILanguage(LANGID language);
void SetSystemVersion(DWORD major, DWORD minor, BYTE productType = VER_NT_WORKSTATION,
                      WORD architecture = PROCESSOR_ARCHITECTURE_AMD64);
// Addresses in text form ("2001:db8::1"); an unparsable one fails the call (false).
bool SetHostIPv6Addresses(const std::vector<std::string>& addresses);
// The adapters in place of the machine's (an empty list: a machine without any).
void SetNetworkAdapters(const std::vector<facts::NetworkAdapter>& adapters);
// Where the machine's adapters are read: a folder laid out as /sys/class/net and the IPv4
// and IPv6 route tables as /proc/net gives them.
void SetNetworkSources(const std::string& netClassFolder, const std::string& routeFile,
                       const std::string& ipv6RouteFile);
void ResetSystemFacts();

}  // namespace win32::testing
