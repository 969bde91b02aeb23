/*
 * Puts one POST route on the test service whose handler parses each request, stores it and returns
 * the reply in force. The handler and the test's own calls meet in one shared state, where a
 * single mutex guards both reply and list.
 */
#include "support/CheckInEndpoint.h"

#include <json/reader.h>

#include <mutex>
#include <sstream>

namespace testsupport {

struct CheckInEndpoint::State {
    mutable std::mutex mutex;
    Reply answer = Reply::Json(R"({"Code":0,"Message":"ok"})");
    std::vector<CheckIn> checkIns;
};

CheckInEndpoint::CheckInEndpoint(TestService& service) : state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    // Takes the state for one request only, so a route that outlives the endpoint keeps nothing
    // alive.
    service.On("POST", kPath, [weak](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        CheckIn checkIn{request, request.Header("v-token"), Json::Value()};
        Json::CharReaderBuilder builder;
        std::istringstream body(request.body);
        std::string errors;
        // A failed parse may leave a partly filled value, so the body goes back to null.
        if (!Json::parseFromStream(builder, body, &checkIn.body, &errors))
            checkIn.body = Json::Value();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->checkIns.push_back(checkIn);
        return state->answer;
    });
}

void CheckInEndpoint::Answer(Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answer = std::move(reply);
}

std::vector<CheckIn> CheckInEndpoint::CheckIns() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->checkIns;
}

}  // namespace testsupport
