#pragma once
// The service's web pages as a module of the test service: HTML pages a test puts at a path
// (their inline scripts are what the browser runs), redirects, and recorder pages whose
// named functions write every call to the console as one JSON line,
// {"call":"<name>","args":[...]}, which a test reads back with ParseCall. Thread-safe; the
// routes keep only a weak reference to the endpoint's state (once it is gone they answer 503).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::PagesEndpoint pages(service);
//   pages.AddRecorder("/meeting.html", {"UserNameChanged", "closeMeetingControl"});
//   ... browser loads pages.Url("/meeting.html"), native code runs UserNameChanged(7, 'O\'Brien') ...
//   Json::Value args;
//   ASSERT_TRUE(PagesEndpoint::ParseCall(consoleLine, "UserNameChanged", args));

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/TestService.h"

namespace testsupport {

class PagesEndpoint {
public:
    explicit PagesEndpoint(TestService& service);

    // Serves `html` as text/html (UTF-8) at `path`, with `status`.
    void Add(const std::string& path, std::string html, int status = 200);
    // Answers `path` with a redirect to `location` (absolute, or relative to the path).
    void Redirect(const std::string& path, const std::string& location, int status = 302);
    // A page whose global functions `functions` record each call; `body` is added to it
    // (more markup or scripts).
    void AddRecorder(const std::string& path, const std::vector<std::string>& functions,
                     const std::string& body = std::string());

    // The whole URL of a path of this service.
    std::string Url(const std::string& path) const;
    std::wstring WideUrl(const std::string& path) const;

    // How many times `path` was asked for; waits until at least `count` came.
    std::size_t Hits(const std::string& path) const;
    bool WaitForHits(const std::string& path, std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // The script that defines the recording functions (for pages a test writes itself).
    static std::string RecorderScript(const std::vector<std::string>& functions);
    // True when `line` is a recorded call of `function`; its arguments in `arguments`.
    static bool ParseCall(const std::wstring& line, const std::string& function, Json::Value& arguments);

private:
    struct State;
    void Serve(const std::string& path, Reply reply);

    TestService& service_;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
