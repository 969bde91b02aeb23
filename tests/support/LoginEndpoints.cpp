/*
 * Plays the sign-in side of the backend: one handler serves all eight paths, splitting them into
 * logins and code requests. It decrypts and records the request, picks the scripted answer or
 * builds a default one, attaches a gate if one is set, and then counts the request and wakes
 * waiters. Scripted answers, gates, counts and recordings are kept per path in one shared state
 * under one mutex, while the user and the kicking flag apply to every login path.
 */
#include "support/LoginEndpoints.h"

#include <Poco/Base64Encoder.h>

#include <json/writer.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>

namespace testsupport {

namespace {

// Eight key pieces, the protected block's key material (the block itself is sent plain).
const char kKeyMaterial[] = "p0p0p1p1p2p2p3p3p4p4p5p5p6p6p7p7";

// Writes the JSON on a single line, for reply bodies and for the block that is embedded as a
// string.
std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// A missing member or one that isn't a string reads as "", so incomplete requests are recorded
// rather than throwing.
std::string Text(const Json::Value& body, const char* key) {
    return body[key].isString() ? body[key].asString() : "";
}

std::string Base64(const std::string& bytes) {
    std::ostringstream text;
    Poco::Base64Encoder encoder(text);
    // Turns off the encoder's line breaks; a raw newline inside the captcha's JSON string would
    // make the reply invalid.
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    // Writes the last, padded group. The 20 image bytes give 28 characters ending in one "=", and
    // without the close the tail would be lost.
    encoder.close();
    return text.str();
}

// The user until SetUser changes it; members a test doesn't name keep these values.
Json::Value DefaultUser() {
    Json::Value user(Json::objectValue);
    user["UserId"] = "u-1001";
    user["EnterpriseId"] = "e-77";
    user["Email"] = "li.lei@example.com";
    user["UserName"] = "\xE6\x9D\x8E\xE9\x9B\xB7";  // 李雷
    user["Token"] = "session-token";
    user["SubtitleAndSummary"] = false;
    return user;
}

// Decides how a request is read, where it is recorded and which default it gets. The paths it
// rejects are handled as code requests, the captcha's included.
bool IsLoginPath(const std::string& path) {
    return path == LoginEndpoints::kPasswordPath || path == LoginEndpoints::kCodeLoginPath ||
           path == LoginEndpoints::kKeyPath || path == LoginEndpoints::kRegisterPath;
}

}  // namespace

struct LoginEndpoints::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, Reply> answers;
    std::map<std::string, std::shared_ptr<Gate>> holds;
    std::map<std::string, std::size_t> counts;
    std::map<std::string, std::vector<LoginRequest>> logins;
    std::map<std::string, std::vector<CodeRequest>> codes;
    Json::Value user = DefaultUser();
    bool kicking = false;

    // Reads user and kicking without locking, so the caller must hold the mutex.
    Reply DefaultAnswer(const std::string& path, const LoginRequest& login) const {
        if (IsLoginPath(path)) {
            // Only a key login has its key echoed: VAK "k1" gives the token "k1", while the other
            // logins give "".
            const std::string token = path == kKeyPath ? login.vak : "";
            return Reply::Json(
                Compact(SignedInReply(login.mobile, Text(login.body, "DeviceUUID"), token, user, kicking)));
        }
        if (path == kVerifyCodePath)
            return Reply::Json(R"({"Code":0,"Message":"ok","Data":2})");
        if (path == kCaptchaPath)
            return Reply::Json(R"({"Code":0,"Message":"ok","Data":"data:image/jpeg;base64,)" +
                               Base64(CaptchaImage()) + "\"}");
        return Reply::Json(R"({"Code":0,"Message":"ok"})");
    }
};

const std::string& LoginEndpoints::CaptchaImage() {
    // The length is explicit and must match the literal: 4 marker bytes, 14 characters of text
    // with its spaces and 2 closing bytes make 20.
    static const std::string image("\xFF\xD8\xFF\xE0 captcha 4711 \xFF\xD9", 20);
    return image;
}

// Builds the user's data twice: openly in Data, and inside the block the client checks it against.
// Both copies start from the same inner value, so they agree on every user member and on IMId.
Json::Value LoginEndpoints::SignedInReply(const std::string& mobile, const std::string& device,
                                          const std::string& token, const Json::Value& user, bool kicking) {
    Json::Value inner = user;
    inner["IMId"] = mobile;
    Json::Value payload(Json::objectValue);
    payload["CheckMobile"] = mobile;
    payload["CheckToken"] = token;
    payload["CheckDeviceUUID"] = device;
    payload["Data"] = inner;
    // Copied before the block's own members are added, so CId, Options and the rest appear only in
    // the outer data.
    Json::Value data = inner;
    data["CId"] = kKeyMaterial;
    // The block travels as a string holding JSON, not as a nested object.
    data["Options"] = Compact(payload);
    data["CVersion"] = 0;
    data["KickingConfirm"] = kicking;
    Json::Value reply(Json::objectValue);
    reply["Code"] = 0;
    reply["Message"] = "ok";
    reply["Data"] = data;
    return reply;
}

