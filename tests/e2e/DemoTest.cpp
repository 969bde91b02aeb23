// The demo as a newcomer runs it: the backend, the client, the demo user's sign-in, the main
// window with its pages, each printed as it happens, and the client's clean end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "support/ChildProcess.h"
#include "support/ScratchHome.h"

namespace {

using namespace std::chrono_literals;

TEST(DemoTest, TheDemoRunsTheClientToItsMainWindowAndPrintsWhatHappens) {
    testsupport::ScratchHome home;
    testsupport::ChildProcess demo(DEMO_PROGRAM, {DRIVEN_PROGRAM, "--until-main-window"}, {},
                                   home.File("demo-stderr"));
    for (const char* line : {"demo: backend listening on https://127.0.0.1:", "window opened: CLoginForm",
                             "demo: signing in", "backend: POST /v22/auth/loginByPwd",
                             "window opened: CFrameWnd", "page loaded: meeting_ie https://127.0.0.1:",
                             "demo: the main window is up", "demo: the client exited with 0"})
        ASSERT_TRUE(demo.WaitForLine(line, 60s)) << line << " did not come; the demo said:\n"
                                                 << testing::PrintToString(demo.Lines());
    auto status = demo.Wait(30s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
