#pragma once
// The report records: each event export builds its members, SendReport adds the basic info
// (and the eventSeq of the two process reports) and posts the compact JSON to
// "<service>/sondar-controller/<path>". Nothing waits for the post. Thread-safe.

#include <initializer_list>
#include <map>
#include <string>

#include "telemetry/Clock.h"

namespace quelt {

// The reporting flag: off at load, on after a successful start, off again when the service
// refuses uploads.
bool ReportingOn();
void SetReporting(bool on);

// Where reports go, set once by the start before reporting is switched on.
void SetReportTarget(const std::string& serviceBase, const std::string& accessToken);

// A report record: a JSON object whose members are all strings, kept in the member order
// the JSON library writes (byte order of the names).
using ReportRecord = std::map<std::string, std::string>;

// `path` is the report path ("/sdk/ping"); with `withEventSeq` the record gets "eventSeq".
void SendReport(const std::string& path, ReportRecord record, bool withEventSeq);

// The record of one export: its members from the arguments (converted to UTF-8) in order.
struct EventMember {
    const char* name;
    const char* ansiValue;
};
ReportRecord EventRecord(std::initializer_list<EventMember> members);

// The record as the JSON library's compact writer has it (no spaces, names and values
// quoted and escaped by the library), followed by one line feed.
std::string CompactJson(const ReportRecord& record);

}  // namespace quelt
