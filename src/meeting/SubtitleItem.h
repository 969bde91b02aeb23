#pragma once
// One recognised line of the live subtitles, as SubtitleHelper keeps it and the subtitle
// windows show it. A plain value; copies are independent.

#include <cstdint>
#include <string>

struct SubtitleItem {
    int64_t time = 0;       // milliseconds since 1970-01-01 UTC when the line was stored
    std::string clockText;  // local time of day when it was stored ("9:05")
    std::string text;       // the recognised words, in code page 936
    int32_t type = 0;       // 0 a final line, 1 a pending (intermediate) line
};