LoginEndpoints::LoginEndpoints(TestService& service) : state_(std::make_shared<State>()) {
    // Routes hold the state weakly, so destroying this object frees it; later requests get 503.
    std::weak_ptr<State> weak = state_;
    for (const char* path : {kPasswordPath, kCodeLoginPath, kKeyPath, kRegisterPath, kLoginCodePath,
                             kSignUpCodePath, kVerifyCodePath, kCaptchaPath}) {
        service.On("POST", path, [weak, path](const RecordedRequest& request) {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return Reply::Status(503);
            const Json::Value body = AccountEndpoints::ParseBody(request.body);
            // Held from here to the return, so recording, choice of answer and count are one step
            // for the test's thread.
            std::lock_guard<std::mutex> lock(state->mutex);
            Reply reply;
            if (IsLoginPath(path)) {
                LoginRequest login;
                login.request = request;
                login.body = body;
                // The registration sends its number unencrypted. The explicit std::string makes
                // this compare text; two const char* would compare addresses.
                login.mobile = path == std::string(kRegisterPath)
                                   ? Text(body, "Mobile")
                                   : AccountEndpoints::Decrypt(Text(body, "Mobile"));
                login.password = AccountEndpoints::Decrypt(Text(body, "Password"));
                login.vcode = AccountEndpoints::Decrypt(Text(body, "VCode"));
                // An empty decryption means the code was not an encrypted one, so the text as sent
                // is kept.
                if (login.vcode.empty())
                    login.vcode = Text(body, "VCode");
                login.vak = Text(body, "VAK");
                state->logins[path].push_back(login);
                auto scripted = state->answers.find(path);
                reply =
                    scripted != state->answers.end() ? scripted->second : state->DefaultAnswer(path, login);
            } else {
                CodeRequest code = AccountEndpoints::ReadCodeRequest(request, body);
                state->codes[path].push_back(code);
                auto scripted = state->answers.find(path);
                // The signature is checked before the script, so a wrongly signed request is
                // refused even when a success is scripted. It is still recorded and counted.
                reply = !code.signValid ? Reply::Json(R"({"Code":1001,"Message":"sign error"})")
                        : scripted != state->answers.end() ? scripted->second
                                                           : state->DefaultAnswer(path, LoginRequest{});
            }
            // The gate is only attached to the reply; waiting here would keep the mutex and block
            // the test's own calls.
            if (auto hold = state->holds.find(path); hold != state->holds.end())
                reply.hold = hold->second;
            // Counted after recording, so once WaitFor returns true the matching entry is in
            // Logins or CodeRequests. A held request counts too, before its answer goes out.
            ++state->counts[path];
            state->changed.notify_all();
            return reply;
        });
    }
}

void LoginEndpoints::Answer(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers[path] = std::move(reply);
}

// Removes only the script; a gate set with Hold stays in force.
void LoginEndpoints::ClearAnswer(const std::string& path) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers.erase(path);
}

void LoginEndpoints::Hold(const std::string& path, std::shared_ptr<Gate> gate) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->holds[path] = std::move(gate);
}

// Merges rather than replaces: {"UpdatePwd": true} adds that member and leaves UserId as it was.
void LoginEndpoints::SetUser(const Json::Value& members) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const std::string& name : members.getMemberNames())
        state_->user[name] = members[name];
}

void LoginEndpoints::SetKickingConfirm(bool kicking) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->kicking = kicking;
}

std::vector<LoginRequest> LoginEndpoints::Logins(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto found = state_->logins.find(path);
    return found != state_->logins.end() ? found->second : std::vector<LoginRequest>{};
}

std::vector<CodeRequest> LoginEndpoints::CodeRequests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto found = state_->codes.find(path);
    return found != state_->codes.end() ? found->second : std::vector<CodeRequest>{};
}

// Counts this path's requests since construction, not since the last call, so waiting for a second
// login takes a count of 2.
bool LoginEndpoints::WaitFor(const std::string& path, std::size_t count,
                             std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->counts[path] >= count; });
}

}  // namespace testsupport
