// How the main window ends: the close codes it accepts and the ones that only hide it, a
// close during a meeting, the log-out with the engine answering or silent, and the language
// switch that restarts the program.
#include <filesystem>
#include <string>

#include "ui/MainWindowFixture.h"
#include "win32/Ini.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/ManualClock.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

// Looks for a tray icon owned by this window among the driver's icons. It says nothing about
// visibility, so a caller that means "hidden to the tray" checks IsWindowVisible as well.
bool TrayIconOf(HWND window) {
    for (const DuiLib::CTrayIcon* icon : uitest::UiDriver::TrayIcons()) {
        if (icon->GetHWND() == window)
            return true;
    }
    return false;
}

// Clicks a tray menu item: right click on the icon, then the item of the menu that opened.
void ChooseTrayItem(MainSession& main, LPCTSTR item) {
    // A failed ASSERT returns from this helper only, not from the calling test body, which goes on
    // to its own next check.
    ASSERT_TRUE(main.driver.ClickTrayIcon(main.Handle(), WM_RBUTTONUP));
    UiWindow menu = main.driver.Find(L"DuiMenuWnd");
    ASSERT_TRUE(menu.IsOpen());
    ASSERT_TRUE(menu.Click(item));
}

// Each pass needs a visible window to start from, so the loop restores it through the tray before
// it tries the next code.
TEST_F(MainWindowTest, ACodeOutsideTheAcceptedOnesHidesTheWindowToTheTray) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        for (int code : {0, 1, 2, 217, 305, 306, 307, 311}) {
            SCOPED_TRACE(code);
            main.Close(code);
            // The hiding happens while messages are handled, so it is pumped for. The three checks
            // together tell hidden from destroyed: not visible, still a window, still with its
            // icon.
            ASSERT_TRUE(main.Until([&] { return !IsWindowVisible(main.Handle()); }));
            EXPECT_TRUE(IsWindow(main.Handle()));
            EXPECT_TRUE(TrayIconOf(main.Handle()));
            // A left click on the tray icon brings it back.
            ASSERT_TRUE(main.driver.ClickTrayIcon(main.Handle(), WM_LBUTTONUP));
            // Read without pumping: the click has to have shown the window by the time it returns.
            EXPECT_TRUE(IsWindowVisible(main.Handle()));
        }
        // The title bar's close button is such a close too.
        ASSERT_TRUE(main.window.Click(L"closebtn"));
        ASSERT_TRUE(main.Until([&] { return !IsWindowVisible(main.Handle()); }));
        // The second way back from the tray is a posted message, so this time the result has to be
        // pumped for.
        PostMessageW(main.Handle(), WM_SHOW_FORM, 0, 0);
        ASSERT_TRUE(main.Until([&] { return IsWindowVisible(main.Handle()) != FALSE; }));
        // An accepted code is needed here, since any of the codes above would leave the window
        // hidden and the program running.
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(run.exitCode, 0);
    // A quit is not listed in mainCloseCodes, which holds the codes that lead back to the login,
    // as the next test shows.
    EXPECT_TRUE(run.mainCloseCodes.empty());
}

// Checks both groups of accepted codes: those after which the same program run opens another main
// window, and those that end the run.
TEST_F(MainWindowTest, EveryAcceptedCodeClosesTheWindowWithIt) {
    const std::vector<int> backToLogin = {6,
                                          CLOSE_CODE_RELOGIN,
                                          CLOSE_CODE_SIGNED_IN_ELSEWHERE,
                                          CLOSE_CODE_IM_USER_NOT_FOUND,
                                          CLOSE_CODE_LOGIN_ERROR_4002,
                                          CLOSE_CODE_PASSWORD_CHANGED,
                                          CLOSE_CODE_ACCOUNT_DELETED,
                                          310};
    // One body for each main window of a single run: the n-th window closes with the n-th code, so
    // the comparison below checks the order too.
    std::vector<Body> bodies;
    // The code is captured by value because the bodies run after this loop has ended.
    for (int code : backToLogin)
        bodies.push_back([code](MainSession& main) { main.Close(code); });
    uitest::ProgramRun run = Run(bodies);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.mainCloseCodes, backToLogin);

    // The codes that end the program: quit, install the update, restart.
    for (int code : {CLOSE_CODE_QUIT, CLOSE_CODE_INSTALL_UPDATE, CLOSE_CODE_RESTART}) {
        SCOPED_TRACE(code);
        // Each of these codes ends the program, so each one takes a run of its own.
        uitest::ProgramRun last = RunOne([code](MainSession& main) { main.Close(code); });
        EXPECT_EQ(last.exitCode, 0);
        EXPECT_TRUE(last.mainCloseCodes.empty());
        // With the list empty, the log is what shows which code the window really closed with.
        EXPECT_NE(LogText().rfind("MainForm close code=" + std::to_string(code)), std::string::npos);
    }
}

