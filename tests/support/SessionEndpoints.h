#pragma once
// The backend's session endpoints of the main window as a module of the test service: the
// token sign-in (POST <prefix>v22/auth/loginByVToken) and refresh (<prefix>v22/auth/refreshCToken),
// the user's options (<prefix>v22/user/getOption, <prefix>v22/user/setOption), the service
// configuration (<prefix>v22/config/getConfig), the IPv6 report (<prefix>v22/user/reportIPV6Addr),
// the fraud notice's opt-out (<prefix>v22/user/ignoreFraudDetect) and, for the prefix "/", the
// address report (/User/ReportIp). The prefix is the path of the API base (a VIP user's own
// domain may carry one).
//
// An accepted token request is answered as the backend does: the user's login data with its
// protected block (plain, CVersion 0) naming the encrypted mobile text the request sent and
// the user's token, so the client's consistency check passes. Every other endpoint answers
// {"Code":0,"Message":"ok","Data":{}} until a test scripts another answer. What arrived is
// kept per path. Thread-safe; the routes keep only a weak reference to the state (503 once
// the module is gone).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::SessionEndpoints session(service);
//   session.SetUser(userJson);
//   session.AnswerVerify({SessionEndpoints::TokenAnswer::Code, 4005});
//   ... the main window opens ...
//   ASSERT_TRUE(session.WaitFor(SessionEndpoints::kVerifyPath, 1));
//   EXPECT_EQ(session.TokenRequests(SessionEndpoints::kVerifyPath)[0].mobile, "13800000000");

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

// A token request, decoded.
struct TokenRequest {
    RecordedRequest request;
    Json::Value body;             // as sent
    std::string token;            // the "v-token" header
    std::string mobile;           // "Mobile" decrypted with the development key; "" when it does not
    std::string encryptedMobile;  // "Mobile" as sent
};

class SessionEndpoints {
public:
    // Paths below the prefix.
    static constexpr const char* kVerifyPath = "v22/auth/loginByVToken";
    static constexpr const char* kRefreshPath = "v22/auth/refreshCToken";
    static constexpr const char* kGetOptionPath = "v22/user/getOption";
    static constexpr const char* kSetOptionPath = "v22/user/setOption";
    static constexpr const char* kConfigPath = "v22/config/getConfig";
    static constexpr const char* kIpv6Path = "v22/user/reportIPV6Addr";
    static constexpr const char* kIgnoreFraudPath = "v22/user/ignoreFraudDetect";
    static constexpr const char* kReportIpPath = "User/ReportIp";  // under "/" only

    // How a token endpoint answers.
    struct TokenAnswer {
        enum Kind {
            Accept,      // the user's login data
            Code,        // {"Code": value}
            Status,      // an HTTP status of value, no body
            Unreadable,  // HTTP 200 whose "Code" is no number
        };
        Kind kind = Accept;
        int value = 0;
        bool kickingConfirm = false;  // the accepted data asks for the take-over question
        // Members that the described user has in place of SetUser's (e.g. a new expiry).
        Json::Value userChanges = Json::Value(Json::objectValue);
    };

    explicit SessionEndpoints(TestService& service, std::string prefix = "/");

    // The user the accepted token replies describe (login JSON: UserId, IMId, Token, ...).
    void SetUser(const Json::Value& user);
    void AnswerVerify(TokenAnswer answer);
    void AnswerRefresh(TokenAnswer answer);
    // What the endpoint of `path` (below the prefix) answers from now on.
    void Answer(const std::string& path, Reply reply);

    std::vector<RecordedRequest> Requests(const std::string& path) const;
    std::vector<TokenRequest> TokenRequests(const std::string& path) const;
    std::size_t Count(const std::string& path) const;
    // True once `count` requests reached the endpoint of `path`.
    bool WaitFor(const std::string& path, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // The login data the backend answers for `user`, its protected block naming
    // `encryptedMobile` and the user's token.
    static Json::Value LoginData(const Json::Value& user, const std::string& encryptedMobile,
                                 bool kickingConfirm);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
