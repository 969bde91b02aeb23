// The main window's dispatcher: its timers (the status report, the token refresh, the join
// that waited, the connection quality), the window's size, DPI and copy-data messages, the tray
// icon and its menu, the account pop-up's place, and the left bar's clicks and hover texts.
#include <cstdint>
#include <ctime>
#include <string>

#include "core/CopyDataLink.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/FrameTimers.h"
#include "win32/Activation.h"
#include "win32/Screen.h"
#include "win32/Timer.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/ManualClock.h"
#include "win32/testing/Pump.h"

namespace {

using testsupport::SessionEndpoints;
using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using win32::testing::ManualClock;
using namespace std::chrono_literals;

// In seconds, 24 * 3600. The expiry test uses it as the longest wait before a refresh.
constexpr int64_t kOneDay = 86400;

using uitest::Queued;

// Counts requests by exact path whatever their method. The log covers the whole test, so tests
// with several steps compare totals and not the requests of one step.
size_t RequestsTo(const testsupport::TestService& service, const std::string& path) {
    size_t count = 0;
    for (const auto& request : service.Requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// In screen coordinates. The rectangle starts zeroed, so a failed call yields an empty one and not
// random values.
RECT WindowRect(HWND window) {
    RECT rc{};
    GetWindowRect(window, &rc);
    return rc;
}

// ---- Timers ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheStatusReportTimerSendsInAMeetingOnlyAndStopsItself) {
    const std::string report = "/v22/message/reportMeetingUserStatus";
    RunOne([&](MainSession& main) {
        // From here the timers follow this clock, so a period passes when the test advances it.
        // The short real waits that follow merely let the due messages be handled.
        ManualClock clock;
        // Outside a meeting nothing is sent.
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        main.frame.startCollectTimer();
        clock.Advance(500ms);
        // The log line is what shows that the timer fired. Without it, a count of zero could also
        // mean that the timer had not run at all.
        ASSERT_TRUE(main.Until([&] { return LogText().find("not postUserStatus") != std::string::npos; }));
        main.Until([] { return false; }, 100ms);
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        EXPECT_EQ(RequestsTo(service_, report), 0u);

        ASSERT_TRUE(main.EnterMeeting());
        main.frame.startCollectTimer();
        // 499 ms must send nothing and 1 ms more must send the report, which pins the period to
        // exactly 500 ms.
        clock.Advance(499ms);
        main.Until([] { return false; }, 50ms);
        EXPECT_EQ(RequestsTo(service_, report), 0u);
        clock.Advance(1ms);
        ASSERT_TRUE(main.Until([&] { return RequestsTo(service_, report) == 1; }));
        // The report killed the timer.
        clock.Advance(2000ms);
        // The clock has moved four further periods, so a timer still alive would have sent at
        // least one more report by the end of this wait.
        main.Until([] { return false; }, 100ms);
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        EXPECT_EQ(RequestsTo(service_, report), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
    // The request log outlives the run, so the bodies are checked here; requests of the sign-in
    // and of the meeting are skipped by their path.
    for (const auto& request : service_.Requests()) {
        if (request.path != report)
            continue;
        const Json::Value body = testsupport::ParseJsonObject(request.body);
        EXPECT_GT(body["MeetingNo"].asInt64(), 0);  // the engine's, the meeting record being empty
        EXPECT_TRUE(body["Users"].isArray());
        EXPECT_EQ(request.Header("v-token"), "token-of-ann");
    }
    EXPECT_NE(LogText().find("not postUserStatus, current meeting status : 0"), std::string::npos);
}

TEST_F(MainWindowTest, TheTokenRefreshRunsOncePerFiringAndFollowsTheRefreshedExpiry) {
    // The first expiry lies 100 s ahead. The clock goes to 95 s, where no refresh is due, and then
    // to 100 s, where one must come. Seconds that pass before the timer is set shorten its period,
    // and the 5 s gap leaves room for that.
    user_["ContactExpires"] = static_cast<Json::Int>(std::time(nullptr) + 100);
    session_.SetUser(user_);
    SessionEndpoints::TokenAnswer refreshed;
    refreshed.userChanges["ContactExpires"] = static_cast<Json::Int>(std::time(nullptr) + 1000);
    session_.AnswerRefresh(refreshed);
    RunOne([&](MainSession& main) {
        ManualClock clock;
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        clock.Advance(95s);
        main.Until([] { return false; }, 50ms);
        EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), 0u);
        clock.Advance(5s);
        ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kRefreshPath) == 1; }));
        // The refreshed data is taken over: the stored user and the timer follow it.
        ASSERT_TRUE(main.Until([&] {
            return StoredLocalUser().find("ContactExpires") != std::string::npos &&
                   testsupport::ParseJsonObject(StoredLocalUser())["ContactExpires"] ==
                       refreshed.userChanges["ContactExpires"];
        }));
        // A timer still on the old 100 s period would fire within these 950 s. The new expiry is
        // 1000 s ahead, so the count stays at 1 here and reaches 2 after another 60 s, at 1010 s.
        clock.Advance(950s);
        main.Until([] { return false; }, 100ms);
        EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), 1u);
        clock.Advance(60s);
        ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kRefreshPath) == 2; }));
        // The second refresh brings back the same expiry, still in the future, so no third request
        // may follow on its own.
        main.Until([] { return false; }, 100ms);
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), 2u);
        main.Close(CLOSE_CODE_QUIT);
    });
    // The requests are read after the run. The refresh names the user by mobile number and current
    // token and is signed, but carries no OS field.
    auto refreshes = session_.TokenRequests(SessionEndpoints::kRefreshPath);
    ASSERT_FALSE(refreshes.empty());
    EXPECT_EQ(refreshes[0].mobile, "13800000000");
    EXPECT_EQ(refreshes[0].token, "token-of-ann");
    EXPECT_FALSE(refreshes[0].body.isMember("OS"));
    EXPECT_TRUE(refreshes[0].body.isMember("Sign"));
}

