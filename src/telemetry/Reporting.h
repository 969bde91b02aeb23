#pragma once
// The report records: each event export builds its members, SendReport adds the basic info
// (and the eventSeq of the two process reports) and posts the compact JSON to
// "<service>/sondar-controller/<path>". Nothing waits for the post. Thread-safe.

#include <string>

#include <json/value.h>

#include "telemetry/Clock.h"

namespace quelt {

// The reporting flag: off at load, on after a successful start, off again when the service
// refuses uploads.
bool ReportingOn();
void SetReporting(bool on);

// Where reports go, set once by the start before reporting is switched on.
void SetReportTarget(const std::string& serviceBase, const std::string& accessToken);

// `path` is the report path ("/sdk/ping"); with `withEventSeq` the record gets "eventSeq".
void SendReport(const std::string& path, Json::Value record, bool withEventSeq);

// The record of one export: its members from the arguments (converted to UTF-8) in order.
struct EventMember {
    const char* name;
    const char* ansiValue;
};
Json::Value EventRecord(std::initializer_list<EventMember> members);

// Compact JSON followed by one line feed.
std::string CompactJson(const Json::Value& record);

}  // namespace quelt
