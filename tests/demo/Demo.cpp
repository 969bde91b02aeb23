// The whole client on one machine: the test service as a local backend with a sample user and
// the portal's pages, the client's test build pointed at it in a scratch home, a demo user
// signed in through the login form, and, as they happen, the windows that open and close, the
// pages the browsers load and the requests the backend answers. Ctrl-C ends the client the way
// its own quit does, then the demo.
//
//   halvo_demo <program>                      the demo, until Ctrl-C
//   halvo_demo <program> --until-main-window  ends once the main window has loaded its pages
//   halvo_demo --backend-only                 only the backend, until Ctrl-C
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <json/value.h>

#include "support/ChildProcess.h"
#include "support/LocalBackend.h"
#include "support/ScratchHome.h"
#include "support/SurfaceClient.h"
#include "support/TestCertificates.h"

namespace {

using namespace std::chrono_literals;

constexpr char kDemoMobile[] = "13800138000";
constexpr char kDemoPassword[] = "demo-Pass1";

std::atomic<bool> g_interrupted{false};

void OnInterrupt(int) {
    g_interrupted = true;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Prints what the backend answered since the last call.
class RequestLog {
public:
    explicit RequestLog(testsupport::TestService& service) : service_(service) {}
    void PrintNew() {
        const auto requests = service_.Requests();
        for (; printed_ < requests.size(); ++printed_)
            Say("backend: " + requests[printed_].method + " " + requests[printed_].path);
    }

private:
    testsupport::TestService& service_;
    size_t printed_ = 0;
};

// Prints the windows that opened and closed, and the pages the main window's browsers loaded.
class ClientWatch {
public:
    explicit ClientWatch(testsupport::SurfaceClient& surface) : surface_(surface) {}

    void PrintNew() {
        std::set<std::string> now;
        for (const Json::Value& window : surface_.Windows()) {
            if (!window["shown"].asBool() || window["type"].asString().empty())
                continue;
            const std::string name = window["type"].asString() + " \"" + window["title"].asString() + "\"";
            now.insert(name);
            if (!shown_.count(name))
                Say("window opened: " + name);
        }
        for (const std::string& name : shown_)
            if (!now.count(name))
                Say("window closed: " + name);
        shown_ = now;
        if (surface_.HasWindow("CFrameWnd"))
            PrintPages();
        else
            loaded_.clear();
    }

    // Every browser of the main window is done loading.
    bool PortalLoaded() const { return loaded_.size() == kBrowsers.size(); }

private:
    void PrintPages() {
        for (const char* browser : kBrowsers) {
            Json::Value request;
            request["op"] = "page";
            request["window"] = "CFrameWnd";
            request["control"] = browser;
            Json::Value page = surface_.Call(request);
            if (!page["made"].asBool() || page["loading"].asBool() ||
                loaded_[browser] == page["url"].asString())
                continue;
            loaded_[browser] = page["url"].asString();
            Say(std::string("page loaded: ") + browser + " " + page["url"].asString());
        }
    }

    static constexpr std::array<const char*, 5> kBrowsers = {"im", "meeting_ie", "contact_ie", "schedule_ie",
                                                             "file_ie"};
    testsupport::SurfaceClient& surface_;
    std::set<std::string> shown_;
    std::map<std::string, std::string> loaded_;
};

int RunBackendOnly() {
    testsupport::LocalBackend backend;
    RequestLog requests(backend.Service());
    Say("backend: listening on " + backend.Service().BaseUrl() + " (TLS; trust " +
        testsupport::TestCertificates::Get().caFile + ")");
    while (!g_interrupted) {
        requests.PrintNew();
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

bool SignInDemoUser(testsupport::SurfaceClient& surface) {
    Say(std::string("demo: signing in ") + kDemoMobile + " with a password");
    return surface.Ok(surface.Type("CLoginForm", "edit_UserName", kDemoMobile)) &&
           surface.Ok(surface.Type("CLoginForm", "edit_Password", kDemoPassword)) &&
           surface.Ok(surface.Click("CLoginForm", "btn_Login"));
}

int RunDemo(const std::string& program, bool untilMainWindow) {
    testsupport::ScratchHome home("halvo-demo-");
    testsupport::LocalBackend backend;
    testsupport::LocalBackend::WriteSettings(home.Data() / "OrsenTest", backend.Port());
    RequestLog requests(backend.Service());
    Say("demo: backend listening on " + backend.Service().BaseUrl() + ", the client's home " +
        home.Root().string());

    testsupport::ChildProcess client(program, {}, {}, home.File("client-stderr"));
    testsupport::SurfaceClient surface(home.Root(), client.Pid());
    if (!surface.Connected()) {
        Say("demo: the client's test surface did not open (is " + program + " its test build?)");
        return 1;
    }
    Say("demo: client started, pid " + std::to_string(client.Pid()));
    ClientWatch watch(surface);
    bool signedIn = false;
    bool announced = false;
    while (!g_interrupted && surface.Connected()) {
        requests.PrintNew();
        watch.PrintNew();
        if (!signedIn && surface.HasWindow("CLoginForm")) {
            signedIn = true;
            if (!SignInDemoUser(surface))
                Say("demo: the sign-in could not be typed: " + surface.LastError());
        }
        if (watch.PortalLoaded() && !announced) {
            announced = true;
            Say("demo: the main window is up with its pages; Ctrl-C ends the demo");
            if (untilMainWindow)
                break;
        }
        std::this_thread::sleep_for(100ms);
    }
    Say("demo: ending the client");
    client.Kill(SIGTERM);
    auto status = client.Wait(30s);
    requests.PrintNew();
    const bool clean = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    Say(clean ? "demo: the client exited with 0" : "demo: the client did not end cleanly");
    return clean && (announced || !untilMainWindow) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--backend-only")
        return RunBackendOnly();
    if (first.empty() || first[0] == '-') {
        std::fprintf(stderr, "usage: %s <program> [--until-main-window] | --backend-only\n", argv[0]);
        return 2;
    }
    return RunDemo(first, argc > 2 && std::string(argv[2]) == "--until-main-window");
}
