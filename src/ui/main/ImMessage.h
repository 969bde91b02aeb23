#pragma once
// Reading one IM message, a JSON object the IM page hands over as text: parsed and read as
// UTF-8, so every name and topic arrives as it was sent. Values of the wrong JSON type throw
// (Json::Exception), as the message handlers' guards expect; missing members read as empty
// text, 0 or false. Also the message's age, its log form and the check-in list text for the
// participants page. Stateless; any thread.

#include <json/value.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace immsg {

// False for text that is not JSON or is JSON null.
bool Parse(const std::wstring& text, Json::Value& message);

// A member as text (numbers as their decimal text); "" when missing or null.
std::wstring Text(const Json::Value& message, const char* key);
std::string Utf8(const Json::Value& message, const char* key);
// A member taken only when it is a JSON string, else "" (the meeting id of every message).
std::wstring StringOnly(const Json::Value& message, const char* key);
int Int(const Json::Value& message, const char* key);
int64_t Int64(const Json::Value& message, const char* key);
bool Bool(const Json::Value& message, const char* key);

// Seconds from "SendTime" (wall-clock text of UTC+8, "%d-%d-%d %d:%d:%d") to `now`: the
// current time broken down as UTC and composed back as local time, less the send time read
// as local time and shifted by eight hours. Negative for a time in the future.
double AgeSeconds(const std::string& sendTime, std::time_t now);

// The message text as a log record may carry it: passwords, tokens, keys and signatures
// masked.
std::wstring ForLog(const std::wstring& text);

// The participants page's check-in list of an Action 36 message, its members in the fixed
// order and spacing the page reads.
std::wstring SignInListText(const Json::Value& message);

}  // namespace immsg
