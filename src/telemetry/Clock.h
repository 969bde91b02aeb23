#pragma once
// The time texts of the report records, from the system clock. Pure apart from the clock.

#include <chrono>
#include <string>

namespace quelt {

using WallTime = std::chrono::system_clock::time_point;

// Local time "%d-%02d-%02d %02d:%02d:%02d".
std::string ApiTimeText(WallTime when);
// The same followed by ":%03d" milliseconds.
std::string LocalTimeText(WallTime when);
// Just the ":%03d" milliseconds.
std::string MillisecondsSuffix(WallTime when);
// Milliseconds since 1970-01-01 UTC, in decimal.
std::string UnixMillisText(WallTime when);

}  // namespace quelt
