#pragma once
// The test service set up as the whole backend of a running program: the sign-in and session
// endpoints for a sample user, the portal's five pages, and a quiet success for every other
// request. The end-to-end scenarios and the demo run the program against it. Thread-safe as the
// modules are; the destructor stops the service.
//
//   testsupport::LocalBackend backend;
//   backend.WriteSettings(home.Data() / "OrsenTest");   // every host of the program is the service
//   ... the program signs in with any number and password ...

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "support/LoginEndpoints.h"
#include "support/PagesEndpoint.h"
#include "support/SessionEndpoints.h"
#include "support/TestService.h"

namespace testsupport {

class LocalBackend {
public:
    // `port` 0: an ephemeral one; another: that port (a backend that comes back where it was).
    explicit LocalBackend(std::uint16_t port = 0);

    TestService& Service() { return service_; }
    LoginEndpoints& Login() { return login_; }
    SessionEndpoints& Session() { return session_; }
    PagesEndpoint& Pages() { return pages_; }
    std::uint16_t Port() const { return service_.Port(); }

    // The pages the main window's browsers load from the web host.
    static const std::vector<std::string>& PortalPages();
    // The user every sign-in signs in, its token included.
    static Json::Value SampleUser();

    // A settings.ini in `folder` that points every host at 127.0.0.1:`port` and trusts the test CA.
    static void WriteSettings(const std::filesystem::path& folder, std::uint16_t port);
    void WriteSettings(const std::filesystem::path& folder) const { WriteSettings(folder, Port()); }

private:
    TestService service_;
    bool catchAll_;  // registered before the modules, whose routes so take precedence
    LoginEndpoints login_;
    SessionEndpoints session_;
    PagesEndpoint pages_;
};

}  // namespace testsupport
