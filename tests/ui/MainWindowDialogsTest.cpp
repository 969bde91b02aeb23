// The windows the main window opens for its menu and its notices: the engine's settings
// dialog and its place, the multimedia-paused notice, the about window that a log-out closes,
// and the help page that only a web address reaches.
#include <algorithm>
#include <string>

#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/main/ShellOpen.h"
#include "win32/Screen.h"
#include "win32/WindowPlacement.h"

namespace {

using testsupport::SessionEndpoints;
using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

using uitest::Queued;

// Each scale gets a program run of its own. The test checks both the first placement the engine
// was asked for and the rectangle its dialog really has, so a right request that is applied
// wrongly fails too.
TEST_F(MainWindowTest, TheEnginesSettingsDialogIsCentredInTheWorkAreaAtEachScale) {
    struct Case {
        UINT dpi;
        std::string placement;  // what the engine was asked first: left, top, shown, centred, page
    };
    // 96 dpi: (1920 - 660) / 2 and (1040 - 690) / 2; 144 dpi: the same with 990 and 1035.
    const Case cases[] = {{96, "630,175,true,false,0"}, {144, "465,2,true,false,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The screen is set before the run, so the main window is created at this scale. The work
        // area's height stays 1040 at both scales; at 144 dpi that leaves (1040 - 1035) / 2 = 2.5,
        // which integer division makes the 2 in the expected placement.
        win32::testing::SetScreen(1920, 1080, c.dpi);
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            PostMessageW(main.Handle(), WM_UI_SETTINGS, 0, 0);
            ASSERT_TRUE(main.Until([] { return HLVSDK::testing::SettingsDialog() != nullptr; }));
            auto call = HLVSDK::testing::LastCall("setting.ShowSettingDlg");
            ASSERT_TRUE(call.has_value());
            EXPECT_EQ(call->arguments, c.placement);
            // The expected place is worked out from the dialog's own width and height, so this
            // half of the test does not depend on the sizes behind the placement strings.
            RECT rc{};
            GetWindowRect(HLVSDK::testing::SettingsDialog(), &rc);
            EXPECT_EQ(rc.left, (1920 - (rc.right - rc.left)) / 2);
            EXPECT_EQ(rc.top, (1040 - (rc.bottom - rc.top)) / 2);
            main.Close(CLOSE_CODE_QUIT);
        });
        // A failed ASSERT in the lambda returns from the lambda alone, so the screen is reset for
        // the next scale and for later tests in that case too.
        win32::testing::ResetScreen();
    }
}

// Two runs show the two ways out of the notice. The first ends through the test's own Close, the
// second has no Close and ends through the accepted notice.
TEST_F(MainWindowTest, ThePausedNoticeLogsOutWhenAcceptedAndOnlyThen) {
    // Closed with its own close button: everything stays.
    RunOne([&](MainSession& main) {
        int notices = 0;
        std::wstring text;
        // The handler runs while the notice is open, so it has to be registered before the message
        // that opens the notice is posted.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& notice) {
            ++notices;
            text = notice.Text(L"logout_tips");
            PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);  // ignored while it is open
            // The second message has to leave the queue while the first notice is still up;
            // otherwise it would be handled after the close and open a notice of its own.
            EXPECT_TRUE(main.Until([&] { return !Queued(main.Handle(), WM_UI_MULTIMEDIA_PAUSED); }));
            // A condition that stays false turns Until into a plain wait in which messages are
            // still handled. Its false result is expected and therefore dropped.
            main.Until([] { return false; }, 100ms);
            EXPECT_FALSE(notice.IsControlVisible(L"cancel_btn"));
            EXPECT_TRUE(notice.CloseBox());
        });
        PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);
        ASSERT_TRUE(main.Until([&] { return notices == 1; }));
        // A second notice that had merely been put off would open during this wait and raise the
        // count to 2.
        main.Until([] { return false; }, 200ms);
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(text, L"视频会议功能已被暂停使用！");
        EXPECT_TRUE(IsWindowVisible(main.Handle()));
        main.Close(CLOSE_CODE_QUIT);
    });
    // Checked after the whole run, so a removal of the stored user during shutdown would be
    // noticed as well.
    EXPECT_FALSE(StoredLocalUser().empty());

    // Accepted: the stored user is forgotten and the sign-in ends.
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        // The sign-in stores the user again: it is over before the notice.
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        main.driver.WhenModal(L"ConfirmWnd",
                              [](UiWindow& notice) { EXPECT_TRUE(notice.Click(L"accept_btn")); });
        PostMessageW(main.Handle(), WM_UI_MULTIMEDIA_PAUSED, 0, 0);
    });
    // The list must hold the one re-login code and nothing else, so a second close of a main
    // window in the same run would fail here.
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    EXPECT_TRUE(StoredLocalUser().empty());
}

