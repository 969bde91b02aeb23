#pragma once
// One slow-request trace, a row of the TraceTimeOut table. Plain value.

#include <cstdint>
#include <string>

struct QualityTraceRecord {
    int64_t TimeStamp = 0;  // the request's start, milliseconds since 1970; key of the row
    int32_t Type = 0;       // 0 HTTP request, 3 meeting-account login, 4 page load
    std::wstring RequestId;
    std::wstring RequestUrl;
    int32_t Code = 0;
    std::wstring Message;
    int64_t UseTime = 0;  // milliseconds
};
