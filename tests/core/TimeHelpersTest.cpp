/*
 * Checks the clock, time zone and date text helpers under several time zones. A scoped zone object
 * sets the zone for each case, and expected instants come from the C library, through mktime for
 * local time and timegm for UTC. The order matters: local instants must be computed while the zone
 * they are meant for is in force.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/TimeHelpers.h"
#include "support/TimeZone.h"

namespace {

using Zone = testsupport::ScopedTimeZone;

int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The C structure counts years from 1900 and months from 0, so January 2023 is stored as 123 and
// 0. A daylight flag of -1 leaves it to mktime to find out whether summer time applies.
std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return fields;
}

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields = Fields(year, month, day, hour, minute, second);
    return std::mktime(&fields);
}

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields = Fields(year, month, day, hour, minute, second);
    return timegm(&fields);
}

TEST(TimeHelpersTest, NowEpochMsIsUtcInEveryZone) {
    for (const char* name : {"Asia/Shanghai", "Asia/Kolkata", "America/St_Johns"}) {
        Zone zone(name);
        // Reading the system clock on both sides brackets the tested value, so no tolerance is
        // needed and an offset of even one zone would fall outside.
        int64_t before = SystemMs();
        int64_t now = NowEpochMs();
        int64_t after = SystemMs();
        EXPECT_LE(before, now) << name;
        EXPECT_LE(now, after) << name;
    }
}

TEST(TimeHelpersTest, BiasIsTheStandardOffsetInWholeHoursTowardZero) {
    struct Case {
        const char* zone;
        int hours;
    };
    // The half-hour zones show the rounding: +5:30 gives 5 and -3:30 gives -3, where rounding down
    // would give -4.
    for (Case c : {Case{"Asia/Shanghai", 8}, Case{"Asia/Kolkata", 5}, Case{"America/St_Johns", -3},
                   Case{"Europe/Berlin", 1}, Case{"UTC", 0}}) {
        Zone zone(c.zone);
        EXPECT_EQ(GetTimeZoneBiasHours(), c.hours) << c.zone;
    }
}

TEST(TimeHelpersTest, TimestampTextIsUtcPlusEightWhateverTheZone) {
    // 2023-01-05 16:30:00.250 UTC is 00:30 on the 6th in UTC+8.
    int64_t instant = UtcSeconds(2023, 1, 5, 16, 30, 0) * 1000 + 250;
    // The text ends in the last six digits of the millisecond count, here 200250 from
    // 1672936200250. The padding restores leading zeros that to_string drops, keeping the length
    // at 14 + 6 = 20.
    std::string lastDigits = std::to_string(instant % 1000000);
    lastDigits.insert(0, 6 - lastDigits.size(), '0');
    for (const char* name : {"Asia/Shanghai", "America/St_Johns", "UTC"}) {
        Zone zone(name);
        EXPECT_EQ(MakeTimestampText(instant), "20230106003000" + lastDigits) << name;
    }
    EXPECT_EQ(MakeTimestampText().size(), 20u);
}

TEST(TimeHelpersTest, DateAndClockTextsOfLocalTime) {
    Zone zone("Asia/Shanghai");
    int64_t morning = LocalSeconds(2023, 1, 5, 9, 5, 7);
    // Month, day and hour carry no leading zero, while minutes and seconds always have two digits.
    EXPECT_EQ(FormatDateTime(morning), "2023-1-5 9:05:07");
    EXPECT_EQ(FormatClockTime(morning), "9:05");
    EXPECT_EQ(FormatClockTime(LocalSeconds(2023, 11, 25, 21, 0, 0)), "21:00");
    EXPECT_EQ(FormatDateTime(LocalSeconds(2023, 12, 31, 0, 0, 0)), "2023-12-31 0:00:00");
    // A second count too large for a calendar date gives an empty text.
    EXPECT_EQ(FormatDateTime(INT64_MAX), "");
    EXPECT_EQ(FormatNowCompact().size(), 14u);
}

TEST(TimeHelpersTest, ParseDateTimeReadsLocalStandardTime) {
    for (const char* name : {"Asia/Shanghai", "Europe/Berlin"}) {
        Zone zone(name);
        // A winter date is used because the parser applies the standard offset, so the round trip
        // holds in Berlin only outside summer time.
        int64_t winter = LocalSeconds(2023, 1, 5, 9, 5, 7);
        EXPECT_EQ(ParseDateTime(FormatDateTime(winter)), winter) << name;
    }
    Zone zone("Europe/Berlin");
    // In summer the text is still read with the standard offset (UTC+1), not UTC+2.
    EXPECT_EQ(ParseDateTime("2023-7-1 12:00:00"), UtcSeconds(2023, 7, 1, 11, 0, 0));
    // A date without a clock time does not parse, and 0 is the result for failure.
    EXPECT_EQ(ParseDateTime("2023-07-01"), 0);
    EXPECT_EQ(ParseDateTime(""), 0);
}

}  // namespace
