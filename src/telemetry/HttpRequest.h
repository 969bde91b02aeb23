#pragma once
// One request of the telemetry library's HTTP client: a POST when it has a body, else a GET.

#include <cstdint>
#include <functional>
#include <string>

namespace HL {

// Called exactly once per accepted request: with the body on success, with (nullptr, 0) on
// any failure. `data` is valid only during the call.
using HttpCompletion = std::function<void(const char* data, int length)>;

struct HttpRequest {
    uint32_t id = 0;
    std::wstring url;
    std::wstring headers;  // CR LF separated lines, may be empty
    std::string body;
    HttpCompletion completion;  // may be empty
};

}  // namespace HL
