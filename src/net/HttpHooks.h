#pragma once
// What the request layer takes from parts that are wired at start-up: where the user's proxy
// comes from, where each finished request is reported for the slow-request trace, and the
// time-outs. Set them before the first request; they are read by every request thread.

#include <chrono>
#include <cstdint>
#include <string>

#include "net/ProxySettings.h"

namespace net {

// Asked afresh for every request. Without a source (the default) no proxy is used.
using ProxySource = ProxySettings (*)();
void SetProxySource(ProxySource source);
ProxySettings CurrentProxy();

// Told about every finished request: its start time (0: not to be traced), type 0 (an HTTP
// request), the request id sent as "RID", the URL, the status the callback received and an
// empty message. Without a sink (the default) nothing is reported.
using RequestTraceSink = void (*)(std::int64_t startTime, int type, const std::wstring& requestId,
                                  const std::wstring& url, int code, const std::wstring& message);
void SetRequestTraceSink(RequestTraceSink sink);
void ReportFinishedRequest(std::int64_t startTime, const std::wstring& requestId, const std::wstring& url,
                           int code);

// The connection, send and receive time-outs of every request: 60 seconds unless changed.
void SetRequestTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds RequestTimeout();

}  // namespace net
