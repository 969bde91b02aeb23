// The C interface. No exception crosses it: each export catches everything and reports it
// to the debugger output.

#include <exception>
#include <string>

#include "QueltSDK.h"
#include "telemetry/BasicInfo.h"
#include "telemetry/Clock.h"
#include "telemetry/HttpClientManager.h"
#include "telemetry/Reporting.h"
#include "telemetry/Startup.h"
#include "telemetry/Text.h"
#include "winbase/WinBase.h"

namespace {

// Never throws: it runs inside the handlers that keep exceptions in the library.
void LogFailure(const char* name, const char* detail) noexcept {
    // Joining the text allocates and can itself throw; the fallback passes a literal, which needs
    // no allocation.
    try {
        OutputDebugStringA(
            (std::string("QueltSDK: ") + name + " failed" + (detail ? std::string(": ") + detail : "") + "\n")
                .c_str());
    } catch (...) {
        OutputDebugStringA("QueltSDK: an export failed\n");
    }
}

// Runs the body on the calling thread and finishes it before returning, so bodies may capture
// locals by reference. It passes on no return value: a body with a result writes it to a captured
// variable, as QueltInit does.
template <typename Body>
void Guarded(const char* name, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        LogFailure(name, error.what());
    } catch (...) {
        LogFailure(name, nullptr);
    }
}

// An event export: its members, the time members (`eventTimeName` with milliseconds when
// given, then "apiTime"), and the post. Nothing happens while reporting is off.
void Report(const char* name, const char* path, bool withEventSeq, const char* eventTimeName,
            std::initializer_list<quelt::EventMember> members) {
    Guarded(name, [&] {
        // Tested before the record is built, so a call made while reporting is off does no
        // formatting.
        if (!quelt::ReportingOn())
            return;
        // The clock is read once so that the time members agree: if "apiTime" ends in 09:07:02,
        // the event time ends in 09:07:02:045, never in the next second.
        quelt::WallTime now = std::chrono::system_clock::now();
        quelt::ReportRecord record = quelt::EventRecord(members);
        std::string apiTime = quelt::ApiTimeText(now);
        // Must come before the next statement, which moves apiTime away and leaves nothing
        // dependable to copy.
        if (eventTimeName)
            record[eventTimeName] = apiTime + quelt::MillisecondsSuffix(now);
        record["apiTime"] = std::move(apiTime);
        quelt::SendReport(path, std::move(record), withEventSeq);
    });
}

}  // namespace

extern "C" {

int QueltInit(const char* businessCode) {
    // Starts as the failure code, so an exception inside StartLibrary reaches the caller as
    // kHttpFailed.
    int result = quelt::kHttpFailed;
    Guarded("QueltInit", [&] { result = quelt::StartLibrary(businessCode); });
    return result;
}

void QueltExit(void) {
    Guarded("QueltExit", [] { HL::CHttpClientManager::Instance().Shutdown(); });
}

void QueltSetBasicInfo(const char* clientId, const char* staffId, const char* staffName, const char* appName,
                       const char* appVersion, const char* carrierName) {
    Guarded("QueltSetBasicInfo", [&] {
        // All six texts are converted before the lock is taken. If a conversion throws, none of
        // the stored values has changed, and other threads wait only for the assignments. The
        // order here must match the indexes used below.
        std::string values[] = {quelt::AnsiToUtf8(clientId),   quelt::AnsiToUtf8(staffId),
                                quelt::AnsiToUtf8(staffName),  quelt::AnsiToUtf8(appName),
                                quelt::AnsiToUtf8(appVersion), quelt::AnsiToUtf8(carrierName)};
        // Writes only the six members that InitBasicInfo leaves alone, so neither call overwrites
        // what the other stored, whichever runs first.
        quelt::BasicInfo::Instance().Update([&](quelt::BasicInfoValues& info) {
            info.clientId = values[0];
            info.staffId = values[1];
            info.staffName = values[2];
            info.appName = values[3];
            info.appVersion = values[4];
            info.carrierName = values[5];
        });
    });
}

void QueltPingClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                        const char* result) {
    // With no event time name, the record gets just these four members and "apiTime" before it
    // goes to SendReport. The DNS and trace exports differ only in their name and path.
    Report(
        "QueltPingClientMsg", "/sdk/ping", false, nullptr,
        {{"eventCode", eventCode}, {"eventName", eventName}, {"eventType", eventType}, {"result", result}});
}

void QueltDNSClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                       const char* result) {
    Report(
        "QueltDNSClientMsg", "/sdk/dns", false, nullptr,
        {{"eventCode", eventCode}, {"eventName", eventName}, {"eventType", eventType}, {"result", result}});
}

void QueltTraceClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                         const char* result) {
    Report(
        "QueltTraceClientMsg", "/sdk/trace", false, nullptr,
        {{"eventCode", eventCode}, {"eventName", eventName}, {"eventType", eventType}, {"result", result}});
}

void QueltShortProcessClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                const char* eventStatus, const char* exceptionCode,
                                const char* exceptionMsg) {
    // This and the long-process export are the two that pass true for the event sequence. A begin
    // and its end need the same event code to share one, since the code is part of the key. The
    // time with milliseconds is stored as "eventValue" here.
    Report("QueltShortProcessClientMsg", "/sdk/shortProcessReport", true, "eventValue",
           {{"eventCode", eventCode},
            {"eventName", eventName},
            {"eventType", eventType},
            {"eventStatus", eventStatus},
            {"exceptionCode", exceptionCode},
            {"exceptionMsg", exceptionMsg}});
}

void QueltLongProcessClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                               const char* indexCode, const char* indexValue, const char* eventStatus,
                               const char* exceptionCode, const char* exceptionMsg) {
    // Here the time with milliseconds is stored as "eventTime", not "eventValue", and the caller's
    // index code and value are added. The path differs from the short-process one, so the same
    // event code gives a separate sequence key.
    Report("QueltLongProcessClientMsg", "/sdk/longProcessReport", true, "eventTime",
           {{"eventCode", eventCode},
            {"eventName", eventName},
            {"eventType", eventType},
            {"indexCode", indexCode},
            {"indexValue", indexValue},
            {"eventStatus", eventStatus},
            {"exceptionCode", exceptionCode},
            {"exceptionMsg", exceptionMsg}});
}

void QueltExceptionClientMsg(const char* eventCode, const char* eventName, const char* indexCode,
                             const char* indexValue, const char* exceptionCode, const char* exceptionMsg) {
    // There is no event type here, hence no begin or end to pair, so no event sequence is asked
    // for and "apiTime" is the only time member added.
    Report("QueltExceptionClientMsg", "/sdk/exceptionReport", false, nullptr,
           {{"eventCode", eventCode},
            {"eventName", eventName},
            {"indexCode", indexCode},
            {"indexValue", indexValue},
            {"exceptionCode", exceptionCode},
            {"exceptionMsg", exceptionMsg}});
}

}  // extern "C"
