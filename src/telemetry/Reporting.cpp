/*
 * Turns report records into JSON and hands them to the HTTP client. SetReportTarget stores the
 * base URL and headers under a lock; SendReport copies them, completes the record, serialises it
 * and posts it without waiting for the outcome. SendReport does not look at the reporting flag, so
 * a caller has to check ReportingOn itself.
 */
#include "telemetry/Reporting.h"

#include <json/writer.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "telemetry/BasicInfo.h"
#include "telemetry/EventSeq.h"
#include "telemetry/HttpClientManager.h"
#include "telemetry/Text.h"

namespace quelt {

namespace {

std::atomic<bool> g_reporting{false};

struct ReportTarget {
    std::mutex mutex;
    std::string reportBase;
    std::wstring headers;
};

ReportTarget& Target() {
    static ReportTarget target;
    return target;
}

}  // namespace

bool ReportingOn() {
    return g_reporting.load(std::memory_order_acquire);
}

void SetReporting(bool on) {
    g_reporting.store(on, std::memory_order_release);
}

void SetReportTarget(const std::string& serviceBase, const std::string& accessToken) {
    ReportTarget& target = Target();
    std::lock_guard<std::mutex> lock(target.mutex);
    target.reportBase = serviceBase + "/sondar-controller/";
    target.headers = L"Content-Type: application/json;charset=UTF-8\r\ntoken: " + Utf8ToWide(accessToken);
}

ReportRecord EventRecord(std::initializer_list<EventMember> members) {
    ReportRecord record;
    // A name given twice keeps its last value.
    for (const EventMember& member : members)
        record[member.name] = AnsiToUtf8(member.ansiValue);
    return record;
}

std::string CompactJson(const ReportRecord& record) {
    std::string json = "{";
    for (const auto& [name, value] : record) {
        // Longer than the opening brace means a member was written already; an empty record gives
        // {} and a line feed.
        if (json.size() > 1)
            json += ',';
        json += Json::valueToQuotedString(name.c_str());
        json += ':';
        json += Json::valueToQuotedString(value.c_str());
    }
    json += "}\n";
    return json;
}

void SendReport(const std::string& path, ReportRecord record, bool withEventSeq) {
    std::string url;
    std::wstring headers;
    {
        ReportTarget& target = Target();
        std::lock_guard<std::mutex> lock(target.mutex);
        url = target.reportBase;
        headers = target.headers;
    }
    if (url.empty() || url.back() != '/')
        url += '/';
    // One slash joins the parts: a base ending in /sondar-controller/ and the path /sdk/ping give
    // /sondar-controller/sdk/ping.
    url += !path.empty() && path[0] == '/' ? path.substr(1) : path;
    BasicInfo::Instance().AddTo(record);
    if (withEventSeq) {
        // Comes after the basic info is added, so the key can draw on it; operator[] adds an empty
        // member for a name the record lacks.
        std::string key = EventSeqKey(record["eventCode"], record["businessCode"], path);
        record["eventSeq"] = EventSeqStore::Instance().MakeEventSeq(record["eventType"], key);
    }
    HL::HttpPost(Utf8ToWide(url), headers, CompactJson(record), nullptr);
}

}  // namespace quelt
