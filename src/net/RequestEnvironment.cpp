#include "net/RequestEnvironment.h"

#include <chrono>

// Interim values until the foundation's system helpers and language table are available;
// each line below becomes a call into core then.
namespace net::env {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string MakeRequestIdText() {
    return std::to_string(NowMs()) + "_";
}

std::string UserAgent() {
    return "";
}

std::string Language() {
    return "zh-CN";
}

std::wstring LangText(const char*, const wchar_t* fallback) {
    return fallback;
}

std::string UrlForLog(const std::string& url) {
    return url.substr(0, url.find('?'));
}

}  // namespace net::env