// The first run shows that a user is stored and survives a plain return to the login, so the empty
// result after the second run comes from its close code.
TEST_F(MainWindowTest, SignedInElsewhereForgetsTheStoredUserAndALogOutKeepsIt) {
    RunOne([](MainSession& main) { main.Close(CLOSE_CODE_RELOGIN); });
    EXPECT_FALSE(StoredLocalUser().empty());
    RunOne([](MainSession& main) { main.Close(CLOSE_CODE_SIGNED_IN_ELSEWHERE); });
    EXPECT_TRUE(StoredLocalUser().empty());
}

// The close is held back while the meeting lasts and then goes through with the code it was first
// given.
TEST_F(MainWindowTest, ACloseDuringAMeetingLeavesItAndClosesWhenItHasEnded) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.EnterMeeting());
        // The engine keeps the meeting going for now; the window waits for its end.
        HLVSDK::testing::SetResult("meeting.Leave", 1);
        main.Close(CLOSE_CODE_RELOGIN);
        // The leave has to be asked for before the checks below mean anything; until then the
        // window might simply not have handled the close yet.
        ASSERT_TRUE(main.Until([] { return HLVSDK::testing::CallCount("meeting.Leave") == 1; }));
        // A condition that is never true makes this a fixed 200 ms of pumping, time in which a
        // close that came too early would show. Its result is not used.
        main.Until([] { return false; }, 200ms);
        EXPECT_TRUE(IsWindow(main.Handle()));
        EXPECT_TRUE(TrayIconOf(main.Handle()));
        // The body sends no second close, so the run can only end with the relogin code if the
        // window kept it while it waited.
        HLVSDK::testing::RaiseMeetingStatus(7);
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// Brackets the close wait from both sides: the window is still there after 9900 ms and gone once
// 9900 + 100 = 10000 ms have passed.
TEST_F(MainWindowTest, AMeetingThatDoesNotEndHoldsTheCloseForTheCloseWaitOnly) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.EnterMeeting());
        HLVSDK::testing::SetResult("meeting.Leave", 1);
        // The clock is taken over before the close is sent, so the close wait starts and runs on
        // the test's time.
        win32::testing::ManualClock clock;
        main.Close(CLOSE_CODE_PASSWORD_CHANGED);
        // Time moves only after the leave was asked for; advanced earlier, it might pass before
        // the wait had begun.
        ASSERT_TRUE(main.Until([] { return HLVSDK::testing::CallCount("meeting.Leave") == 1; }));
        clock.Advance(9900ms);
        main.Until([] { return false; }, 100ms);
        EXPECT_TRUE(IsWindow(main.Handle()));
        clock.Advance(100ms);
        ASSERT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }));
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_PASSWORD_CHANGED}));
    // The window also closes when a meeting ends properly; this log line shows that the wait ran
    // out instead.
    EXPECT_NE(LogText().find("no log-out or meeting end came in time"), std::string::npos);
}

