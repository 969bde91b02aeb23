// Arbitrary bytes as the whole reply of a server (status line, headers, body) to one request
// of the layer: it must complete exactly once, with a reply object only for status 200 and a
// null reply and a message otherwise, and never crash.

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "net/HttpHooks.h"
#include "net/HttpRequest.h"
#include "support/TestService.h"

namespace {

std::mutex g_mutex;
std::string g_reply;

// Made on first use, stopped (its threads joined) when the program ends.
testsupport::TestService& Service() {
    static testsupport::TestService service;
    static const bool routed = [] {
        hlog::SetThreshold(hlog::Severity::None);
        net::SetRequestTimeout(std::chrono::seconds(5));
        service.OnRaw("*", "*", [](const testsupport::RecordedRequest&, testsupport::RawExchange& exchange) {
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                reply = g_reply;
            }
            exchange.Send(reply);  // the connection closes when this returns
        });
        return true;
    }();
    (void)routed;
    return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::TestService& service = Service();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_reply = size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    }
    int calls = 0;
    HttpRunnable runnable;
    runnable.baseUrl = service.WideBaseUrl();
    runnable.path = L"v22/fuzz";
    runnable.callback = [&calls](int status, const Json::Value& reply, const std::wstring& message) {
        ++calls;
        bool consistent = status == 200 ? reply.isObject() && message.empty() : reply.isNull();
        if (!consistent)
            std::abort();
    };
    doHttpPost(runnable);
    if (calls != 1)
        std::abort();
    service.ClearRequests();
    return 0;
}
