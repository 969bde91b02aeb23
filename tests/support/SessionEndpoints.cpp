/*
 * Plays the backend's session endpoints: each POST is logged under its path without the prefix,
 * then answered. The two token paths build their reply from the current user and a TokenAnswer,
 * while the others use a scripted reply or a default success body. Setters and handlers share one
 * State under its mutex, so a change applies from the next reply built. TokenRequests works from
 * the log afterwards, decoding stored requests rather than doing so on arrival.
 */
#include "support/SessionEndpoints.h"

#include <json/writer.h>

#include <map>
#include <mutex>

#include "support/AccountEndpoints.h"
#include "support/JsonBody.h"
#include "support/RequestLog.h"

namespace testsupport {

namespace {

const char kKeyMaterial[] = "k1k1k2k2k3k3k4k4k5k5k6k6k7k7k8k8";  // eight pieces of four

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// Replaces top-level members only, so a nested object in the changes displaces the whole old one.
// With {"Token":"a","IMId":1} and {"Token":"b"} the result is {"Token":"b","IMId":1}. The base is
// a copy, so the user set by SetUser keeps its values.
Json::Value Merged(Json::Value base, const Json::Value& changes) {
    for (const std::string& name : changes.getMemberNames())
        base[name] = changes[name];
    return base;
}

}  // namespace

struct SessionEndpoints::State {
    mutable std::mutex mutex;
    std::string prefix;
    Json::Value user = Json::Value(Json::objectValue);
    TokenAnswer verify;
    TokenAnswer refresh;
    std::map<std::string, Reply> answers;
    RequestLog requests;

    // Reads the user without locking, so the caller must hold the mutex; locking here as well
    // would deadlock, as the mutex is not recursive.
    Reply AnswerToken(const TokenAnswer& answer, const Json::Value& body) const {
        switch (answer.kind) {
            case TokenAnswer::Accept: {
                Json::Value reply;
                reply["Code"] = 0;
                reply["Message"] = "ok";
                // The changes are merged before the login data is built, so a replaced Token also
                // reaches the CheckToken inside the protected block. The mobile text is echoed
                // from the request without being decrypted.
                reply["Data"] = LoginData(Merged(user, answer.userChanges), body["Mobile"].asString(),
                                          answer.kickingConfirm);
                return Reply::Json(Compact(reply));
            }
            case TokenAnswer::Code:
                // A value of 4005 gives {"Code":4005,"Message":"refused"}, still as a JSON reply
                // rather than an HTTP error.
                return Reply::Json(R"({"Code":)" + std::to_string(answer.value) + R"(,"Message":"refused"})");
            case TokenAnswer::Status:
                return Reply::Status(answer.value);
            case TokenAnswer::Unreadable:
                // Well-formed JSON whose Code is text, so it is reading the number that fails, not
                // parsing the body.
                return Reply::Json(R"({"Code":"zero","Message":"?"})");
        }
        return Reply::Status(500);
    }
};

SessionEndpoints::SessionEndpoints(TestService& service, std::string prefix)
    : state_(std::make_shared<State>()) {
    state_->prefix = prefix;
    std::vector<std::string> paths = {kVerifyPath, kRefreshPath, kGetOptionPath,  kSetOptionPath,
                                      kConfigPath, kIpv6Path,    kIgnoreFraudPath};
    if (prefix == "/")
        paths.push_back(kReportIpPath);
    std::weak_ptr<State> weak = state_;
    for (const std::string& path : paths) {
        // The prefix is joined on without a separator, so it must end in a slash. The handler
        // keeps the bare path, which is why tests look requests up by the path constants whatever
        // the prefix is.
        service.On("POST", prefix + path, [weak, path](const RecordedRequest& request) {
            auto state = weak.lock();
            if (!state)
                return Reply::Status(503);
            state->requests.Add(path, request);
            std::lock_guard<std::mutex> lock(state->mutex);
            // The token paths are decided before the scripted replies are looked up, so their
            // answers come from AnswerVerify and AnswerRefresh.
            if (path == kVerifyPath)
                return state->AnswerToken(state->verify, ParseJsonObject(request.body));
            if (path == kRefreshPath)
                return state->AnswerToken(state->refresh, ParseJsonObject(request.body));
            auto scripted = state->answers.find(path);
            if (scripted != state->answers.end())
                return scripted->second;
            return Reply::Json(R"({"Code":0,"Message":"ok","Data":{}})");
        });
    }
}

void SessionEndpoints::SetUser(const Json::Value& user) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->user = user;
}

void SessionEndpoints::AnswerVerify(TokenAnswer answer) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->verify = std::move(answer);
}

void SessionEndpoints::AnswerRefresh(TokenAnswer answer) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->refresh = std::move(answer);
}

void SessionEndpoints::Answer(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers[path] = std::move(reply);
}

std::vector<RecordedRequest> SessionEndpoints::Requests(const std::string& path) const {
    return state_->requests.Requests(path);
}

// Returns one entry per logged request, in arrival order, so an index here matches the same index
// in Requests. A request without the header gets an empty token.
std::vector<TokenRequest> SessionEndpoints::TokenRequests(const std::string& path) const {
    std::vector<TokenRequest> decoded;
    for (const RecordedRequest& request : Requests(path)) {
        TokenRequest token;
        token.request = request;
        token.body = ParseJsonObject(request.body);
        token.token = request.Header("v-token");
        token.encryptedMobile = token.body["Mobile"].asString();
        token.mobile = AccountEndpoints::Decrypt(token.encryptedMobile);
        decoded.push_back(std::move(token));
    }
    return decoded;
}

std::size_t SessionEndpoints::Count(const std::string& path) const {
    return Requests(path).size();
}

bool SessionEndpoints::WaitFor(const std::string& path, std::size_t count,
                               std::chrono::milliseconds timeout) const {
    return state_->requests.WaitFor(path, count, timeout);
}

Json::Value SessionEndpoints::LoginData(const Json::Value& user, const std::string& encryptedMobile,
                                        bool kickingConfirm) {
    Json::Value payload;
    payload["CheckMobile"] = encryptedMobile;
    payload["CheckToken"] = user["Token"].asString();
    payload["Data"] = user;
    // The outer data starts as a second copy of the user, since the payload already holds one and
    // is about to be embedded in it.
    Json::Value data = user;
    data["CId"] = kKeyMaterial;
    // Stored as JSON text inside a string, not as a nested object, so a reader has to parse it a
    // second time.
    data["Options"] = Compact(payload);
    data["CVersion"] = 0;
    // Without the question the member is left out altogether, not sent as false.
    if (kickingConfirm)
        data["KickingConfirm"] = true;
    return data;
}

}  // namespace testsupport
