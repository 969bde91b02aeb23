#pragma once
// One saved in-meeting chat line, a row of the chat database. Plain value.

#include <cstdint>
#include <string>

struct ChatMsg {
    int64_t TimeStamp = 0;    // the meeting engine's message time, seconds since 1970
    std::string FromName;     // UTF-8
    std::string ToName;       // UTF-8; empty for a line to everyone
    std::string ContentText;  // UTF-8
};