// The about window is modal, so the log-out has to be handled while that window's own message loop
// is running. The request is therefore posted from inside the handler.
TEST_F(MainWindowTest, ALogOutClosesTheOpenAboutWindow) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        bool closed = false;
        main.driver.WhenModal(L"AboutUsWnd", [&](UiWindow& about) {
            EXPECT_EQ(about.Title(), L"AboutUsWnd");
            PostMessageW(main.Handle(), WM_LOGOUT_REQUEST, 0, 0);
            // The result is carried out of the handler in a variable: if the about window stayed
            // open, closed would remain false and the wait after the post would fail.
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
        // The run may not be closed before the shell call has been recorded, since the posted
        // message is handled later than the post itself.
        ASSERT_TRUE(main.Until([] { return !win32::testing::ShellCalls().empty(); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    auto shell = win32::testing::ShellCalls();
    // ASSERT rather than EXPECT, because the lines below index the first record. Exactly one is
    // wanted: a page opened twice fails.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].operation, L"open");
    EXPECT_EQ(shell[0].file, service_.WideBaseUrl() + L"notes/question.html");
    EXPECT_EQ(shell[0].showCommand, SW_SHOWNORMAL);
}

// Counts the GET requests for the feedback page. Another method or path adds 0, so 0 means the
// page has not been asked for yet.
size_t FeedbackPageRequests(const testsupport::TestService& service) {
    size_t pages = 0;
    for (const auto& request : service.Requests())
        pages += request.method == "GET" && request.path == "/win/feedback" ? 1 : 0;
    return pages;
}

// After the sign-in, with the options reply applied: the user's options from now on are
// `options`, the switches the pre-meeting settings window starts from.
void SignedInWithOptions(MainSession& main, const OptionFlags& options) {
    // A failed ASSERT here leaves this helper and not the calling test, which then goes on with
    // whatever options are set at that point.
    ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
    ASSERT_TRUE(net::WaitForIdleRequests(10s));
    // The replies handed their steps to the window; the options' step posts the engine's.
    ASSERT_TRUE(main.Until([&] {
        return !Queued(main.Handle(), WM_FRAME_APPLY_REPLY) && !Queued(main.Handle(), WM_UI_APPLY_OPTIONS);
    }));
    // Set after the waits above, because an options reply applied later would overwrite these
    // values.
    gdata::GlobalData::getInstance().setOptionFlags(options);
    // The subtitle style goes back to its defaults, so a later check of it shows what the settings
    // window wrote and nothing left from the sign-in.
    gdata::GlobalData::getInstance().setSubtitleStyle(SubtitleStyle());
}

// The switches are followed along the whole path: from the global options into the window's
// buttons, back into the options and the subtitle style on closing, and into the request sent to
// the backend.
TEST_F(MainWindowTest, ThePreMeetingSettingsSaveTheSwitchesHoweverTheWindowCloses) {
    OptionFlags options;
    options.EnableCMR = true;
    options.SubtitleAndSummary = true;
    options.EnableAutoStartCMR = true;
    options.OpenVideoWatermark = true;
    RunOne([&](MainSession& main) {
        SignedInWithOptions(main, options);
        // OpenSubtitle is not among the options set above, so the subtitle button starts off and
        // one click turns it on. The other two buttons are left as they are and must keep their
        // values through the save.
        main.driver.WhenModal(L"PreMeetingSetFrame", [](UiWindow& settings) {
            EXPECT_TRUE(settings.IsSelected(L"cloud_record_btn"));
            EXPECT_FALSE(settings.IsSelected(L"subtitle_btn"));
            EXPECT_TRUE(settings.IsSelected(L"watermark_btn"));
            EXPECT_TRUE(settings.Click(L"subtitle_btn"));
            EXPECT_TRUE(settings.Click(L"title_close_btn"));
        });
        PostMessageW(main.Handle(), WM_UI_PRE_MEETING_SETTINGS, 0, 0);
        // OpenSubtitle is the one flag that goes from false to true here, which makes it the sign
        // that the save has reached the global options.
        ASSERT_TRUE(
            main.Until([] { return gdata::GlobalData::getInstance().getOptionFlags().OpenSubtitle; }));
        const OptionFlags saved = gdata::GlobalData::getInstance().getOptionFlags();
        // A single click on the subtitle button switches the summary on as well, in the options,
        // in the style and in the request body.
        EXPECT_TRUE(saved.OpenSummary);
        EXPECT_TRUE(saved.EnableAutoStartCMR);
        EXPECT_TRUE(saved.OpenVideoWatermark);
        const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
        EXPECT_TRUE(style.isOpenSubtitles);
        EXPECT_TRUE(style.isOpenSummary);
        EXPECT_TRUE(style.isShowSubtitles);
        EXPECT_TRUE(style.isOpenWatermark);
        main.Close(CLOSE_CODE_QUIT);
    });
    // at(0) throws when no save was sent, so the test fails there instead of reading past the end
    // of an empty list.
    auto request = session_.Requests(SessionEndpoints::kSetOptionPath).at(0);
    const Json::Value body = testsupport::ParseJsonObject(request.body);
    // The token travels twice, as a header and as a body field, and both have to be the signed-in
    // user's.
    EXPECT_EQ(request.Header("v-token"), "token-of-ann");
    EXPECT_EQ(body["Token"].asString(), "token-of-ann");
    EXPECT_TRUE(body["AutoCloudRecord"].asBool());
    EXPECT_TRUE(body["OpenSubtitle"].asBool());
    EXPECT_TRUE(body["OpenSummary"].asBool());
    EXPECT_TRUE(body["OpenVideoWatermark"].asBool());
}

// The counterpart of the test above: the options still change, while the subtitle style in use
// during the meeting must not. The window is closed with close_btn here, where the other test used
// title_close_btn.
TEST_F(MainWindowTest, DuringAMeetingTheSavedSwitchesLeaveTheSubtitleStyleAlone) {
    OptionFlags options;
    options.SubtitleAndSummary = true;
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.EnterMeeting());
        SignedInWithOptions(main, options);
        main.driver.WhenModal(L"PreMeetingSetFrame", [](UiWindow& settings) {
            EXPECT_TRUE(settings.Click(L"subtitle_btn"));
            EXPECT_TRUE(settings.Click(L"close_btn"));
        });
        PostMessageW(main.Handle(), WM_UI_PRE_MEETING_SETTINGS, 0, 0);
        ASSERT_TRUE(
            main.Until([] { return gdata::GlobalData::getInstance().getOptionFlags().OpenSubtitle; }));
        // The options are already saved at this point; the extra wait gives a wrong write to the
        // style time to show before the style is read.
        main.Until([] { return false; }, 100ms);
        EXPECT_FALSE(gdata::GlobalData::getInstance().getSubtitleStyle().isOpenSubtitles);
        EXPECT_FALSE(gdata::GlobalData::getInstance().getSubtitleStyle().isShowSubtitles);
        main.Close(CLOSE_CODE_QUIT);  // leaves the meeting and closes at its end
    });
}

TEST_F(MainWindowTest, ARefusedSaveShowsTheBackendsMessageAndEndsAnExpiredSignIn) {
    // Another code: a toast of the code's text, else the backend's message.
    session_.Answer(SessionEndpoints::kSetOptionPath,
                    testsupport::Reply::Json(R"({"Code":5001,"Message":"Not now \u00e9"})"));
    RunOne([&](MainSession& main) {
        SignedInWithOptions(main, OptionFlags());
        std::wstring toast;
        main.driver.WhenModal(L"PreMeetingSetFrame",
                              [](UiWindow& settings) { EXPECT_TRUE(settings.Click(L"close_btn")); });
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow& alert) {
            toast = alert.Text(L"lbl_msg");
            PostMessageW(alert.Handle(), WM_TIMER, 1, 0);  // its time is up
        });
        PostMessageW(main.Handle(), WM_UI_PRE_MEETING_SETTINGS, 0, 0);
        // The text starts empty, so a non-empty one proves that the alert's handler has run.
        ASSERT_TRUE(main.Until([&] { return !toast.empty(); }));
        EXPECT_EQ(toast, L"Not now \u00e9");
        main.Close(CLOSE_CODE_QUIT);
    });
    // 4006: the sign-in ends.
    session_.Answer(SessionEndpoints::kSetOptionPath,
                    testsupport::Reply::Json(R"({"Code":4006,"Message":"gone"})"));
    std::wstring notice;
    int toasts = 0;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        SignedInWithOptions(main, OptionFlags());
        main.driver.WhenModal(L"PreMeetingSetFrame",
                              [](UiWindow& settings) { EXPECT_TRUE(settings.Click(L"close_btn")); });
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow&) { ++toasts; });
        // The handler keeps the notice open until the save's requests are done and the toast
        // message has left the queue, then waits 200 ms more. Accepting at once could end the run
        // before a wrong toast had its chance to appear.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
            notice = window.Text(L"logout_tips");
            // The error toast comes while the notice is open, and no toast covers it.
            EXPECT_TRUE(net::WaitForIdleRequests(10s));
            EXPECT_TRUE(main.Until([&] { return !Queued(main.Handle(), WM_UI_TOAST); }));
            main.Until([] { return false; }, 200ms);
            EXPECT_TRUE(window.Click(L"accept_btn"));
        });
        PostMessageW(main.Handle(), WM_UI_PRE_MEETING_SETTINGS, 0, 0);
    });
    EXPECT_EQ(notice, L"账号信息已过期，请重新登录");
    // Zero means something here because the AlertWnd handler was registered before the save and
    // would have counted a toast shown over the notice.
    EXPECT_EQ(toasts, 0);
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// The control's position is relative to the window, so the frame's corner is added to get screen
// coordinates. The offsets grow with the scale: 8 to the right becomes 12 at 144 dpi, and 229 + 40
// = 269 upwards becomes 403.5.
TEST_F(MainWindowTest, TheSettingsMenuOpensAboveItsButtonAtEachDpi) {
    for (UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        win32::testing::SetScreen(1920, 1080, dpi);
        RunOne([&](MainSession& main) {
            const double scale = dpi / 96.0;
            const RECT button = main.window.Control(L"settingbtn")->GetPos();
            const RECT frame = main.window.Rect();
            bool opened = false;
            main.driver.WhenModal(L"SettingMenuWnd", [&](UiWindow& menu) {
                opened = true;
                const RECT rc = menu.Rect();
                EXPECT_EQ(rc.left, static_cast<int>(frame.left + button.right + 8 * scale));
                // The fraction is cut after the whole sum: at 144 dpi a button at 900 on the
                // screen gives 900 - 403.5 = 496.5 and so 496. A negative result becomes 0, which
                // keeps the menu's top on the screen.
                EXPECT_EQ(rc.top,
                          std::max(0, static_cast<int>(frame.top + button.top - 229 * scale - 40 * scale)));
                EXPECT_EQ(menu.Title(), L"设置菜单");
                // The menu has to be ended from its handler, because the click that opened it
                // returns after the menu has closed.
                EXPECT_TRUE(menu.PressKey(VK_ESCAPE));
            });
            ASSERT_TRUE(main.window.Click(L"settingbtn"));
            // Needs no wait, since the handler has run by the time Click returns.
            EXPECT_TRUE(opened);
            main.Close(CLOSE_CODE_QUIT);
        });
        win32::testing::ResetScreen();
    }
}

