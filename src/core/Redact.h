#pragma once
// What may go into a log record of text that can carry secrets. RedactUrl keeps an
// address without its query and fragment. RedactSecrets works on the raw text (a launch
// link, a query, a JSON reply, a header line): the value after every name that says
// password, key, token, secret or signature ("pwd", "vak", "password", "Token",
// "LoginKey", "appSecret", ...), written name=value, name: value or "name":"value" (also
// URL-encoded or escaped inside a JSON string), becomes "***". RedactLaunchLink masks a
// launch link the way the link parser splits it. ScriptForLog keeps a page script up to its
// first "(". Stateless; safe on every thread.

#include <string>
#include <string_view>

namespace hlog {

std::string RedactUrl(std::string_view url);
std::wstring RedactUrl(std::wstring_view url);

std::string RedactSecrets(std::string_view text);
std::wstring RedactSecrets(std::wstring_view text);

// A launch link ("--url=orsen://host/path?a=1&pwd=..."), cut where its parser cuts it: at
// the first "?" and at every "&" after it. A secret's value runs to the end of its piece,
// whatever it holds, so that "pwd=a,b c" leaks no part of the password.
std::string RedactLaunchLink(std::string_view link);
std::wstring RedactLaunchLink(std::wstring_view link);

std::string ScriptForLog(std::string_view script);
std::wstring ScriptForLog(std::wstring_view script);

}  // namespace hlog
