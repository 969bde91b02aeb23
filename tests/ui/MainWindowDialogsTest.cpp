// The windows the main window opens for its menu and its notices: the engine's settings
// dialog and its place, the multimedia-paused notice, the about window that a log-out closes,
// and the help page that only a web address reaches.
#include <string>

#include "meeting/MeetingServiceMgr.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/ShellOpen.h"
#include "win32/Screen.h"
#include "win32/WindowPlacement.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

TEST_F(MainWindowTest, TheEnginesSettingsDialogIsCentredInTheWorkAreaAtEachScale) {
    struct Case {
        UINT dpi;
        std::string placement;  // what the engine was asked first: left, top, shown, centred, page
    };
    // 96 dpi: (1920 - 660) / 2 and (1040 - 690) / 2; 144 dpi: the same with 990 and 1035.
    const Case cases[] = {{96, "630,175,true,false,0"}, {144, "465,2,true,false,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        win32::testing::SetScreen(1920, 1080, c.dpi);
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            PostMessageW(main.Handle(), WM_UI_SETTINGS, 0, 0);
            ASSERT_TRUE(main.Until([] { return HLVSDK::testing::SettingsDialog() != nullptr; }));
            auto call = HLVSDK::testing::LastCall("setting.ShowSettingDlg");
            ASSERT_TRUE(call.has_value());
            EXPECT_EQ(call->arguments, c.placement);
            RECT rc{};
            GetWindowRect(HLVSDK::testing::SettingsDialog(), &rc);
            EXPECT_EQ(rc.left, (1920 - (rc.right - rc.left)) / 2);
            EXPECT_EQ(rc.top, (1040 - (rc.bottom - rc.top)) / 2);
            main.Close(CLOSE_CODE_QUIT);
        });
        win32::testing::ResetScreen();
    }
}

TEST_F(MainWindowTest, ThePausedNoticeLogsOutWhenAcceptedAndOnlyThen) {
    // Closed with its own close button: everything stays.
    RunOne([&](MainSession& main) {
        int notices = 0;
        std::wstring text;
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& notice) {
            ++notices;
            text = notice.Text(L"logout_tips");
            PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);  // ignored while it is open
            main.Until([] { return false; }, 100ms);
            EXPECT_FALSE(notice.IsControlVisible(L"cancel_btn"));
            EXPECT_TRUE(notice.CloseBox());
        });
        PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);
        ASSERT_TRUE(main.Until([&] { return notices == 1; }));
        main.Until([] { return false; }, 200ms);
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(text, L"视频会议功能已被暂停使用！");
        EXPECT_TRUE(IsWindowVisible(main.Handle()));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_FALSE(StoredLocalUser().empty());

    // Accepted: the stored user is forgotten and the sign-in ends.
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"ConfirmWnd",
                              [](UiWindow& notice) { EXPECT_TRUE(notice.Click(L"accept_btn")); });
        PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    EXPECT_TRUE(StoredLocalUser().empty());
}

TEST_F(MainWindowTest, ALogOutClosesTheOpenAboutWindow) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        bool closed = false;
        main.driver.WhenModal(L"AboutUsWnd", [&](UiWindow& about) {
            EXPECT_EQ(about.Title(), L"AboutUsWnd");
            PostMessageW(main.Handle(), WM_LOGOUT_REQUEST, 0, 0);
            closed = main.Until([&] { return !about.IsOpen(); });
        });
        PostMessageW(main.Handle(), WM_UI_ABOUT, 0, 0);
        ASSERT_TRUE(main.Until([&] { return closed; }));
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

TEST_F(MainWindowTest, TheHelpPageOpensInTheSystemsBrowser) {
    RunOne([&](MainSession& main) {
        PostMessageW(main.Handle(), WM_UI_QUESTION, 0, 0);
        ASSERT_TRUE(main.Until([] { return !win32::testing::ShellCalls().empty(); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    auto shell = win32::testing::ShellCalls();
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].operation, L"open");
    EXPECT_EQ(shell[0].file, service_.WideBaseUrl() + L"notes/question.html");
    EXPECT_EQ(shell[0].showCommand, SW_SHOWNORMAL);
}

TEST(ShellOpenTest, OnlyWebAddressesReachTheShell) {
    win32::testing::SetShellStartsPrograms(false);
    win32::testing::ClearProcessRecords();
    EXPECT_TRUE(OpenWebAddressInShell(L"https://halvo.example/notes/question.html"));
    EXPECT_TRUE(OpenWebAddressInShell(L"http://halvo.example/"));
    for (const wchar_t* refused :
         {L"file:///etc/passwd", L"/usr/bin/xterm", L"javascript:alert(1)", L"httpx://halvo.example", L""})
        EXPECT_FALSE(OpenWebAddressInShell(refused)) << refused;
    EXPECT_EQ(win32::testing::ShellCalls().size(), 2u);
    win32::testing::SetShellStartsPrograms(true);
}

}  // namespace