TEST_F(MainWindowTest, AFarExpiryWaitsADayAndAPastOneRefreshesAtOnce) {
    struct Case {
        int64_t expires;
        // A far expiry expects 0 and an expired or zero one expects 1. In all three cases a
        // further refresh is due one day later.
        size_t atOnce;  // refreshes before the clock moves
    };
    const int64_t now = std::time(nullptr);
    // The far expiry's period in milliseconds does not fit 32 bits.
    const Case cases[] = {{INT32_MAX, 0}, {now - 10, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expires);
        // INT32_MAX is the largest value this cast keeps, so it stands for the farthest expiry the
        // user data can hold.
        user_["ContactExpires"] = static_cast<Json::Int>(c.expires);
        session_.SetUser(user_);
        // The refreshed data keeps the old expiry: no refresh follows on its own.
        session_.AnswerRefresh({});
        // Several runs share the session's counter, so each case measures from its own starting
        // value. With before at 1, the now - 10 case expects 2 after the sign-in, still 2 at 86399
        // s and 3 at 86400 s.
        const size_t before = session_.Count(SessionEndpoints::kRefreshPath);
        RunOne([&](MainSession& main) {
            ManualClock clock;
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            // With atOnce at 0 this holds immediately, so it proves nothing for the far expiry.
            // The pause and the exact comparison below are what catch an unwanted refresh.
            ASSERT_TRUE(main.Until(
                [&] { return session_.Count(SessionEndpoints::kRefreshPath) >= before + c.atOnce; }));
            main.Until([] { return false; }, 200ms);
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            main.Until([] { return false; }, 100ms);
            EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), before + c.atOnce);
            // One second short of a day nothing may be sent; the next second completes it.
            // Together they fix the wait at exactly 86400 s, however far off or past the expiry
            // is.
            clock.Advance(std::chrono::seconds(kOneDay - 1));
            main.Until([] { return false; }, 100ms);
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), before + c.atOnce);
            clock.Advance(1s);
            ASSERT_TRUE(main.Until(
                [&] { return session_.Count(SessionEndpoints::kRefreshPath) == before + c.atOnce + 1; }));
            // The reply is given time to be handled, because a refresh that started the next one
            // at once would show up here as a second extra request.
            main.Until([] { return false; }, 200ms);
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            main.Until([] { return false; }, 100ms);
            EXPECT_EQ(session_.Count(SessionEndpoints::kRefreshPath), before + c.atOnce + 1);
            main.Close(CLOSE_CODE_QUIT);
        });
    }
}