TEST_F(MainWindowTest, TrayExitLogsTheMeetingAccountOutAndClosesOnTheEnginesAnswer) {
    // The last argument, true, runs the program with the meeting account logged in. The test
    // further down that leaves it out covers a log-out without one.
    uitest::ProgramRun run = RunOne(
        [&](MainSession& main) {
            // The stored option is asked for at start-up. Waiting for that request keeps the exit
            // from overtaking it.
            ASSERT_TRUE(main.Until(
                [&] { return session_.Count(testsupport::SessionEndpoints::kGetOptionPath) == 1; }));
            ChooseTrayItem(main, L"Menu_Tray_Exit");
            ASSERT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }));
            // Read after the window has gone: the engine's account has to be logged out by then,
            // not at some later point.
            EXPECT_EQ(HLVSDK::testing::LoggedInAccount(), L"");
        },
        true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.mainCloseCodes.empty());
    // The user's mute-on-join choice goes to the backend on the way out.
    ASSERT_TRUE(session_.WaitFor(testsupport::SessionEndpoints::kSetOptionPath, 1));
    // The ASSERT above guards this index: with no request recorded there would be no first
    // element.
    auto setOption = session_.Requests(testsupport::SessionEndpoints::kSetOptionPath)[0];
    EXPECT_EQ(setOption.Header("v-token"), "token-of-ann");
    EXPECT_NE(setOption.body.find("\"MuteAudio\":false"), std::string::npos) << setOption.body;
    const std::string log = LogText();
    // 18 is the quit code, so the log-out was begun with the code the window was to close with.
    EXPECT_NE(log.find("logout code : 18"), std::string::npos);
    EXPECT_NE(log.find("auth service begin logout"), std::string::npos);
    EXPECT_NE(log.find("SDK onLogout"), std::string::npos);
    // This is the line logged when there is no meeting account to log out, so it must be missing
    // here.
    EXPECT_EQ(log.find("Abnormal exit"), std::string::npos);
}

// Same limit as for a meeting that does not end, measured to the millisecond: open at 9999 ms,
// closed at 9999 + 1 = 10000 ms.
TEST_F(MainWindowTest, ASilentEngineHoldsTheLogOutForTheCloseWaitOnly) {
    uitest::ProgramRun run = RunOne(
        [&](MainSession& main) {
            win32::testing::ManualClock clock;
            ChooseTrayItem(main, L"Menu_Tray_Exit");
            // The engine's log-out event never reaches the window.
            gdata::GlobalData::getInstance().getAuthServiceMgr()->SetEvent(nullptr);
            // The log-out call itself still reaches the engine; only the answer is lost. The clock
            // stands still until the call has been made.
            ASSERT_TRUE(main.Until([] { return HLVSDK::testing::CallCount("auth.Logout") == 1; }));
            clock.Advance(9999ms);
            main.Until([] { return false; }, 200ms);
            EXPECT_TRUE(IsWindow(main.Handle()));
            clock.Advance(1ms);
            ASSERT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }));
        },
        true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.mainCloseCodes.empty());
}

// No wait is needed in the body: the run returns only when the program has ended, so a window that
// held on would show there.
TEST_F(MainWindowTest, AnEngineThatRefusesTheLogOutLetsTheWindowCloseAtOnce) {
    HLVSDK::testing::SetResult("auth.Logout", 1);
    uitest::ProgramRun run =
        RunOne([&](MainSession& main) { ChooseTrayItem(main, L"Menu_Tray_Exit"); }, true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(LogText().find("the engine refused the log-out"), std::string::npos);
}

// Asked for by message instead of the tray's exit item, the log-out ends in the relogin code, so
// the program goes back to the login and does not quit.
TEST_F(MainWindowTest, ALogOutWithoutALoggedInMeetingAccountClosesAtOnce) {
    uitest::ProgramRun run =
        RunOne([&](MainSession& main) { PostMessageW(main.Handle(), WM_LOGOUT_REQUEST, 0, 0); });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    EXPECT_NE(LogText().find("Abnormal exit"), std::string::npos);
}

TEST_F(MainWindowTest, TheLanguageSwitchStoresTheLanguageAndRestartsTheProgram) {
    uitest::ProgramRun run =
        RunOne([&](MainSession& main) { ChooseTrayItem(main, L"Menu_Tray_Lang_en-US"); });
    EXPECT_EQ(run.exitCode, 0);
    // A restart ends the run like a quit does, so it is not listed either.
    EXPECT_TRUE(run.mainCloseCodes.empty());
    wchar_t language[16] = {};
    const std::wstring config = (home_.Data() / "OrsenTest" / "config.ini").wstring();
    // The default is empty, so a missing file or key fails the comparison below instead of passing
    // unnoticed.
    GetPrivateProfileStringW(L"Local", L"Language", L"", language, 16, config.c_str());
    EXPECT_STREQ(language, L"en-US");
    EXPECT_NE(LogText().find("Set Language en-US"), std::string::npos);
    // The program starts again by its own path, not through a shell.
    const std::string program = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
    auto shell = win32::testing::ShellCalls();
    // Exactly one start is expected, and the check also guards the index below.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].file, std::wstring(program.begin(), program.end()));
}

}  // namespace
