#pragma once
// What the dialogs read of a backend reply {"Code", "Message", "Data"}, safely: a reply that
// lacks a member or holds one of another type reads as a failure, never as success and
// never as an exception. Any thread.

#include <json/value.h>

#include <string>

// True, with `code` set, when the request got an answer: HTTP 200 and an integer "Code"
// (0 alone is success). A 200 reply without one is logged under `request` and, like any
// other status, gives false: the caller treats it as a failed request.
bool ReadReplyCode(int status, const Json::Value& reply, const char* request, int& code);
// The reply's "Message" (UTF-8) as wide text; "" when it has none.
std::wstring ReplyMessage(const Json::Value& reply);
// The language text of the key "ErrorCode<code>", with the backend's own message as default.
std::wstring ErrorCodeText(int code, const std::wstring& message);
