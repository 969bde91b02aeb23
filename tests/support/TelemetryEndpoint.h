#pragma once
// The telemetry service as a module of the test service: the upload-switch query
// (GET /sondar/sdk/getSdkIp) and the report posts (POST /sondar-controller/sdk/<kind>).
// Thread-safe. The routes keep only a weak reference to the endpoint's state: once the
// endpoint is gone they answer 503. Stopping the service releases held replies.
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::TelemetryEndpoint telemetry(service);
//   telemetry.SetSwitchAnswer(R"({"upload":0})");
//   telemetry.HoldReports();                 // every report reply waits for ReleaseReport(i)
//   ... library posts ...
//   ASSERT_TRUE(telemetry.WaitForReports(4));
//   telemetry.ReleaseReport(0);

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

class TelemetryEndpoint {
public:
    static constexpr const char* kSwitchPath = "/sondar/sdk/getSdkIp";
    static constexpr const char* kReportBase = "/sondar-controller/sdk/";

    explicit TelemetryEndpoint(TestService& service);

    // The switch query's reply body (status 200); the default is {"upload":1}.
    void SetSwitchAnswer(std::string body, int status = 200);

    // From now on, the reply to the n-th report (counted from 0 in arrival order) waits
    // until ReleaseReport(n) or ReleaseAllReports(). Releasing before arrival is remembered.
    void HoldReports();
    void ReleaseReport(std::size_t index);
    void ReleaseAllReports();

    std::vector<RecordedRequest> SwitchQueries() const;
    // Report posts in arrival order; `kind` ("ping", "shortProcessReport", ...) filters.
    std::vector<RecordedRequest> Reports(const std::string& kind = std::string()) const;
    bool WaitForSwitchQueries(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool WaitForReports(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    struct State;
    TestService& service_;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
