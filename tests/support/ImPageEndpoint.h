#pragma once
// The service's hidden IM page as a module of the test service: the page at
// "/win/WebIm/index" (below a prefix for a VIP user's own web domain) whose script plays the
// IM client in the browser. It answers the client's Login(id, password) as the IM service
// would (connected, refused, unknown user, timed out, or not at all), records every Login and
// sendGroupText call on the console as PagesEndpoint's recorders do, and offers the test the
// IM service's side: messages and connection events, each reported through the page object
// `app` exactly as a real IM page reports them. Thread-safe; the route keeps only a weak
// reference to the module's state.
//
//   testsupport::ImPageEndpoint im(service);
//   ... the main window loads the page and logs in ...
//   cef::testing::Evaluate(browserId, ImPageEndpoint::Receive(R"({"Action":2})"));
//   Json::Value args;
//   ASSERT_TRUE(PagesEndpoint::ParseCall(consoleLine, "Login", args));

#include <cstdint>
#include <string>

#include <json/value.h>

#include "support/PagesEndpoint.h"
#include "support/TestService.h"

namespace testsupport {

class ImPageEndpoint {
public:
    static constexpr const char* kPath = "win/WebIm/index";

    // How the page answers a login.
    enum class LoginAnswer { Connect, Fail, UserNotFound, Timeout, Silent };

    explicit ImPageEndpoint(TestService& service, LoginAnswer answer = LoginAnswer::Connect,
                            const std::string& prefix = "/");

    std::size_t Hits() const { return pages_.Hits(path_); }

    // Scripts for cef::testing::Evaluate in the IM page. A message text is UTF-8 JSON.
    static std::string Receive(const std::string& message);         // app.onIMReceiveMessages
    static std::string ReceiveCommand(const std::string& message);  // app.onIMReceiveCmdMessages
    static std::string Error(int code);                             // app.onIMError
    // One of "onIMConnect", "onIMOffline", "onIMOnline", "onIMDisconnect", "onIMLoginFail",
    // "onIMUserNotFound", "onIMLoginTimeout".
    static std::string Event(const std::string& name);

    // "SendTime" as the IM service writes it: UTC+8 wall-clock time, `secondsAgo` before now.
    static std::string SendTime(int64_t secondsAgo = 0);
    // A meeting invitation as the IM service sends it (Action 0 asks to join, 1 to start):
    // from "Bo" (owner-9, replies to 13900000000), topic "Review", password "pw-1", audio
    // off, subtitles on for IM group "g-7", sent now.
    static Json::Value Invitation(int action = 0, const std::string& meetingId = "m-7",
                                  int64_t meetingNo = 81234567890);

    // `text` (UTF-8) as a JavaScript string literal.
    static std::string JsLiteral(const std::string& text);

private:
    PagesEndpoint pages_;
    std::string path_;
};

}  // namespace testsupport
