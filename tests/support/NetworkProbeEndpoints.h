#pragma once
// What the network tool measures, as a module of the test service: the five probe paths
// (/checkhealth, /app/h5-api/delay, "/", /v33/config/getConfig, /access/rest/v200/token)
// answer a small body at once, and the backend's POST /v22/tools/getInternetIP answers
// {"Code":0,"Data":<address>}. A test scripts another answer per path; every probe is
// counted per path. Thread-safe; the routes keep only a weak reference to the endpoint's
// state (503 once the endpoint is gone).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::NetworkProbeEndpoints probes(service);
//   probes.Answer("/app/h5-api/delay", Reply::Status(502));
//   EXPECT_EQ(probes.Hits("/checkhealth"), 5u);

#include <cstddef>
#include <memory>
#include <string>

#include "support/TestService.h"

namespace testsupport {

class NetworkProbeEndpoints {
public:
    static constexpr const char* kOutsideIpPath = "/v22/tools/getInternetIP";

    explicit NetworkProbeEndpoints(TestService& service, std::string outsideAddress = "203.0.113.7");

    // The answer of one path from now on (a probe path or the outside address's).
    void Answer(const std::string& path, Reply reply);
    std::size_t Hits(const std::string& path) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
