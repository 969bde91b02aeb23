#pragma once
// The HTTP side of start-up and the slow-request trace. initHttpHelper wires the request
// layer to the user's proxy and to the trace, installs the verifying TLS context, purges old
// trace rows and asks the backend for the service configuration, whose reply switches the
// trace on or off, sets its threshold and the fraud-warning switch. From then on every
// finished request, meeting-engine login and page load reports its duration here; slow ones
// are stored in the local database and sent to the log server in batches of ten or more.
//
// Threads: initHttpHelper runs once on the main thread, after the local databases are open
// and before the first request; the rest is safe on every thread. The trace settings are
// process-wide atomics; at most one batch upload is in flight at a time.

#include <json/value.h>

#include <cstdint>
#include <string>

// Start-up: proxy and trace hooks of the request layer, TLS context, purge of trace rows
// older than two days, and the configuration request (answered by OnGetConfigReply).
void initHttpHelper();

// The configuration reply: with status 200 and Code 0, "Data"'s "EnableTrace",
// "TraceInterval" and "FraudDetect" are taken in that order (a missing one reads as false or
// 0); a member of the wrong type ends the reading there. Anything else changes nothing.
void OnGetConfigReply(int status, const Json::Value& reply, const std::wstring& message);

// The trace switch and threshold (milliseconds) as the configuration reply left them; false
// and 1000 until it arrives.
void GetTraceSettings(bool& enableTrace, uint64_t& traceInterval);

// Reports one measured piece of work: `type` 0 an HTTP request, 3 a meeting-engine login, 4 a
// page load; `startTime` in epoch milliseconds, 0 when it was not measured. With the trace on,
// work that took at least the threshold is stored (its URL without the query); once ten or
// more rows are stored they are uploaded, and the rows of an accepted upload are deleted.
void ReportRequestQuality(int64_t startTime, int type, const std::wstring& requestId, const std::wstring& url,
                          int code, const std::wstring& message);

// The same with the end of the work given rather than read from the clock.
void ReportRequestQualityAt(int64_t endTime, int64_t startTime, int type, const std::wstring& requestId,
                            const std::wstring& url, int code, const std::wstring& message);
