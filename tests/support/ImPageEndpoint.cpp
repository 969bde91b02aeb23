/*
 * Serves an HTML page whose script takes the part of a chat client: the application calls its
 * Login function, and the page answers through the app object. The constructor builds the page
 * once, with the login answer fixed in it. The static functions build message data and script
 * calls as text; when a test runs such a call in the page, the matching im function passes the
 * event on to app.
 */
#include "support/ImPageEndpoint.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <ctime>

namespace testsupport {
namespace {

// The returned text is pasted into the body of Login. Silent gives no text, so Login then only
// records the call and the application gets no answer.
const char* AnswerCall(ImPageEndpoint::LoginAnswer answer) {
    switch (answer) {
        case ImPageEndpoint::LoginAnswer::Connect:
            return "app.onIMConnect();";
        case ImPageEndpoint::LoginAnswer::Fail:
            return "app.onIMLoginFail();";
        case ImPageEndpoint::LoginAnswer::UserNotFound:
            return "app.onIMUserNotFound();";
        case ImPageEndpoint::LoginAnswer::Timeout:
            return "app.onIMLoginTimeout();";
        case ImPageEndpoint::LoginAnswer::Silent:
            break;
    }
    return "";
}

}  // namespace

ImPageEndpoint::ImPageEndpoint(TestService& service, LoginAnswer answer, const std::string& prefix)
    : pages_(service), path_(prefix + kPath) {
    // Login keeps the password in a page variable and records only the id, so a check of the
    // recorded arguments sees one value. The record is made before app is called, so it exists by
    // the time the application reacts.
    const std::string script = PagesEndpoint::RecorderScript({"sendGroupText"}) +
                               "var imPassword = null;\n"
                               "function Login(id, password) {\n"
                               "  imPassword = password;\n"
                               "  __record('Login', [id]);\n  " +
                               AnswerCall(answer) +
                               "\n}\n"
                               "function imReceive(text) { app.onIMReceiveMessages(text); }\n"
                               "function imReceiveCommand(text) { app.onIMReceiveCmdMessages(text); }\n"
                               "function imError(code) { app.onIMError(code); }\n"
                               "function imEvent(name) { app[name](); }\n";
    pages_.Add(path_, "<!DOCTYPE html>\n<html><head><title>IM</title>\n<script>\n" + script +
                          "</script>\n</head><body></body></html>\n");
}

std::string ImPageEndpoint::SendTime(int64_t secondsAgo) {
    // Adding eight hours and then formatting as UTC gives the clock time of UTC+8, whatever time
    // zone the machine is set to. A negative secondsAgo gives a time in the future.
    const std::time_t then = std::time(nullptr) - secondsAgo + 8 * 3600;
    std::tm fields{};
    gmtime_r(&then, &fields);
    char text[64];
    // The fields are not padded with zeros, so the text may read 2026-3-5 9:7:2. The year counts
    // from 1900 and the month from 0, hence the additions.
    std::snprintf(text, sizeof(text), "%d-%d-%d %d:%d:%d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

// Only the action, the two meeting numbers and the send time vary; the rest are fixed values that
// a test can compare with or overwrite in the returned object.
Json::Value ImPageEndpoint::Invitation(int action, const std::string& meetingId, int64_t meetingNo) {
    Json::Value message;
    message["Action"] = action;
    message["Id"] = "inv-1";
    message["SendTime"] = SendTime(0);
    message["MeetingId"] = meetingId;
    message["MeetingNo"] = static_cast<Json::Int64>(meetingNo);
    message["MeetingType"] = 1;
    message["UserId"] = "owner-9";
    message["UserName"] = "Bo";
    message["Topic"] = "Review";
    message["StartTime"] = "2026-12-27 09:30:00";
    message["DisableAudio"] = true;
    message["DisableVideo"] = false;
    message["Password"] = "pw-1";
    message["from"] = "13900000000";
    message["SubtitleAndSummary"]["OpenSubtitle"] = true;
    message["SubtitleAndSummary"]["OpenSummary"] = false;
    message["SubtitleAndSummary"]["IMGroupId"] = "g-7";
    return message;
}

// A JSON string is also a valid script literal, with quotes, backslashes and line breaks escaped,
// so any message can be pasted into a call without ending it early.
std::string ImPageEndpoint::JsLiteral(const std::string& text) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, Json::Value(text));
}

// The message is quoted as a string even if it is JSON itself, so the page passes on text and not
// an object: {"Action":1} becomes imReceive("{\"Action\":1}").
std::string ImPageEndpoint::Receive(const std::string& message) {
    return "imReceive(" + JsLiteral(message) + ")";
}

std::string ImPageEndpoint::ReceiveCommand(const std::string& message) {
    return "imReceiveCommand(" + JsLiteral(message) + ")";
}

std::string ImPageEndpoint::Error(int code) {
    return "imError(" + std::to_string(code) + ")";
}

// The name is looked up on app when the call runs and is called without arguments, so it suits
// callbacks that take none.
std::string ImPageEndpoint::Event(const std::string& name) {
    return "imEvent(" + JsLiteral(name) + ")";
}

}  // namespace testsupport
