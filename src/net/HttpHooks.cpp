/*
 * Keeps the hooks and the time-out in process-wide atomics, so that start-up code can set them and
 * request threads can read them without a lock.
 */
#include "net/HttpHooks.h"

#include <atomic>

namespace net {
namespace {

std::atomic<ProxySource> g_proxySource{nullptr};
std::atomic<RequestTraceSink> g_traceSink{nullptr};
std::atomic<std::int64_t> g_timeoutMs{60000};

}  // namespace

void SetProxySource(ProxySource source) {
    g_proxySource.store(source);
}

ProxySettings CurrentProxy() {
    // Loaded once into a local: the pointer tested is then the pointer called, even if
    // SetProxySource runs in between.
    ProxySource source = g_proxySource.load();
    return source ? source() : ProxySettings{};
}

void SetRequestTraceSink(RequestTraceSink sink) {
    g_traceSink.store(sink);
}

void ReportFinishedRequest(std::int64_t startTime, const std::wstring& requestId, const std::wstring& url,
                           int code) {
    if (RequestTraceSink sink = g_traceSink.load())
        sink(startTime, 0, requestId, url, code, std::wstring());
}

void SetRequestTimeout(std::chrono::milliseconds timeout) {
    g_timeoutMs.store(timeout.count());
}

std::chrono::milliseconds RequestTimeout() {
    return std::chrono::milliseconds(g_timeoutMs.load());
}

}  // namespace net
