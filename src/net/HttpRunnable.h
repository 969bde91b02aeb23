#pragma once
// One JSON request to the backend or the log server, and the callback that receives its
// outcome. A plain value: the layer copies it into the request's worker thread, so the
// caller's record may go away as soon as PostAsyn returns.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

// Called once per request, on the request's worker thread.
//   status  - the HTTP status, or 500/504 when the request failed without a usable reply
//   reply   - the parsed reply object when status is 200, else null
//   message - "" when status is 200, else a text for the user
// May be empty: the request is then sent and its outcome only logged and traced.
using HttpCallback = std::function<void(int status, const Json::Value& reply, const std::wstring& message)>;

struct HttpRunnable {
    std::int64_t startTime = 0;  // epoch milliseconds when issued; 0: not traced
    std::wstring baseUrl;        // the request URL is baseUrl + path, nothing added or removed
    std::wstring path;
    std::wstring token;      // sent as "v-token" over HTTPS when not empty
    std::wstring requestId;  // sent as "RID"; generated when empty
    Json::Value body;        // sent as compact JSON; null is the text "null"
    bool isPost = true;      // false: GET
    HttpCallback callback;
};