TEST_F(MainWindowTest, TheFeedbackPageOpensInItsWindowAndTheWindowsCloseClosesIt) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        bool closed = false;
        main.driver.WhenModal(L"QuestionWnd", [&](UiWindow& feedback) {
            EXPECT_EQ(feedback.Title(), L"QuestionWnd");
            // The page's request is awaited first, so the close meets a window that has really
            // begun to load its page.
            EXPECT_TRUE(main.Until([&] { return FeedbackPageRequests(service_) == 1; }));
            main.Close(CLOSE_CODE_RELOGIN);
            closed = main.Until([&] { return !feedback.IsOpen(); });
        });
        PostMessageW(main.Handle(), WM_UI_FEEDBACK, 0, 0);
        ASSERT_TRUE(main.Until([&] { return closed; }));
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// The language is switched while the tool is open and may still be probing. The tool must close
// with the main window, and its threads must end afterwards.
TEST_F(MainWindowTest, TheLanguageSwitchClosesAnOpenNetworkTool) {
    // Short probes let the tool's threads finish soon after the window is gone, well within the 20
    // s allowed below.
    CNetworkDetectioTool::SetProbeTimeout(200ms);
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        bool closed = false;
        main.driver.WhenModal(L"CNetworkDetectioTool", [&](UiWindow& tool) {
            main.frame.SwitchLanguage(L"zh-TW");
            closed = main.Until([&] { return !tool.IsOpen(); });
        });
        PostMessageW(main.Handle(), WM_UI_NETWORK_DETECTION, 0, 0);
        ASSERT_TRUE(main.Until([&] { return closed; }));
    });
    EXPECT_TRUE(CNetworkDetectioTool::WaitForIdleThreads(20s));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(LogText().find("MainForm close code=227"), std::string::npos);
}

TEST(ShellOpenTest, OnlyWebAddressesReachTheShell) {
    // The shell calls are recorded without a program being started, and the old records are
    // cleared so that the count at the end belongs to this test.
    win32::testing::SetShellStartsPrograms(false);
    win32::testing::ClearProcessRecords();
    EXPECT_TRUE(OpenWebAddressInShell(L"https://halvo.example/notes/question.html"));
    EXPECT_TRUE(OpenWebAddressInShell(L"http://halvo.example/"));
    // httpx shows that beginning with the letters http is not enough, and the empty string that a
    // missing address is refused rather than passed on.
    for (const wchar_t* refused :
         {L"file:///etc/passwd", L"/usr/bin/xterm", L"javascript:alert(1)", L"httpx://halvo.example", L""})
        EXPECT_FALSE(OpenWebAddressInShell(refused)) << refused;
    // Two accepted addresses, two records: the refusals must leave no trace at the shell besides
    // returning false.
    EXPECT_EQ(win32::testing::ShellCalls().size(), 2u);
    // The setting is shared with later tests in the process. The checks above are EXPECTs, which
    // do not return early, so this line is reached after a failed one too.
    win32::testing::SetShellStartsPrograms(true);
}

}  // namespace
