#pragma once
// The backend's sign-in endpoints as a module of the test service: the three logins
// (POST /v22/auth/loginByPwd, /v22/auth/loginByVCode, /v22/auth/loginByVak), the registration
// that signs in (POST /v22/auth/regAutoLogin), the SMS codes of the login, sign-up and verify
// pages (POST /v22/user/sendLoginVCodeEncode, sendRegVCodeEncode, sendDynamicVCodeEncode) and
// the captcha of the password login (POST /v22/auth/getLoginVCodeEncode). The password reset's
// endpoints are AccountEndpoints'. Like the backend it decrypts the RSA-encrypted fields and
// checks the code requests' signatures (AccountEndpoints::ReadCodeRequest).
//
// Unless a test scripts another answer, a sign-in or registration succeeds with login data
// the client's check accepts: its protected block (plain, CVersion 0) names the mobile number
// that was sent, the device the request named and, for a login key, the key as the token;
// the user is `SetUser`'s (an id, an enterprise, an e-mail address). A code request answers
// Code 0 (the verify page's with Data 2: a registered number); the captcha request a small
// image as "data:image/jpeg;base64,<image>". Thread-safe.
//
//   testsupport::LoginEndpoints backend(service);
//   backend.Answer(LoginEndpoints::kPasswordPath, Reply::Json(R"({"Code":10504,"Message":"no"})"));
//   ... the user signs in ...
//   ASSERT_TRUE(backend.WaitFor(LoginEndpoints::kPasswordPath, 1));
//   EXPECT_EQ(backend.Logins(LoginEndpoints::kPasswordPath)[0].password, "Abcdef12");

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "support/AccountEndpoints.h"
#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

struct LoginRequest {
    RecordedRequest request;
    Json::Value body;
    std::string mobile;    // "Mobile" decrypted (as sent by the registration, which sends it plain)
    std::string password;  // "Password" decrypted
    std::string vcode;     // "VCode" decrypted, or as sent when it does not decrypt (a captcha answer)
    std::string vak;       // "VAK" as sent
};

class LoginEndpoints {
public:
    static constexpr const char* kPasswordPath = "/v22/auth/loginByPwd";
    static constexpr const char* kCodeLoginPath = "/v22/auth/loginByVCode";
    static constexpr const char* kKeyPath = "/v22/auth/loginByVak";
    static constexpr const char* kRegisterPath = "/v22/auth/regAutoLogin";
    static constexpr const char* kLoginCodePath = "/v22/user/sendLoginVCodeEncode";
    static constexpr const char* kSignUpCodePath = "/v22/user/sendRegVCodeEncode";
    static constexpr const char* kVerifyCodePath = "/v22/user/sendDynamicVCodeEncode";
    static constexpr const char* kCaptchaPath = "/v22/auth/getLoginVCodeEncode";

    // The image bytes of the default captcha answer.
    static const std::string& CaptchaImage();

    explicit LoginEndpoints(TestService& service);

    // What the endpoint of `path` answers from now on (a code request with a wrong signature
    // gets {"Code":1001} whatever is scripted).
    void Answer(const std::string& path, Reply reply);
    // Back to the default answer of `path`.
    void ClearAnswer(const std::string& path);
    // The answers of `path` wait until the gate is released.
    void Hold(const std::string& path, std::shared_ptr<Gate> gate);
    // Members put into the signed-in user's data (e.g. "UpdatePwd": true).
    void SetUser(const Json::Value& members);
    // Whether a successful sign-in's data asks to sign the other device out.
    void SetKickingConfirm(bool kicking);

    std::vector<LoginRequest> Logins(const std::string& path) const;
    std::vector<CodeRequest> CodeRequests(const std::string& path) const;
    // True once `count` requests reached the endpoint of `path`.
    bool WaitFor(const std::string& path, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // A successful sign-in's reply for the number, device and token given.
    static Json::Value SignedInReply(const std::string& mobile, const std::string& device,
                                     const std::string& token, const Json::Value& user, bool kicking);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
