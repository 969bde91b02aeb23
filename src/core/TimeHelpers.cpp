/*
 * Turns clock readings and second counts into text, and one text form back into seconds. The
 * local-time formatters go through LocalFields and return "" when it fails, while the timestamp
 * text uses a fixed eight-hour shift and so does not depend on the machine's zone. The only state
 * kept here is the GUID text cached in MakeRequestId.
 */
#include "core/TimeHelpers.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/SystemHelpers.h"
#include "core/Text.h"

namespace {

// The zone is read afresh each time, as the system does when its settings change.
bool LocalFields(int64_t seconds, std::tm& fields) {
    // localtime_r, unlike localtime, need not reread the zone, so tzset comes first.
    tzset();
    std::time_t time = static_cast<std::time_t>(seconds);
    return localtime_r(&time, &fields) != nullptr;
}

}  // namespace

int64_t NowEpochMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int GetTimeZoneBiasHours() {
    tzset();
    // For UTC+5:30 `timezone` is -19800, so this gives -330 and the division below 330 / 60 = 5.
    long biasMinutes = ::timezone / 60;  // minutes west of UTC, standard time
    return static_cast<int>(-biasMinutes / 60);
}

std::wstring MakeRequestId(std::wstring& id) {
    // The GUID is the process's one (GetMachineGuid), converted once; immortal for the request
    // threads that may run while the process exits.
    static const std::wstring* const guid = new std::wstring(AnsiToWide(GetMachineGuid()));
    // Both results are built from this one reading, so the prefix of `id` always equals the
    // returned stamp.
    std::wstring stamp = std::to_wstring(NowEpochMs());
    id.reserve(stamp.size() + 1 + guid->size());
    id.assign(stamp).append(1, L'_').append(*guid);
    return stamp;
}

std::string MakeTimestampText() {
    return MakeTimestampText(NowEpochMs());
}

std::string MakeTimestampText(int64_t utcMs) {
    // Adding 8 hours and then splitting as UTC yields UTC+8 fields.
    std::time_t shifted = static_cast<std::time_t>((utcMs + 28800000) / 1000);
    std::tm fields{};
    if (!gmtime_r(&shifted, &fields))
        return "";
    char text[40];
    // The six digits come from the unshifted count and overlap the seconds: 1700000123456 gives
    // "20231115061523" and then "123456".
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%06ld", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  static_cast<long>(utcMs % 1000000));
    return text;
}

std::string FormatDateTime(int64_t seconds) {
    std::tm fields{};
    if (!LocalFields(seconds, fields))
        return "";
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%d-%d %d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

std::string FormatClockTime(int64_t seconds) {
    std::tm fields{};
    if (!LocalFields(seconds, fields))
        return "";
    char text[16];
    std::snprintf(text, sizeof(text), "%d:%02d", fields.tm_hour, fields.tm_min);
    return text;
}

int64_t ParseDateTime(const std::string& text) {
    std::tm fields{};
    // Text after the sixth number is ignored.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6)
        return 0;
    // tm counts years from 1900 and months from 0. mktime carries fields that are out of range, so
    // 2023-13-1 is read as 2024-1-1.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = 0;
    return static_cast<int64_t>(std::mktime(&fields));
}

std::string FormatNowCompact() {
    std::tm fields{};
    if (!LocalFields(NowEpochMs() / 1000, fields))
        return "";
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &fields);
    return text;
}
