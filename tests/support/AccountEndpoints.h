#pragma once
// The backend's account endpoints as a module of the test service: the SMS code for a password
// reset (POST /v22/user/sendRestPwdVCodeEncode), the reset (POST /v22/user/restPassword) and the
// name change (POST /v22/user/changeName). Like the backend it decrypts the RSA-encrypted fields
// with the private half of the development key (tests/core/data/rsa-test-private.pem) and checks
// the code request's signature against its "RID" header; what arrived is kept, decoded, per
// request. Each endpoint answers {"Code":0,"Message":"ok"} until a test scripts another answer.
// Thread-safe; the routes keep only a weak reference to the endpoint's state (503 once gone).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::AccountEndpoints accounts(service);
//   accounts.Answer(AccountEndpoints::kResetPath, Reply::Json(R"({"Code":7001,"Message":"bad"})"));
//   ... the client resets the password ...
//   ASSERT_TRUE(accounts.WaitFor(AccountEndpoints::kResetPath, 1));
//   EXPECT_EQ(accounts.Resets()[0].newPassword, "Abcdef12");

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

struct CodeRequest {
    RecordedRequest request;
    std::string mobile;      // before the ":" of the decrypted "Mobile"
    std::string timestamp;   // after it
    bool signValid = false;  // "Sign" is MD5 of mobile ":" timestamp ":" the RID header
};

struct ResetRequest {
    RecordedRequest request;
    std::string token;        // the "v-token" header
    std::string mobile;       // "Mobile" as sent
    std::string newPassword;  // "NewPassword" decrypted; "" when it does not decrypt
    std::string vcode;
    bool pwdLevelIsIntegerOne = false;
};

struct NameChange {
    RecordedRequest request;
    std::string token;
    std::string name;  // "Name" (UTF-8)
};

class AccountEndpoints {
public:
    static constexpr const char* kCodePath = "/v22/user/sendRestPwdVCodeEncode";
    static constexpr const char* kResetPath = "/v22/user/restPassword";
    static constexpr const char* kNamePath = "/v22/user/changeName";

    explicit AccountEndpoints(TestService& service);

    // What the endpoint of `path` answers from now on (a code request with a wrong signature
    // gets {"Code":1001} whatever is scripted).
    void Answer(const std::string& path, Reply reply);

    std::vector<CodeRequest> CodeRequests() const;
    std::vector<ResetRequest> Resets() const;
    std::vector<NameChange> NameChanges() const;
    // True once `count` requests reached the endpoint of `path`.
    bool WaitFor(const std::string& path, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // RSA PKCS #1 v1.5 decryption of Base64 text with the development key; "" on failure.
    static std::string Decrypt(const std::string& base64);
    // A request body as JSON; an empty object when it is no JSON object.
    static Json::Value ParseBody(const std::string& body);
    // A signed code request as the backend checks it (any of the code endpoints).
    static CodeRequest ReadCodeRequest(const RecordedRequest& request, const Json::Value& body);

private:
    struct State;
    // Records a request and answers it, under the state's lock.
    using Handler = std::function<Reply(State&, const RecordedRequest&, const Json::Value&)>;
    void Serve(TestService& service, const char* path, Handler handler);

    std::shared_ptr<State> state_;
};

}  // namespace testsupport
