#pragma once
// Test control of the machine facts behind the win32 stand-in: where os-release,
// machine-id and the DMI folder are read, the executable's path, the user-interface
// language, the version the system reports and the host's IPv6 addresses. Each setting
// holds for the whole process until ResetSystemFacts().

#include <string>
#include <vector>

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
void ResetSystemFacts();

}  // namespace win32::testing
