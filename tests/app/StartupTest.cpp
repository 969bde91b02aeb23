// The program's entry run in-process, on a thread of its own that plays the main thread:
// the windows it opens are closed by the window-library test driver with the codes a test
// needs, and what the stand-ins recorded tells what the entry did.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/LaunchLink.h"
#include "app/WinMain.h"
#include "cef/testing/CefTesting.h"
#include "core/CloseCodes.h"
#include "core/DefaultConfig.h"
#include "core/GlobalData.h"
#include "core/Settings.h"
#include "db/dbhelper.h"
#include "duilib/WindowWnd.h"
#include "duilib/testing/UiDriver.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "ui/login/LoginForm.h"
#include "ui/main/FrameWnd.h"
#include "win32/CommandLine.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "win32/testing/MessageBoxes.h"
#include "win32/testing/ProcessRecords.h"
#include "win32/testing/SystemFacts.h"

namespace {

// Every thread of this program blocks SIGTERM from the start, so the one the termination
// test sends can only reach the entry's own watcher.
const bool kTerminationBlocked = [] {
    // A new thread inherits the signal mask of the thread that creates it. Blocking here, while
    // the program's constants are initialised and before main runs, therefore covers the threads
    // the tests start later.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    return pthread_sigmask(SIG_BLOCK, &term, nullptr) == 0;
}();

// A record that parses as a user. The tests compare the session's user name with its "Ann".
constexpr char kStoredUser[] = R"({"UserId":"u-1","UserName":"Ann","Email":"ann@example.test"})";

using DuiLib::testing::UiDriver;
using DuiLib::testing::UiWindow;

// One window the entry opened: "login <reason> <mode>" or "main <join view requested>".
std::string Describe(UiWindow& window) {
    // The window object is read back through its base class, and the casts below find out which
    // window it is. A null pointer passes through both casts and ends as "unknown".
    auto* object = reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(window.Handle(), GWLP_USERDATA));
    // A first login window without a link reads "login -1 3". After a main window the reason is
    // that window's close code, as in "login 218 3".
    if (auto* login = dynamic_cast<CLoginForm*>(object))
        return "login " + std::to_string(login->GetReason()) + " " + std::to_string(login->GetStartMode());
    if (auto* frame = dynamic_cast<CFrameWnd*>(object))
        return std::string("main ") + (frame->IsJoinViewRequested() ? "join-view" : "plain");
    return "unknown";
}

// The exit code stays -1 unless the entry returned one, and the windows are listed in the order
// they opened.
struct EntryRun {
    int exitCode = -1;
    std::vector<std::string> windows;
};

