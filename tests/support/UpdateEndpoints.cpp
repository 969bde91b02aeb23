/*
 * Answers a client's version check and package download from one shared state, which the test sets
 * up and reads back while requests run. A check is recorded before its answer is chosen: a canned
 * reply comes first, then a description of the offered package, then "up to date". The download
 * route takes its bytes from the same package, so the size and MD5 in the check match what is
 * served unless the test sets its own MD5. Both handlers and the public methods work under the
 * state's mutex.
 */
#include "support/UpdateEndpoints.h"

#include <json/writer.h>
#include <openssl/evp.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "support/JsonBody.h"

namespace testsupport {

struct UpdateEndpoints::State {
    mutable std::mutex mutex;
    std::string base;  // the service's base URL
    std::optional<UpdatePackage> package;
    std::optional<Reply> answer;
    std::vector<Json::Value> checks;
    size_t downloads = 0;
};

namespace {

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

// MD5 yields 16 bytes, so the result has 32 characters. Two digits per byte keep leading zeros:
// 0x0A becomes "0A".
std::string UpdateEndpoints::UpperMd5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        hex += pair;
    }
    return hex;
}

UpdateEndpoints::UpdateEndpoints(TestService& service) : state_(std::make_shared<State>()) {
    state_->base = service.BaseUrl();
    std::weak_ptr<State> weak = state_;
    service.On("POST", kCheckPath, [weak](const RecordedRequest& request) {
        // The locked pointer keeps the state alive until the handler returns, even if the
        // endpoints object goes away meanwhile. It is declared before the lock guard, so the mutex
        // is unlocked before the state can be freed.
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->checks.push_back(ParseJsonObject(request.body));
        if (state->answer)
            return *state->answer;
        if (!state->package)
            return Reply::Json(R"({"Code":600,"Message":"latest","Data":{}})");
        const UpdatePackage& package = *state->package;
        Json::Value reply;
        reply["Code"] = 0;
        reply["Message"] = "ok";
        Json::Value& data = reply["Data"];
        data["Name"] = package.name;
        // The address is fixed and independent of the package's name; the base URL already ends in
        // a slash.
        data["Url"] = state->base + "packages/setup.bin";
        data["Size"] = static_cast<Json::Int>(package.bytes.size());
        data["MD5"] = package.md5.empty() ? UpperMd5(package.bytes) : package.md5;
        data["Version"] = "3.14.0";
        data["ForcedUpgrade"] = package.forced;
        // The first note is the description and the rest are fixes, so the default notes give
        // ["Faster start"] and ["Fixes"]. With fewer than two notes "BugFixs" is absent, not an
        // empty array.
        data["Descriptions"].append(package.notes.empty() ? "" : package.notes.front());
        data["Features"] = Json::Value(Json::arrayValue);
        data["Enhancements"] = Json::Value(Json::arrayValue);
        for (size_t i = 1; i < package.notes.size(); ++i)
            data["BugFixs"].append(package.notes[i]);
        return Reply::Json(CompactJson(reply));
    });
    service.On("GET", std::string(kPackagePrefix) + "*", [weak](const RecordedRequest&) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Counted before the package is looked up, so a request answered with 404 counts too.
        ++state->downloads;
        if (!state->package)
            return Reply::Status(404);
        Reply reply = Reply::Text(state->package->bytes, 200, "application/octet-stream");
        reply.cut = state->package->cut;
        // The handler just passes the gate on; the wait comes after it returns, when the mutex is
        // free again.
        reply.hold = state->package->hold;
        return reply;
    });
}

void UpdateEndpoints::Offer(UpdatePackage package) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->package = std::move(package);
    state_->answer.reset();
}

void UpdateEndpoints::AnswerUpToDate() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->package.reset();
    state_->answer.reset();
}

void UpdateEndpoints::AnswerCheck(Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // The package stays, so it can still be downloaded while the check gives this answer.
    state_->answer = std::move(reply);
}

std::vector<Json::Value> UpdateEndpoints::Checks() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->checks;
}

size_t UpdateEndpoints::Downloads() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->downloads;
}

}  // namespace testsupport
