#pragma once
// The backend's version check (POST /v22/config/newVersionCheck) and the installer download
// (GET /packages/<name>) as a module of the test service. Until a test offers a package the
// check answers {"Code":600} (up to date). An offered package is described in the check's
// "Data" (its name, address, size, upper-case MD5, version, release notes, forced flag) and
// served at its address, whole or cut off, at once or held until the test releases it.
// Every check that arrived is kept with its JSON body, and every download counted.
// Thread-safe; the routes keep only a weak reference to the state (503 once it is gone).
//
//   testsupport::UpdateEndpoints updates(service);
//   updates.Offer({"OrsenTestSetup.exe", std::string(10000, 'x')});
//   ... the client checks, downloads and installs ...
//   EXPECT_EQ(updates.Downloads(), 1u);

#include <json/value.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

struct UpdatePackage {
    std::string name;   // "Name" of the check's reply, as the backend sends it
    std::string bytes;  // the package served
    bool forced = false;
    std::string md5;  // "MD5" of the reply; "" for the bytes' own, in upper-case hex
    Cut cut = Cut::None;
    std::shared_ptr<Gate> hold;                                  // the download waits for it
    std::vector<std::string> notes = {"Faster start", "Fixes"};  // "Descriptions", "BugFixs"
};

class UpdateEndpoints {
public:
    static constexpr const char* kCheckPath = "/v22/config/newVersionCheck";
    static constexpr const char* kPackagePrefix = "/packages/";

    explicit UpdateEndpoints(TestService& service);

    void Offer(UpdatePackage package);
    void AnswerUpToDate();
    void AnswerCheck(Reply reply);  // any other answer of the check

    std::vector<Json::Value> Checks() const;
    size_t Downloads() const;

    static std::string UpperMd5(const std::string& bytes);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