// Each test gets a home folder and a service of its own, but the session, the fake engine and the
// platform's records belong to the process and have to be reset around each test.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every service host is the test service, trusted through the test CA.
        std::filesystem::create_directories(home_.Data() / "OrsenTest");
        // The service picks its port at run time, so the settings file has to be written anew for
        // each test.
        std::string host = "127.0.0.1:" + std::to_string(service_.Port());
        std::ofstream(home_.Data() / "OrsenTest" / "settings.ini")
            << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
            << "\nLogServiceHost = " << host
            << "\n[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
        // The empty Data matters too: getConfig finds no EnableReportIp in it, so no address
        // report is sent unless a test registers another reply.
        service_.On("POST", "*", testsupport::Reply::Json(R"({"Code":0,"Data":{}})"));
        // HALVO_BINARY_DIR must be set in the environment, because a string cannot be built from a
        // null pointer. The path is widened character by character, which suits plain ASCII paths.
        std::string program = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
        win32::testing::SetModulePath(std::wstring(program.begin(), program.end()));
        // Has to follow the writing of settings.ini, or the entry would run with the hosts of an
        // earlier test.
        settings::Reload();
        HLVSDK::testing::Reset();
        win32::testing::ClearProcessRecords();
        win32::testing::ResetMessageBoxes();
        // The update and restart test then finds its programs in the records instead of running
        // them.
        win32::testing::SetShellStartsPrograms(false);
    }

    // Puts back process-wide state, so that a link or a subtitle style from one test does not show
    // up in the next.
    void TearDown() override {
        win32::testing::SetShellStartsPrograms(true);
        win32::testing::ResetSystemFacts();
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
        gdata::GlobalData::getInstance().setSubtitleStyle(SubtitleStyle());
    }

    // Runs the entry with `arguments`; each window that opens is shown to `whileOpen` and
    // then closed with the next of `closeCodes` (a window beyond them stays open, which a
    // test must avoid).
    EntryRun Run(std::vector<std::string> arguments, std::vector<int> closeCodes,
                 std::function<void(UiWindow&)> whileOpen = nullptr) {
        EntryRun run;
        // The thread is joined before Run returns, so it may hold references to the locals, and
        // the result can be read afterwards without a lock.
        std::thread entry([&] {
            // The driver is made on the entry's own thread, where the windows open.
            UiDriver driver;
            size_t next = 0;
            // Held in a named std::function so that it can register itself again for the next
            // window.
            std::function<void(UiWindow&)> close = [&](UiWindow& window) {
                run.windows.push_back(Describe(window));
                if (whileOpen)
                    whileOpen(window);
                // With an empty list of codes the first window makes at() throw inside the window
                // loop, after the window has been recorded. Tests that expect no window pass {}
                // for this reason.
                int code = closeCodes.at(next++);
                // Registered before the close is posted, since the next window can follow at once.
                // With two codes the first window registers again (1 < 2) and the second does not
                // (2 < 2 is false).
                if (next < closeCodes.size())
                    driver.WhenModal(L"HLVForm", close);
                // Posted and not sent, so this callback has returned before the window closes.
                PostMessageW(window.Handle(), WM_CLOSE, static_cast<WPARAM>(code), 0);
            };
            driver.WhenModal(L"HLVForm", close);
            std::vector<const char*> argv;
            for (const auto& argument : arguments)
                argv.push_back(argument.c_str());
            // Has to come before the call below, whose GetCommandLineW argument reads the command
            // line set here. The pointers stay valid because the strings live until the thread is
            // joined.
            win32::SetProcessArguments(static_cast<int>(argv.size()), argv.data());
            run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
        });
        entry.join();
        return run;
    }

    // Joins the log files in directory order, which is not fixed, so positions can be compared
    // only between lines of the same file. A missing log folder throws.
    std::string LogText() const {
        std::string text;
        for (const auto& file : std::filesystem::directory_iterator(home_.Data() / "OrsenTest" / "logs")) {
            text += testsupport::ReadFileBytes(file.path());
        }
        return text;
    }

    // The paths of the requests the service received, each with how often it came.
    std::multiset<std::string> RequestPaths() const {
        // A multiset keeps repeated paths, so a test can tell one request from two.
        std::multiset<std::string> paths;
        for (const auto& request : service_.Requests())
            paths.insert(request.path);
        return paths;
    }

    // Forgets what an earlier start of the test left (stores, first-run defaults, logs,
    // requests); the settings stay.
    void ScratchStart() {
        for (const auto& entry : std::filesystem::directory_iterator(home_.Data() / "OrsenTest"))
            if (entry.path().filename() != "settings.ini")
                std::filesystem::remove_all(entry.path());
        // The service lives as long as the test, so without this a case would also count the
        // requests of the case before it.
        service_.ClearRequests();
    }

    // Closes the store before the entry opens it. A failed ASSERT leaves only this helper; the
    // calling test is marked as failed but runs on.
    static void StoreLocalUser(const std::string& userJson) {
        dbhelper store;
        ASSERT_TRUE(store.initDB());
        ASSERT_TRUE(store.saveLocalUser(userJson));
        store.CloseDB();
    }

    // Index of the first platform call that begins with `prefix`, or -1.
    static int CallIndex(const std::vector<std::string>& calls, const std::string& prefix) {
        // Matches from the first character only, so "ReleaseNamedMutex" finds "ReleaseNamedMutex
        // HalvoDesk". The -1 for a missing call is smaller than every index, so order checks need
        // a separate test that the call was made.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }

    // Declared before the service, so the folder is created first and removed last.
    testsupport::ScratchHome home_;
    testsupport::TestService service_{testsupport::TestService::Https};
};

