#pragma once
// The device facts of the basic info: manufacturer, model and system caption from WMI (on
// a probe thread of its own, which initialises COM for itself), and whether a network
// interface is the wireless "WLAN" one. Every step goes to the debugger output; a failed
// step leaves its values "".

#include <string>
#include <utility>
#include <vector>

#include "wbem/Wbem.h"
#include "winbase/Types.h"

namespace quelt {

// Fills the fixed and probed basic-info members; blocks until the probe thread has ended.
void InitBasicInfo(const std::string& accessToken);

struct ProbedFacts {
    std::string factory;
    std::string model;
    std::string operatingSystemVersion;
};
ProbedFacts ProbeSystemInfo();

// Runs "SELECT * FROM <className>" and fills the value of each requested property that the
// result has as a string; the last object that has a property wins.
using WmiPropertyRequest = std::vector<std::pair<std::wstring, std::wstring>>;
void WmiQuery(IWbemServices* services, const std::wstring& className, WmiPropertyRequest& request);

// "1" when an interface's friendly name is "WLAN" (any case), else "2".
std::string DetectNetFlag();

// "QueltSDK: hr=S_OK, <context>" (S_FALSE, or the code as "0x%x") to the debugger output.
void LogHResult(HRESULT hr, const std::wstring& context);

}  // namespace quelt
