#pragma once
// Clock values and their texts, each in the notion of time its users expect: true UTC
// milliseconds for requests and records, UTC+8 calendar fields for the timestamp text,
// local time for dates shown and file names. Stateless; safe on every thread.

#include <cstdint>
#include <string>

// Milliseconds since 1970-01-01 UTC, from the system clock.
int64_t NowEpochMs();

// The zone's standard offset in whole hours east of UTC, truncated toward zero
// (UTC+8 gives 8, UTC+5:30 gives 5, UTC-3:30 gives -3); daylight saving is not counted.
int GetTimeZoneBiasHours();

// One clock reading: `id` receives "<ms>_<machine GUID>", the result is "<ms>".
std::wstring MakeRequestId(std::wstring& id);

// "YYYYMMDDhhmmss" of UTC+8 followed by the six last digits of the UTC millisecond count,
// for now or for a given instant (milliseconds since 1970, UTC).
std::string MakeTimestampText();
std::string MakeTimestampText(int64_t utcMs);

// Local time of `seconds` since 1970 as "2023-1-5 9:05:07" and "9:05" (minutes and seconds
// with two digits, the other fields without leading zeros); "" when it has no local time.
std::string FormatDateTime(int64_t seconds);
std::string FormatClockTime(int64_t seconds);

// Seconds since 1970 of "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second) read
// as local standard time (daylight saving taken as not in force); 0 for a text that does
// not hold all six fields.
int64_t ParseDateTime(const std::string& text);

// "%Y%m%d%H%M%S" of the current local time.
std::string FormatNowCompact();