TEST(LaunchLinkTest, OnlyASingleUrlArgumentIsALink) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* link;
    };
    // The link must be the only argument and must start with --url=. Quotes keep a link with a
    // space together as one argument and are not part of the result.
    const Case cases[] = {
        {L"OrsenTest", L""},
        {L"OrsenTest --url=orsen://join?num=1", L"--url=orsen://join?num=1"},
        {L"OrsenTest --url=orsen://join?num=1 extra", L""},
        {L"OrsenTest orsen://join?num=1", L""},
        {L"OrsenTest \"--url=orsen://join?name=a b\"", L"--url=orsen://join?name=a b"},
    };
    // A narrow stream does not print wide text, so a failure names its case by the length of the
    // command line, 9 for the bare program name.
    for (const auto& c : cases)
        EXPECT_EQ(LaunchLinkFromCommandLine(c.commandLine), c.link) << std::wstring(c.commandLine).size();
}

// Closing the window without a choice must end the program and not bring up another login window.
// The reason -1 stands for no earlier main window, and mode 3 for no link.
TEST_F(StartupTest, ALoginWindowClosedWithoutACodeQuits) {
    EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_NONE});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 3"}));
    EXPECT_TRUE(win32::testing::ShellCalls().empty());

    // The configuration was asked for (the shut-down waited for the request).
    EXPECT_EQ(RequestPaths().count("/v22/config/getConfig"), 1u);

    std::string log = LogText();
    EXPECT_NE(log.find("AppStart app version 3.13.2,os info "), std::string::npos);
    EXPECT_NE(log.find("LoginForm close code=0"), std::string::npos);
    // Both log lines are checked for presence first: a missing "App Close" would give npos, which
    // is greater than any position and would pass the last comparison.
    EXPECT_NE(log.rfind("App Close"), std::string::npos);
    EXPECT_GT(log.rfind("App Close"), log.find("AppStart"));
}

// From a login window CLOSE_CODE_RELOGIN leads to the plain main window and
// CLOSE_CODE_SIGNED_IN_VERIFIED to the one with the join view. From a main window the code becomes
// the next login window's reason, 218 and then 223.
TEST_F(StartupTest, SignInOpensTheMainWindowAndLogOutReturnsToLogin) {
    EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_RELOGIN, CLOSE_CODE_RELOGIN, CLOSE_CODE_SIGNED_IN_VERIFIED,
                                       CLOSE_CODE_PASSWORD_CHANGED, CLOSE_CODE_QUIT});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 3", "main plain", "login 218 3",
                                                     "main join-view", "login 223 3"}));
    EXPECT_EQ(gdata::GlobalData::getInstance().getLoginInfo(), nullptr);
}

// The stored user counts for the start only. A second main window here would mean that logging out
// signs the same user straight back in.
TEST_F(StartupTest, AStoredLocalUserSkipsTheFirstLoginWindowOnly) {
    StoreLocalUser(kStoredUser);
    EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_RELOGIN, CLOSE_CODE_QUIT});
    EXPECT_EQ(run.windows, (std::vector<std::string>{"main plain", "login 218 3"}));
}

// The link's mode reaches the first window only: the login window after a main window gets
// mode 3. A link for another host is no link.
TEST_F(StartupTest, ALaunchLinkSetsTheModeOfTheFirstLoginWindowOnly) {
    struct Case {
        const char* link;
        const char* firstWindow;
        int64_t meetingNumber;  // in the session while the main window runs; -1 none
    };
    // A number with a password gives mode 0 and a link with vak gives mode 1. The foreign host
    // leaves mode 3 and no meeting number.
    const Case cases[] = {
        {"--url=orsen://halvo.example/join?num=98765432109&pwd=s3cret", "login -1 0", 98765432109},
        {"--url=orsen://halvo.example/join?vak=K3y&num=42", "login -1 1", 42},
        {"--url=orsen://elsewhere.example/join?num=98765432109", "login -1 3", -1},
    };
    for (const Case& c : cases) {
        // Starts at 0, which no case expects, so a main window that never opened fails the
        // comparison even where -1 is expected.
        int64_t seen = 0;
        EntryRun run = Run({"OrsenTest", c.link}, {CLOSE_CODE_RELOGIN, CLOSE_CODE_RELOGIN, CLOSE_CODE_QUIT},
                           [&](UiWindow& window) {
                               if (Describe(window) == "main plain")
                                   seen = gdata::GlobalData::getInstance().getAutoJoinParam().MeetingNo;
                           });
        EXPECT_EQ(run.exitCode, 0) << c.link;
        EXPECT_EQ(run.windows, (std::vector<std::string>{c.firstWindow, "main plain", "login 218 3"}))
            << c.link;
        EXPECT_EQ(seen, c.meetingNumber) << c.link;
        // The main window's pass forgot the link.
        EXPECT_EQ(gdata::GlobalData::getInstance().getAutoJoinParam().MeetingNo, -1) << c.link;
    }
    // The logs of all three runs are still in the home folder, so this one search shows that the
    // link's password was not logged in any of them.
    EXPECT_EQ(LogText().find("s3cret"), std::string::npos);
}

