#pragma once
// The client's JSON requests to the backend and the log server: POST of a JSON body to
// base URL + path over HTTP or HTTPS, with the client's headers, the user's proxy and the
// session token, each on a worker thread of its own. Every request completes exactly once:
// its callback runs once on the worker thread with the outcome (see net/HttpOutcome.h), and
// an exception thrown by the callback is logged and ends there. Nothing of the token, the
// proxy password or either body is logged. Thread-safe; requests run in parallel.
//
// HTTPS uses the context of net/TlsClientContext.h; without one every HTTPS request fails
// with 500. The session token is only ever sent over HTTPS. A reply body longer than the
// setting Http.MaxReplyBytes (16 MiB unless set) is not read on: the request fails with 500.

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "net/HttpRunnable.h"

// Starts a detached worker thread that runs doHttpPost with a copy of `runnable` and returns.
// Should the thread not start, the failure is logged and the callback gets the network
// failure outcome on the calling thread.
void PostAsyn(const HttpRunnable& runnable);

// PostAsyn of a POST with these values and a generated request id.
void PostAsynJson(const std::wstring& baseUrl, const std::wstring& path, const std::wstring& token,
                  const Json::Value& body, const HttpCallback& callback, std::int64_t startTime);

// The same request, run to its end on the calling thread, which it blocks (up to the
// time-outs): the reply object of a 200 reply, else null. Never throws.
Json::Value Request(const std::wstring& baseUrl, const std::wstring& path, const std::wstring& token,
                    const Json::Value& body, std::int64_t startTime);

// One request from start to its callback and trace report; the body of every worker thread.
void doHttpPost(HttpRunnable runnable);

namespace net {

// Waits until no worker thread of this layer is running (for an orderly shut-down and for
// tests); false when `timeout` passed first.
bool WaitForIdleRequests(std::chrono::milliseconds timeout);

}  // namespace net
