/*
 * Turns one time point into local calendar text, a millisecond suffix or a decimal count since the
 * epoch. LocalTimeText joins the first two from the same time point, so both halves belong to the
 * same moment.
 */
#include "telemetry/Clock.h"

#include <cstdio>
#include <ctime>

namespace quelt {

namespace {

std::tm LocalParts(WallTime when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

}  // namespace

std::string ApiTimeText(WallTime when) {
    std::tm parts = LocalParts(when);
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string MillisecondsSuffix(WallTime when) {
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char suffix[16];
    // The remainder keeps the sign of the count, so a time before 1970 is moved into 0 to 999: -1
    // gives 999.
    std::snprintf(suffix, sizeof(suffix), ":%03d", static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return suffix;
}

std::string LocalTimeText(WallTime when) {
    return ApiTimeText(when) + MillisecondsSuffix(when);
}

std::string UnixMillisText(WallTime when) {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

}  // namespace quelt