// No login window comes first to take the link, so the main window must still find the meeting
// number. The later login window then gets mode 3, where this link would have given a first one
// mode 0.
TEST_F(StartupTest, WithAStoredUserTheLinkWaitsForTheMainWindowAndTheLoginAfterItHasNone) {
    StoreLocalUser(kStoredUser);
    int64_t seen = 0;
    EntryRun run = Run({"OrsenTest", "--url=orsen://halvo.example/join?num=98765432109"},
                       {CLOSE_CODE_RELOGIN, CLOSE_CODE_QUIT}, [&](UiWindow& window) {
                           if (Describe(window) == "main plain")
                               seen = gdata::GlobalData::getInstance().getAutoJoinParam().MeetingNo;
                       });
    EXPECT_EQ(run.windows, (std::vector<std::string>{"main plain", "login 218 3"}));
    EXPECT_EQ(seen, 98765432109);
}

// Signing in from the store sends nothing, takes the stored record as the session's user,
// and either writes the subtitle switch's first-run default or loads the stored subtitle
// settings.
TEST_F(StartupTest, SigningInFromTheStoreTakesTheUserAndTheSubtitleSettingsWithoutARequest) {
    struct Case {
        bool switchWritten;  // "EnableSubtitleInfo" in DefaultConfig.ini before the start
        int fontSize;        // of the session's subtitle style while the main window runs
    };
    const SubtitleStyle defaults;
    // The store holds font size 31 in both cases. On a first run the default stays in force, and
    // with the switch already written the stored 31 is loaded. The test needs a default other than
    // 31 to tell them apart.
    const Case cases[] = {{false, defaults.fontSize}, {true, 31}};
    for (const Case& c : cases) {
        ScratchStart();
        StoreLocalUser(kStoredUser);
        {
            // The inner block closes the store before the entry opens its own.
            dbhelper store;
            ASSERT_TRUE(store.initDB());
            ASSERT_TRUE(store.SaveSubtitleConfig(R"({"fontSize":31,"isOpenSubtitles":true})"));
            store.CloseDB();
        }
        // Writes "false", the opposite of the first-run default, so the check after the run shows
        // whether the entry overwrote it.
        if (c.switchWritten)
            WriteDefaultConfig("EnableSubtitleInfo", "false");
        std::wstring user;
        int fontSize = -1;
        // The values are copied while the main window is open, because the shut-down may change
        // the session before Run returns.
        EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_QUIT}, [&](UiWindow&) {
            auto info = gdata::GlobalData::getInstance().getLoginInfo();
            user = info ? info->UserName : L"(none)";
            fontSize = gdata::GlobalData::getInstance().getSubtitleStyle().fontSize;
        });
        EXPECT_EQ(run.windows, (std::vector<std::string>{"main plain"})) << c.switchWritten;
        EXPECT_EQ(user, L"Ann");
        EXPECT_EQ(fontSize, c.fontSize) << c.switchWritten;
        EXPECT_EQ(ReadDefaultConfig("EnableSubtitleInfo"), c.switchWritten ? "false" : "true");
        // Only the start-up's own requests: no sign-in went to the backend before the main
        // window, which then signs in again by token (and refreshes a contact token that has
        // no expiry) and loads its portal's pages.
        for (const std::string& path : RequestPaths())
            EXPECT_TRUE(path == "/v22/config/getConfig" || path == "/CollectLog/UploadFile" ||
                        path == "/CollectLog/UserOpLog" || path == "/v22/auth/loginByVToken" ||
                        path == "/v22/auth/refreshCToken" || path.rfind("/win/", 0) == 0)
                << path;
        // The session outlives the run, so the loaded style would otherwise be taken for the next
        // start's default.
        gdata::GlobalData::getInstance().setSubtitleStyle(SubtitleStyle());
    }
}

