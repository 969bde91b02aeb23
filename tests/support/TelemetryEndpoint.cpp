/*
 * Registers two routes on the test service; their handlers append each request to one shared,
 * mutex-guarded State and wake the threads waiting on it. The service's connection threads write
 * that state, while a test reads copies of the recordings, waits for a count or changes the next
 * answers. A held report leaves its handler with a gate attached to the reply. The service then
 * waits on that gate after the handler has returned, so State's mutex is free meanwhile.
 */
#include "support/TelemetryEndpoint.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace testsupport {

struct TelemetryEndpoint::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::string switchBody = R"({"upload":1})";
    int switchStatus = 200;
    bool holding = false;
    // Counts only reports that arrive while holding is set: after two earlier reports and then
    // HoldReports(), the third report takes gate 0.
    std::size_t heldArrivals = 0;
    std::map<std::size_t, std::shared_ptr<Gate>> gates;  // by arrival index among held replies
    std::vector<RecordedRequest> switchQueries;
    std::vector<RecordedRequest> reports;

    // The caller must hold mutex. Whichever side asks first creates the gate, so ReleaseReport(2)
    // before that report arrives leaves an open gate 2 for it to find.
    std::shared_ptr<Gate> GateFor(std::size_t index) {
        std::shared_ptr<Gate>& gate = gates[index];
        if (!gate)
            gate = std::make_shared<Gate>();
        return gate;
    }
};

TelemetryEndpoint::TelemetryEndpoint(TestService& service)
    : service_(service), state_(std::make_shared<State>()) {
    // The service keeps the handlers in its routes, so capturing the shared pointer would keep the
    // state alive after the endpoint is gone.
    std::weak_ptr<State> weak = state_;
    service_.On("GET", kSwitchPath, [weak](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->switchQueries.push_back(request);
        state->changed.notify_all();
        return Reply::Json(state->switchBody, state->switchStatus);
    });
    service_.On("POST", std::string(kReportBase) + "*", [weak](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->reports.push_back(request);
        state->changed.notify_all();
        Reply reply = Reply::Json(R"({"code":0})");
        // Only attaches the gate. Waiting here would keep the mutex locked and block
        // ReleaseReport, which needs it to find the gate.
        if (state->holding)
            reply.hold = state->GateFor(state->heldArrivals++);
        return reply;
    });
}

void TelemetryEndpoint::SetSwitchAnswer(std::string body, int status) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->switchBody = std::move(body);
    state_->switchStatus = status;
}

void TelemetryEndpoint::HoldReports() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->holding = true;
}

void TelemetryEndpoint::ReleaseReport(std::size_t index) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        gate = state_->GateFor(index);
    }
    gate->Release();
}

void TelemetryEndpoint::ReleaseAllReports() {
    std::vector<std::shared_ptr<Gate>> gates;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Cleared under the same lock that copies the gates, so a report either has its gate in
        // the copy or arrives later and gets none.
        state_->holding = false;
        for (auto& [index, gate] : state_->gates)
            gates.push_back(gate);
    }
    for (const std::shared_ptr<Gate>& gate : gates)
        gate->Release();
}

std::vector<RecordedRequest> TelemetryEndpoint::SwitchQueries() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->switchQueries;
}

std::vector<RecordedRequest> TelemetryEndpoint::Reports(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (kind.empty())
        return state_->reports;
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& report : state_->reports) {
        // Compares the whole path, so "ping" does not match a longer kind that begins with it.
        if (report.path == kReportBase + kind)
            matching.push_back(report);
    }
    return matching;
}

bool TelemetryEndpoint::WaitForSwitchQueries(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // Counts all queries since construction, so it returns at once when enough are already
    // recorded, and false if the timeout passes first.
    return state_->changed.wait_for(lock, timeout, [&] { return state_->switchQueries.size() >= count; });
}

bool TelemetryEndpoint::WaitForReports(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->reports.size() >= count; });
}

}  // namespace testsupport
