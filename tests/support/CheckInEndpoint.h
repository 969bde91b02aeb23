#pragma once
// The backend's meeting check-in (POST /v22/signIn/signIn) as a module of the test service:
// it answers {"Code":0,"Message":"ok"} until a test scripts another answer, and keeps every
// check-in that arrived with its token and its JSON body. Thread-safe; the route keeps only
// a weak reference to the endpoint's state (503 once the endpoint is gone).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::CheckInEndpoint checkIn(service);
//   checkIn.Answer(Reply::Json(R"({"Code":1,"Message":"closed"})"));
//   ... the participant checks in ...
//   EXPECT_EQ(checkIn.CheckIns().at(0).body["OrderNum"].asInt(), 3);

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

struct CheckIn {
    RecordedRequest request;
    std::string token;  // the "v-token" header
    Json::Value body;   // null when the body is no JSON
};

class CheckInEndpoint {
public:
    static constexpr const char* kPath = "/v22/signIn/signIn";

    explicit CheckInEndpoint(TestService& service);

    void Answer(Reply reply);
    std::vector<CheckIn> CheckIns() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