TEST_F(StartupTest, AStoredUserThatDoesNotParseOpensTheLoginWindow) {
    // A cut-off object, valid JSON that is not an object, and text that is not JSON at all: each
    // must count as no stored user.
    const char* const stored[] = {R"({"UserId":"u-1","UserName")", "[1,2]", "plain text"};
    for (const char* text : stored) {
        ScratchStart();
        StoreLocalUser(text);
        EntryRun run = Run({"OrsenTest", "--url=orsen://halvo.example/join?num=7"}, {CLOSE_CODE_QUIT});
        EXPECT_EQ(run.exitCode, 0) << text;
        // Mode 0 shows that the failed sign-in from the store did not use up the link, which still
        // reaches the login window.
        EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 0"})) << text;
        EXPECT_EQ(gdata::GlobalData::getInstance().getLoginInfo(), nullptr) << text;
    }
}

// The start-up records its data point (kept in the store while the service refuses the
// upload of data points).
TEST_F(StartupTest, TheStartIsRecordedAsADataPoint) {
    // Registered after the general reply and so wins over it. The refusal keeps the data point in
    // the store, where the test can read it.
    service_.On("POST", "/CollectLog/UserOpLog", testsupport::Reply::Json(R"({"Code":1})"));
    // The times are whole seconds, so the limits before and after the run are both inclusive.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_QUIT});
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_EQ(run.exitCode, 0);

    dbhelper store;
    ASSERT_TRUE(store.initDB());
    std::vector<Json::Value> startups;
    // The store returns batches that each hold several points, and the member names must be
    // spelled exactly as they are recorded.
    for (const Json::Value& batch : store.getDataPoints())
        for (const Json::Value& point : batch)
            if (point["EnevtType"].asString() == "Startup")
                startups.push_back(point);
    store.CloseDB();
    // An ASSERT, because the lines below index the first element. The empty user id fits a start
    // at which nobody has signed in yet.
    ASSERT_EQ(startups.size(), 1u);
    EXPECT_EQ(startups[0]["Page"].asString(), "Main");
    EXPECT_EQ(startups[0]["Control"].asString(), "Null");
    EXPECT_EQ(startups[0]["UserId"].asString(), "");
    EXPECT_EQ(startups[0]["StaySeconds"].asInt64(), 0);
    EXPECT_GE(startups[0]["EnevtTime"].asInt64(), before);
    EXPECT_LE(startups[0]["EnevtTime"].asInt64(), after);
}

// An exception out of the window loop is logged and ends in the normal shut-down; the
// window it left is gone.
TEST_F(StartupTest, AnExceptionOutOfTheWindowLoopIsLoggedAndShutsDown) {
    EntryRun run;
    std::thread entry([&] {
        UiDriver driver;
        // Throws while the window is open and never posts a close, so only the exception can end
        // the loop. Run always posts a close, which is why this test starts its own thread.
        driver.WhenModal(L"HLVForm", [](UiWindow&) { throw std::runtime_error("window failed"); });
        const char* argv[] = {"OrsenTest"};
        win32::SetProcessArguments(1, argv);
        run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
        // Checked on the entry's thread while the driver still exists. The window must be gone
        // although nobody closed it.
        EXPECT_TRUE(driver.FindAll(L"HLVForm").empty());
    });
    entry.join();

    EXPECT_EQ(run.exitCode, 0);
    std::string log = LogText();
    size_t thrown = log.find("exception quit window failed");
    ASSERT_NE(thrown, std::string::npos) << log;
    // The search starts at the logged exception, so an "App Close" from before it would not count.
    EXPECT_NE(log.find("App Close", thrown), std::string::npos);
    EXPECT_GE(CallIndex(win32::testing::PlatformCalls(), "ReleaseNamedMutex HalvoDesk"), 0);
}

