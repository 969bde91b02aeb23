#pragma once
// The upload marker as a test sees it: the registry value the library reads and writes,
// through the same registry stand-in (and the same MD5) the library uses.

#include <optional>
#include <string>

#include "winbase/Types.h"

namespace telemetry_test {

std::string Md5Hex(const std::string& text);

// The marker's data for `businessCode` (UTF-8), when a REG_SZ value exists.
std::optional<std::string> ReadMarker(const std::string& businessCode);
void WriteMarker(const std::string& businessCode, DWORD type, const std::string& data);

}  // namespace telemetry_test
