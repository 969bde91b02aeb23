/*
 * Stands in for the addresses a network probe asks, with one handler shared by all routes. The
 * constructor fills in a default answer for each path, then registers the routes; from then on
 * each request adds to its path's count and gets the answer stored at that moment. Counts and
 * answers sit in one State under a single mutex, which Answer and Hits take as well.
 */
#include "support/NetworkProbeEndpoints.h"

#include <map>
#include <mutex>

namespace testsupport {

namespace {
const char* const kProbePaths[] = {"/checkhealth", "/app/h5-api/delay", "/", "/v33/config/getConfig",
                                   "/access/rest/v200/token"};
}  // namespace

struct NetworkProbeEndpoints::State {
    mutable std::mutex mutex;
    std::map<std::string, Reply> answers;
    std::map<std::string, std::size_t> hits;
};

NetworkProbeEndpoints::NetworkProbeEndpoints(TestService& service, std::string outsideAddress)
    : state_(std::make_shared<State>()) {
    for (const char* path : kProbePaths)
        state_->answers[path] = Reply::Text("ok", 200, "text/plain");
    state_->answers[kOutsideIpPath] =
        Reply::Json(R"({"Code":0,"Message":"ok","Data":")" + outsideAddress + "\"}");
    std::weak_ptr<State> weak = state_;
    auto route = [weak](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Keyed by the path without its query, and counted before the answer is chosen, so a
        // request scripted to fail still counts.
        ++state->hits[request.path];
        auto answer = state->answers.find(request.path);
        return answer != state->answers.end() ? answer->second : Reply::Status(404);
    };
    for (const char* path : kProbePaths)
        service.On("GET", path, route);
    service.On("POST", kOutsideIpPath, route);
}

void NetworkProbeEndpoints::Answer(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers[path] = std::move(reply);
}

std::size_t NetworkProbeEndpoints::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto found = state_->hits.find(path);
    return found != state_->hits.end() ? found->second : 0;
}

}  // namespace testsupport