// The first code leads from the login window to the main window, and the case's own code then
// closes that one.
TEST_F(StartupTest, UpdateAndRestartStartTheirProgramAfterTheMutexIsReleased) {
    struct Case {
        int closeCode;
        std::wstring program;
    };
    std::string self = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
    // Puts the path where installNewPackage would leave it, so no download is needed.
    gdata::GlobalData::getInstance().setInstallerPath(L"/tmp/halvo-installer.run");
    const Case cases[] = {{CLOSE_CODE_INSTALL_UPDATE, L"/tmp/halvo-installer.run"},
                          {CLOSE_CODE_RESTART, std::wstring(self.begin(), self.end())}};
    for (const auto& c : cases) {
        // Both cases run within one test, and without this the second would find the first one's
        // shell call as well.
        win32::testing::ClearProcessRecords();
        EntryRun run = Run({"OrsenTest"}, {CLOSE_CODE_RELOGIN, c.closeCode});
        EXPECT_EQ(run.exitCode, 0);
        auto shell = win32::testing::ShellCalls();
        ASSERT_EQ(shell.size(), 1u) << c.closeCode;
        EXPECT_EQ(shell[0].operation, L"open");
        EXPECT_EQ(shell[0].file, c.program);
        auto calls = win32::testing::PlatformCalls();
        // A program started while the mutex is still held could take the ending run for a live
        // instance. The start needs no presence check of its own, since it must be greater than an
        // index already known to be at least 0.
        int released = CallIndex(calls, "ReleaseNamedMutex HalvoDesk");
        int started = CallIndex(calls, "ShellExecute ");
        ASSERT_GE(released, 0);
        EXPECT_GT(started, released) << c.closeCode;
    }
    gdata::GlobalData::getInstance().setInstallerPath(L"");
}

TEST_F(StartupTest, ShutDownReleasesInItsFixedOrder) {
    Run({"OrsenTest"}, {CLOSE_CODE_RELOGIN, CLOSE_CODE_QUIT});
    auto calls = win32::testing::PlatformCalls();
    std::vector<int> order = {CallIndex(calls, "engine InitSDK"), CallIndex(calls, "engine CleanUPSDK"),
                              CallIndex(calls, "CoUninitialize"),
                              CallIndex(calls, "ReleaseNamedMutex HalvoDesk")};
    // Presence is checked on its own because a missing first call, with index -1, would pass the
    // order check below.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_GE(order[i], 0) << i;
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1], order[i]) << i;

    // The engine's own record: the network helper lives from just after the engine's start
    // to just before its clean-up.
    std::vector<std::string> engine;
    // The engine keeps its own list of calls, separate from the platform's, so the positions of
    // the two lists cannot be compared with each other.
    for (const auto& call : HLVSDK::testing::Calls())
        engine.push_back(call.operation);
    std::vector<int> lifetime = {
        CallIndex(engine, "InitSDK"), CallIndex(engine, "CreateNetworkConnectionHelper"),
        CallIndex(engine, "DestroyNetworkConnectionHelper"), CallIndex(engine, "CleanUPSDK")};
    for (size_t i = 0; i < lifetime.size(); ++i)
        EXPECT_GE(lifetime[i], 0) << i;
    for (size_t i = 1; i < lifetime.size(); ++i)
        EXPECT_LT(lifetime[i - 1], lifetime[i]) << i;
}

