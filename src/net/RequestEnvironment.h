#pragma once
// What a request takes from the client's foundation: the clock, the request id, the header
// values that describe the client, the user-facing texts, and the log form of a URL. Each
// is a thin call into core; kept in one place so the request code reads without them.
// Thread-safe.

#include <cstdint>
#include <string>

namespace net::env {

std::int64_t NowMs();             // epoch milliseconds
std::string MakeRequestIdText();  // "<epoch ms>_<machine GUID>"
std::string UserAgent();          // the "User-Agent" header value
std::string Language();           // the "Lang" header value: "zh-CN", "zh-TW", "en-US"
std::wstring LangText(const char* key, const wchar_t* fallback);  // a language-table text
std::string UrlForLog(const std::string& url);                    // the URL without its query

}  // namespace net::env
