/*
 * Plays a set of backend POST endpoints for tests. The constructor registers one handler per path;
 * a handler logs the request, then replies with what Answer stored for that path or with a fixed
 * success body. The test and the handlers meet in one State, which this object owns and the
 * handlers hold weakly. A scripted answer has to be stored before the request that should receive
 * it, and it stays in force for later requests too.
 */
#include "support/MeetingEndpoints.h"

#include <json/writer.h>

#include <map>
#include <mutex>

#include "support/JsonBody.h"
#include "support/RequestLog.h"

namespace testsupport {

namespace {

const char* const kPaths[] = {
    MeetingEndpoints::kCanJoinPath,        MeetingEndpoints::kMediaJoinPath,
    MeetingEndpoints::kStatusPath,         MeetingEndpoints::kEndPath,
    MeetingEndpoints::kInviteAnswerPath,   MeetingEndpoints::kGuestRolePath,
    MeetingEndpoints::kUserStatusPath,     MeetingEndpoints::kHostChangePath,
    MeetingEndpoints::kRoomSystemJoinPath, MeetingEndpoints::kMeetingInfoPath,
    MeetingEndpoints::kCanUnmutePath,      MeetingEndpoints::kLiveUrlsPath,
};

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

struct MeetingEndpoints::State {
    std::mutex mutex;
    std::map<std::string, Reply> answers;
    RequestLog requests;
};

MeetingEndpoints::MeetingEndpoints(TestService& service) : state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    for (const char* path : kPaths) {
        // The handler owns its path as a string, because that text is the key for both the log and
        // the scripted answers on each later call.
        service.On("POST", path, [weak, path = std::string(path)](const RecordedRequest& request) {
            auto state = weak.lock();
            if (!state)
                return Reply::Status(503);
            state->requests.Add(path, request);
            // Taken only after the log's own lock has been released, so the two locks are never
            // held together.
            std::lock_guard<std::mutex> lock(state->mutex);
            auto scripted = state->answers.find(path);
            if (scripted != state->answers.end())
                return scripted->second;
            return Reply::Json(R"({"Code":0,"Message":"ok","Data":{}})");
        });
    }
}

Reply MeetingEndpoints::CanJoin(int code, const std::string& ownerId, const std::string& message) {
    Json::Value reply;
    reply["Code"] = code;
    reply["Message"] = message;
    // Indexing a null value turns it into an object, so CanJoin(6017, "u-9", "") gives
    // {"Code":6017,"Data":{"OwnerId":"u-9"},"Message":""}.
    reply["Data"]["OwnerId"] = ownerId;
    return Reply::Json(Compact(reply));
}

Reply MeetingEndpoints::LiveUrls(const std::string& pushUrl, const std::string& streamKey,
                                 const std::string& viewUrl, int liveStatus, const std::string& startTime) {
    Json::Value reply;
    reply["Code"] = 0;
    reply["Message"] = "ok";
    reply["Data"]["PushUrl"] = pushUrl;
    reply["Data"]["StreamKey"] = streamKey;
    reply["Data"]["ViewUrl"] = viewUrl;
    reply["Data"]["LiveStatus"] = liveStatus;
    reply["Data"]["LiveStartTime"] = startTime;
    return Reply::Json(Compact(reply));
}

void MeetingEndpoints::Answer(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers[path] = std::move(reply);
}

std::vector<RecordedRequest> MeetingEndpoints::Requests(const std::string& path) const {
    return state_->requests.Requests(path);
}

std::vector<Json::Value> MeetingEndpoints::Bodies(const std::string& path) const {
    std::vector<Json::Value> bodies;
    for (const RecordedRequest& request : Requests(path))
        bodies.push_back(ParseJsonObject(request.body));
    return bodies;
}

std::size_t MeetingEndpoints::Count(const std::string& path) const {
    return state_->requests.Count(path);
}

// Counts everything logged since construction or the last Clear, not since this call: if one
// request is already there, waiting for 1 returns at once and waiting for the next one needs 2.
bool MeetingEndpoints::WaitFor(const std::string& path, std::size_t count,
                               std::chrono::milliseconds timeout) const {
    return state_->requests.WaitFor(path, count, timeout);
}

// Forgets the logged requests only; scripted answers stay in force.
void MeetingEndpoints::Clear() {
    state_->requests.Clear();
}

}  // namespace testsupport