// Two rounds of login and main window go through one run, so a runtime started or stopped per main
// window would show up as a count of 2.
TEST_F(StartupTest, TheBrowserRuntimeStartsOnceBeforeTheFirstMainWindowAndEndsAfterTheLast) {
    // Starts as true and is combined with each main window's answer, so a single main window
    // without the runtime turns it false for good.
    bool runningInMainWindow = true;
    EntryRun run;
    std::thread entry([&] {
        UiDriver driver;
        const std::vector<int> codes = {CLOSE_CODE_RELOGIN, CLOSE_CODE_RELOGIN, CLOSE_CODE_RELOGIN,
                                        CLOSE_CODE_QUIT};
        size_t next = 0;
        std::function<void(UiWindow&)> close = [&](UiWindow& window) {
            run.windows.push_back(Describe(window));
            if (run.windows.back().rfind("main", 0) == 0)
                runningInMainWindow = runningInMainWindow && cef::testing::IsRunning();
            int code = codes.at(next++);
            if (next < codes.size())
                driver.WhenModal(L"HLVForm", close);
            PostMessageW(window.Handle(), WM_CLOSE, static_cast<WPARAM>(code), 0);
        };
        driver.WhenModal(L"HLVForm", close);
        const char* argv[] = {"OrsenTest"};
        win32::SetProcessArguments(1, argv);
        run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
    });
    entry.join();
    EXPECT_EQ(run.windows,
              (std::vector<std::string>{"login -1 3", "main plain", "login 218 3", "main plain"}));
    EXPECT_TRUE(runningInMainWindow);
    EXPECT_FALSE(cef::testing::IsRunning());
    auto calls = win32::testing::PlatformCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cef Initialize"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cef Shutdown"), 1);
    // ExecuteProcess comes first because a browser sub-process must leave before the engine
    // starts. The browser runtime then starts after the engine and ends before it.
    std::vector<int> order = {
        CallIndex(calls, "cef ExecuteProcess"), CallIndex(calls, "engine InitSDK"),
        CallIndex(calls, "cef Initialize"),     CallIndex(calls, "cef Shutdown"),
        CallIndex(calls, "engine CleanUPSDK"),  CallIndex(calls, "ReleaseNamedMutex HalvoDesk")};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1], order[i]) << i;
    std::string log = LogText();
    EXPECT_LT(log.find("cefinitialize"), log.find("MainForm close code="));
}

// Quitting from the login window must not pay for the browser's start, nor shut down something
// that never started.
TEST_F(StartupTest, WithoutAMainWindowTheBrowserRuntimeNeverStarts) {
    Run({"OrsenTest"}, {CLOSE_CODE_QUIT});
    auto calls = win32::testing::PlatformCalls();
    EXPECT_EQ(CallIndex(calls, "cef Initialize"), -1);
    EXPECT_EQ(CallIndex(calls, "cef Shutdown"), -1);
}

// The --type argument marks a process that the browser runtime starts for itself. Such a process
// must hand over to ExecuteProcess as its first call and return without windows, engine or mutex.
TEST_F(StartupTest, AStartAsTheBrowsersSubProcessEndsAtOnce) {
    EntryRun run = Run({"OrsenTest", "--type=renderer"}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.windows.empty());
    auto calls = win32::testing::PlatformCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "cef ExecuteProcess");
    EXPECT_EQ(CallIndex(calls, "ReleaseNamedMutex"), -1) << "no instance check, nothing started";
    EXPECT_EQ(CallIndex(calls, "engine InitSDK"), -1);
}

TEST_F(StartupTest, AnEngineThatCannotStartEndsWithOneNoticeAndCodeOne) {
    // The fixture's SetUp resets the fake engine, so this failure does not reach other tests.
    HLVSDK::testing::SetResult("InitSDK", 1);
    EntryRun run = Run({"OrsenTest"}, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.windows.empty());
    auto boxes = win32::testing::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_OK);
    auto calls = win32::testing::PlatformCalls();
    // The failed start has to give up the mutex as well, just as a normal shut-down does.
    EXPECT_GE(CallIndex(calls, "ReleaseNamedMutex HalvoDesk"), 0);
    EXPECT_NE(LogText().find("SDK Init failed"), std::string::npos);
}

TEST_F(StartupTest, TerminationClosesTheRunningWindowAsQuit) {
    EntryRun run;
    std::thread entry([&] {
        UiDriver driver;
        // Records the window but posts no close, so only the signal can end the run. An entry that
        // ignored it would leave the join below waiting.
        driver.WhenModal(L"HLVForm", [&](UiWindow& window) {
            run.windows.push_back(Describe(window));
            // The signal goes to the whole process and is blocked in the test's threads, which
            // leaves it to the entry's watcher. Sent from here, it arrives while the login window
            // is certainly open.
            kill(getpid(), SIGTERM);
        });
        const char* argv[] = {"OrsenTest"};
        win32::SetProcessArguments(1, argv);
        run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
    });
    entry.join();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 3"}));
    // Code 18 in the log shows that the window was closed with a code of its own, unlike the 0 of
    // a window closed without one.
    EXPECT_NE(LogText().find("LoginForm close code=18"), std::string::npos);
}

}  // namespace
