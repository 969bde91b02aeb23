#pragma once
// Reading the backend's replies {"Code", "Message", "Data"} as the login window's handlers do,
// without trusting the members' types: a reply is outside input. Pure functions; any thread.

#include <json/value.h>

#include <string>

// "Code" as an integer; false when it is missing or no integer.
bool ReadReplyCode(const Json::Value& reply, int& code);
// "Message" as wide text; "" when it is missing or no string.
std::wstring ReplyMessage(const Json::Value& reply);
// A string member of an object as wide text; "" when it is missing or no string.
std::wstring ReplyDataText(const Json::Value& object, const char* key);
// A flag: true, or a non-zero number; false for anything else.
bool ReadReplyFlag(const Json::Value& value);
// The user's text for a refusal: the language text of "ErrorCode<code>", or the reply's
// message when the language table has none.
std::wstring ErrorCodeText(int code, const Json::Value& reply);