TEST_F(MainWindowTest, ARefusedRefreshEndsTheSignInForItsCodesOnly) {
    using Answer = SessionEndpoints::TokenAnswer;
    // The kind is left at its default, so this reply is refused for the changed user data and not
    // for an error code or an HTTP status.
    Answer refusedData;
    refusedData.userChanges["IDVerifyRequired"] = true;  // the refreshed data is not taken over
    struct Case {
        Answer answer;
        bool ends;
    };
    // The first three rows end the sign-in: the codes 4006 and 4005 and the refused data. Code
    // 5000 and the HTTP status 502 leave the user signed in, so a passing server fault does not
    // log anyone out.
    const Case cases[] = {{{Answer::Code, 4006}, true},
                          {{Answer::Code, 4005}, true},
                          {refusedData, true},
                          {{Answer::Code, 5000}, false},
                          {{Answer::Status, 502}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer.kind) + " " + std::to_string(c.answer.value));
        session_.AnswerRefresh(c.answer);
        const size_t before = session_.Count(SessionEndpoints::kRefreshPath);
        std::wstring notice;
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            // Registered before the refresh is asked for, so that the notice is accepted when it
            // opens. Its text is stored in notice, which stays empty if none appears.
            main.AcceptNextNotice(notice);
            PostMessageW(main.Handle(), WM_UI_REFRESH_TOKEN, 0, 0);
            // The cases that end need no Close: accepting the notice closes the main window, and
            // the run ends from there.
            if (c.ends)
                return;
            ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kRefreshPath) > before; }));
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            // The reply has arrived by now; the extra 200 ms let a wrong notice open before the
            // test closes the window.
            main.Until([] { return false; }, 200ms);
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(notice, c.ends ? L"账号信息已过期，请重新登录" : L"");
        // A main window closed with CLOSE_CODE_QUIT is not entered in the list, so the cases that
        // stay signed in expect it to be empty.
        EXPECT_EQ(run.mainCloseCodes, c.ends ? std::vector<int>{CLOSE_CODE_RELOGIN} : std::vector<int>{});
    }
}

TEST_F(MainWindowTest, TheWaitingJoinTimerPostsTheJoinOnceWhenOneIsPending) {
    // The timer is set the same way in both rounds, so whether the join is posted depends on the
    // pending request alone.
    for (bool pending : {true, false}) {
        SCOPED_TRACE(pending);
        RunOne([&](MainSession& main) {
            ManualClock clock;
            if (pending) {
                JoinMeetingInfo join;
                join.MeetingNo = 987654321;
                join.MeetingId = L"m-2";
                // Succeeds if no other request is pending, which is why each round ends by
                // resetting the join data.
                ASSERT_TRUE(gdata::GlobalData::getInstance().tryBeginPendingRequest(join));
            }
            SetTimer(main.Handle(), kJoinAfterLeaveTimer, 1000, nullptr);
            clock.Advance(1000ms);
            // Checked before each message, so the join is seen before it is handled.
            const bool posted = win32::testing::PumpUntil(
                [&] { return Queued(main.Handle(), WM_JOIN_MEETING); }, pending ? 10s : 300ms);
            // The expected join may take up to 10 s and ends the wait as soon as it is seen. Its
            // absence can be shown only by waiting the full time, so that round uses 300 ms.
            EXPECT_EQ(posted, pending);
            MSG msg;
            // The join is taken off the queue unhandled: no meeting is joined, and the next check
            // can see only a newly posted one. When nothing is pending there is nothing to remove
            // and the call simply finds no message.
            PeekMessageW(&msg, main.Handle(), WM_JOIN_MEETING, WM_JOIN_MEETING, PM_REMOVE);
            // The timer stopped itself either way.
            clock.Advance(1000ms);
            EXPECT_FALSE(
                win32::testing::PumpUntil([&] { return Queued(main.Handle(), WM_JOIN_MEETING); }, 200ms));
            // Clears the pending request, which would otherwise make the next round's timer post a
            // join and block a new request in later tests.
            gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
            main.Close(CLOSE_CODE_QUIT);
        });
    }
}

