#pragma once
// What the login window reads of a backend reply's data besides its code and message
// (ui/dialogs/BackendReply.h), without trusting the members' types: a reply is outside input.
// Pure functions; any thread.

#include <json/value.h>

#include <string>

// A string member of an object as wide text; "" when it is missing or no string.
std::wstring ReplyDataText(const Json::Value& object, const char* key);
// A flag: true, or a non-zero number; false for anything else.
bool ReadReplyFlag(const Json::Value& value);
