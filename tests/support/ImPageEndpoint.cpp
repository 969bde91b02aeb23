#include "support/ImPageEndpoint.h"

#include <json/value.h>
#include <json/writer.h>

namespace testsupport {
namespace {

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

std::string ImPageEndpoint::JsLiteral(const std::string& text) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, Json::Value(text));
}

std::string ImPageEndpoint::Receive(const std::string& message) {
    return "imReceive(" + JsLiteral(message) + ")";
}

std::string ImPageEndpoint::ReceiveCommand(const std::string& message) {
    return "imReceiveCommand(" + JsLiteral(message) + ")";
}

std::string ImPageEndpoint::Error(int code) {
    return "imError(" + std::to_string(code) + ")";
}

std::string ImPageEndpoint::Event(const std::string& name) {
    return "imEvent(" + JsLiteral(name) + ")";
}

}  // namespace testsupport