TEST_F(MainWindowTest, PoorConnectionQualityInAMeetingShowsTheNetworkToast) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.EnterMeeting());
        ManualClock clock;
        std::vector<std::wstring> toasts;
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow& toast) {
            toasts.push_back(toast.Text(L"lbl_msg"));
            // Moving the clock lets the toast end by its own timer while its handler runs. These 2
            // s count towards the quality timer too, whose next firing is then 8 s away.
            clock.Advance(2000ms);  // the toast's own time
        });
        // Of the three values only the last differs between the poor and the good setting, so a
        // single bad one is enough for the toast.
        HLVSDK::testing::SetConnectionQuality(3, 3, 1);
        SetTimer(main.Handle(), kNetQualityTimer, 10000, nullptr);
        clock.Advance(10s);
        ASSERT_TRUE(main.Until([&] { return toasts.size() == 1; }));
        EXPECT_EQ(toasts[0], L"网络较差，建议切换网络环境");
        // Good quality: the timer fires and nothing is shown.
        HLVSDK::testing::SetConnectionQuality(3, 3, 3);
        // The timer last fired at 10 s and the toast moved the clock to 12 s. This step takes it
        // to 22 s and so past the next firing at 20 s.
        clock.Advance(10s);
        main.Until([] { return false; }, 200ms);
        EXPECT_EQ(toasts.size(), 1u);
        // The timer was started by the test and repeats, so it is removed before the close.
        KillTimer(main.Handle(), kNetQualityTimer);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// ---- Window messages ------------------------------------------------------------------------

TEST_F(MainWindowTest, TheTrayBringsTheWindowBackMaximizedWhenItWasAndMinimizingKeepsThat) {
    RunOne([&](MainSession& main) {
        struct Step {
            WPARAM size;
            bool maximized;  // as the tray shows it afterwards
        };
        // The order matters, as each minimize must keep what the step before it set: maximized
        // stays true through the first one, and restored makes it false, which the second keeps.
        for (const Step& step : {Step{SIZE_MAXIMIZED, true}, Step{SIZE_MINIMIZED, true},
                                 Step{SIZE_RESTORED, false}, Step{SIZE_MINIMIZED, false}}) {
            // Sent and not posted, so the window has noted the new size state before it is hidden.
            SendMessageW(main.Handle(), WM_SIZE, step.size, 0);
            // This close code puts the window away in the tray instead of ending the run, which is
            // what the wait for it to become invisible confirms.
            main.Close(1);
            ASSERT_TRUE(main.Until([&] { return !IsWindowVisible(main.Handle()); }));
            ASSERT_TRUE(main.driver.ClickTrayIcon(main.Handle(), WM_LBUTTONUP));
            EXPECT_TRUE(IsWindowVisible(main.Handle()));
            EXPECT_EQ(IsZoomed(main.Handle()) != FALSE, step.maximized) << step.size;
            EXPECT_EQ(GetForegroundWindow(), main.Handle());
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, ANewMonitorDpiRescalesTheWindowToTheSuggestedPlace) {
    RunOne([&](MainSession& main) {
        const RECT before = WindowRect(main.Handle());
        // The factor checked below is 144 / 96 = 3 / 2 and holds only when the window starts at 96
        // dpi, so another start stops the test here.
        ASSERT_EQ(main.window.Manager()->GetDPI(), 96);
        ASSERT_TRUE(
            win32::testing::SetMonitorDpi(MonitorFromWindow(main.Handle(), MONITOR_DEFAULTTONEAREST), 144));
        EXPECT_EQ(main.window.Manager()->GetDPI(), 144);
        const RECT after = WindowRect(main.Handle());
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        // Multiplied before dividing, so an odd size loses its fraction once at the end: 101 gives
        // 303 / 2 = 151, where 101 / 2 * 3 would give 150.
        EXPECT_EQ(after.right - after.left, (before.right - before.left) * 3 / 2);
        EXPECT_EQ(after.bottom - after.top, (before.bottom - before.top) * 3 / 2);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, AHandedOverLaunchLinkIsServedAndAHostileRecordIgnored) {
    RunOne([&](MainSession& main) {
        // Puts MeetingNo at -1, the value each refused record must leave behind.
        gdata::GlobalData::getInstance().resetAutoJoinParam();
        struct Case {
            ULONG_PTR tag;
            int byteCountChange;  // added to the record's byte count
            bool taken;
        };
        const std::wstring link = L"--url=orsen://halvo.example/join?action=0&num=24681357";
        // A foreign tag, a byte count that cuts the last two-byte character in half and a count
        // beyond the limit are refused. The good record comes last, because the number and the
        // queued message it leaves would spoil the checks of the others.
        for (const Case& c : {Case{2, 0, false}, Case{kCopyDataLaunchLinkTag, -1, false},
                              Case{kCopyDataLaunchLinkTag, static_cast<int>(kCopyDataMaxBytes), false},
                              Case{kCopyDataLaunchLinkTag, 0, true}}) {
            SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.byteCountChange));
            std::u16string storage;
            COPYDATASTRUCT record = MakeLaunchLinkRecord(link, storage);
            record.dwData = c.tag;
            storage.resize(storage.size() +
                           kCopyDataMaxBytes);  // a byte count beyond the text stays readable
            // Growing the string may have moved its buffer, so the pointer set by
            // MakeLaunchLinkRecord is replaced with the current one.
            record.lpData = storage.data();
            // The sum is made as a signed int because the change can be -1, then turned back into
            // the record's unsigned count.
            record.cbData = static_cast<DWORD>(static_cast<int>(record.cbData) + c.byteCountChange);
            SendMessageW(main.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
            // SendMessageW returns after the window has dealt with the record, so both results can
            // be read without a wait. The accepted number is the num value of the link.
            EXPECT_EQ(gdata::GlobalData::getInstance().getAutoJoinParam().MeetingNo, c.taken ? 24681357 : -1);
            EXPECT_EQ(Queued(main.Handle(), WM_UI_JOIN_BY_LINK), c.taken);
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheTrayMenuOpensAboveTheCursorAndLeftOfItAtTheScreensEdge) {
    RunOne([&](MainSession& main) {
        // The second point lies 10 pixels from the right edge of the 1920 wide screen, where a
        // menu opening to the right of the cursor would run off it.
        for (POINT cursor : {POINT{600, 700}, POINT{1910, 500}}) {
            SetCursorPos(cursor.x, cursor.y);
            ASSERT_TRUE(main.driver.ClickTrayIcon(main.Handle(), WM_RBUTTONUP));
            UiWindow menu = main.driver.Find(L"DuiMenuWnd");
            ASSERT_TRUE(menu.IsShown());
            const RECT rc = menu.Rect();
            // The menu's bottom edge sits exactly at the cursor's height, while its right edge may
            // be at the cursor or left of it.
            EXPECT_EQ(rc.bottom, cursor.y);
            EXPECT_LE(rc.right, cursor.x);
            EXPECT_LT(rc.right, 1920);
            EXPECT_EQ(menu.Text(L"Menu_Tray_Exit"), L"退出");
            // Closed before the next point, so that the next Find cannot return this menu.
            ASSERT_TRUE(menu.PressKey(VK_ESCAPE));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// ---- Controls -------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheLeftBarNamesTheCurrentTabAndTheHoveredOne) {
    RunOne([&](MainSession& main) {
        UiWindow& window = main.window;
        // The sign-in's own showTab has run: it names the tabs (the layout leaves them blank).
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        ASSERT_TRUE(main.Until([&] { return window.Text(L"lbl_startMeeting") == L"开始"; }));
        // No tab chosen yet: the meeting tab's label names it.
        EXPECT_EQ(window.Text(L"lbl_startMeeting"), L"开始");
        EXPECT_EQ(window.Text(L"lbl_mail"), L"");
        // The current tab's button has two texts: the label shows the tab's name at rest and
        // another one while hovered. Moving to the next button must bring the first one back.
        ASSERT_TRUE(window.Hover(L"btn_startMeeting"));
        EXPECT_EQ(window.Text(L"lbl_startMeeting"), L"开会");
        ASSERT_TRUE(window.Hover(L"btn_mail"));
        EXPECT_EQ(window.Text(L"lbl_startMeeting"), L"开始");
        EXPECT_EQ(window.Text(L"lbl_mail"), L"通讯录");

        // The click makes the schedule the current tab, so its label stays when the mouse moves
        // on, and the meeting tab loses the label it had as the default.
        ASSERT_TRUE(window.Click(L"btn_schedule"));
        EXPECT_EQ(window.Text(L"lbl_schedule"), L"日程");
        EXPECT_EQ(window.Text(L"lbl_startMeeting"), L"");
        ASSERT_TRUE(window.Hover(L"btn_file"));  // leaves the schedule button
        EXPECT_EQ(window.Text(L"lbl_mail"), L"");
        EXPECT_EQ(window.Text(L"lbl_file"), L"文件");
        EXPECT_EQ(window.Text(L"lbl_schedule"), L"日程");
        // Hovering a button that is not the current tab names it just for as long as the mouse is
        // there, so the file label empties while the schedule's remains.
        ASSERT_TRUE(window.Hover(L"btn_manager"));
        EXPECT_EQ(window.Text(L"lbl_file"), L"");
        EXPECT_EQ(window.Text(L"lbl_manager"), L"管理后台");

        // The management platform opens outside: its label goes, the tab shown stays.
        ASSERT_TRUE(window.Click(L"btn_manager"));
        EXPECT_EQ(window.Text(L"lbl_manager"), L"");
        EXPECT_EQ(window.Text(L"lbl_schedule"), L"日程");
        // Here the current tab does change: the schedule label empties, and mail keeps the name it
        // had so far shown only on hover.
        ASSERT_TRUE(window.Click(L"btn_mail"));
        EXPECT_EQ(window.Text(L"lbl_mail"), L"通讯录");
        EXPECT_EQ(window.Text(L"lbl_schedule"), L"");
        EXPECT_EQ(window.Text(L"lbl_manager"), L"");
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheOfflineNoticeShowsBesideItsButtonAndGoesWithTheWindow) {
    // Declared outside the run so that the handle can still be tested once the main window is
    // gone.
    HWND notice = nullptr;
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        UiWindow tips = main.driver.Find(L"COfflineTips");
        ASSERT_TRUE(tips.IsOpen());
        notice = tips.Handle();
        // The notice window exists from the sign-in on but stays hidden until the button is
        // hovered or clicked.
        EXPECT_FALSE(tips.IsShown());
        // The IM channel shows the indicator while it is offline.
        main.window.Control(L"layout_offline_tips")->SetVisible(true);
        ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"btn_offline_tips"); }));
        ASSERT_TRUE(main.window.Hover(L"btn_offline_tips"));
        EXPECT_TRUE(tips.IsShown());
        POINT corner{main.window.Control(L"btn_offline_tips")->GetPos().right,
                     main.window.Control(L"btn_offline_tips")->GetPos().top};
        // The button's corner is relative to the main window's client area and the notice's
        // rectangle is in screen coordinates, so the point is converted before the two are
        // compared.
        ClientToScreen(main.Handle(), &corner);
        EXPECT_EQ(tips.Rect().left, corner.x + 3);
        EXPECT_EQ(tips.Rect().top, corner.y);
        // Moving to another control hides the notice, so the click that follows has to show it
        // again.
        ASSERT_TRUE(main.window.Hover(L"label_AppName"));
        EXPECT_FALSE(tips.IsShown());
        ASSERT_TRUE(main.window.Click(L"btn_offline_tips"));
        EXPECT_TRUE(tips.IsShown());
        main.Close(CLOSE_CODE_QUIT);
    });
    // Hiding would not be enough: the notice's window must be destroyed by the end of the run.
    EXPECT_FALSE(IsWindow(notice));
}

TEST_F(MainWindowTest, TheAccountPopUpOpensBesideThePhotoAtEachDpi) {
    for (UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        win32::testing::SetScreen(1920, 1080, dpi);
        RunOne([&](MainSession& main) {
            // The gaps of 17 and 13 scale to 25.5 and 19.5 at 144 dpi. The cut comes after the
            // full sum, so for a photo edge at 100 on the screen the left becomes 125 and the top
            // 80.
            const double scale = dpi / 96.0;
            const RECT photo = main.window.Control(L"header_photo_btn")->GetPos();
            const RECT frame = main.window.Rect();
            bool opened = false;
            main.driver.WhenModal(L"PersonalInfoWnd", [&](UiWindow& popup) {
                opened = true;
                const RECT rc = popup.Rect();
                EXPECT_EQ(rc.left, static_cast<int>(frame.left + photo.right + 17 * scale));
                EXPECT_EQ(rc.top, static_cast<int>(frame.top + photo.top - 13 * scale));
                // Comparing the masked value with both flags requires both to be set; a plain test
                // for non-zero would pass with one of them.
                EXPECT_EQ(popup.ExStyle() & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
                          static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
                // The click below returns after the pop-up has closed, so the pop-up is ended
                // here, and opened can be checked straight after the click.
                EXPECT_TRUE(popup.PressKey(VK_ESCAPE));
            });
            ASSERT_TRUE(main.window.Click(L"header_photo_btn"));
            EXPECT_TRUE(opened);
            main.Close(CLOSE_CODE_QUIT);
        });
        win32::testing::ResetScreen();
    }
}

}  // namespace
