// What the portal's pages and the page bridge post to the main window: load ends and errors per
// tab, the page windows (one of each kind, a second request loading in the open one), the voice
// window, the meeting commands handed to the engine, hands, the webinar chat, the live start,
// the user information from the page, the schedule refresh and the contact page's toasts.
#include <memory>
#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "cef/String.h"
#include "cef/testing/CefTesting.h"
#include "meetingsdk/ChatController.h"
#include "net/HttpRequest.h"
#include "ui/MainWindowFixture.h"
#include "ui/MainWindowPages.h"
#include "win32/Win32.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::PageRequests;
using uitest::PagesLoaded;
using uitest::ScriptsRun;
using uitest::UiWindow;
using uitest::Webkit;
using namespace std::chrono_literals;

// Ready for page messages: the pages loaded and the meeting account logged in.
void PostUrl(HWND window, UINT message, HWND host, const std::wstring& url) {
    // The text is allocated on the heap and handed over with the message, because PostMessageW
    // returns before the window reads it and a local would be gone by then. The handler that
    // receives the message owns the string and frees it.
    PostMessageW(window, message, reinterpret_cast<WPARAM>(host),
                 reinterpret_cast<LPARAM>(new CefString(url)));
}

// Measures the inner area without title bar and frame. The rectangle starts zeroed, so a failed
// call gives 0 by 0 and not random numbers.
SIZE ClientSize(HWND window) {
    RECT rc{};
    GetClientRect(window, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// For each tab, an error is posted first and then a load end for the same browser and its current
// address. The error page must stay, so a late load end cannot bring a failed page back.
TEST_F(MainWindowTest, ALoadErrorKeepsItsTabFailedThroughALaterLoadEnd) {
    struct Tab {
        LPCTSTR webkit;
        LPCTSTR button;
    };
    const Tab tabs[] = {{L"meeting_ie", L"btn_startMeeting"},
                        {L"contact_ie", L"btn_mail"},
                        {L"schedule_ie", L"btn_schedule"},
                        {L"file_ie", L"btn_file"}};
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        for (const Tab& tab : tabs) {
            SCOPED_TRACE(tab.webkit);
            DuiLib::CCEFWebkitUI* webkit = Webkit(main.window, tab.webkit);
            const int id = webkit->GetBrowserIdentifier();
            // Selecting the tab must bring its page to the front first. Otherwise the error page
            // still showing from the previous tab could satisfy the wait below.
            ASSERT_TRUE(main.window.Click(tab.button));
            EXPECT_TRUE(main.window.IsControlVisible(tab.webkit));
            PostMessageW(main.Handle(), WM_WEB_LOAD_ERROR, static_cast<WPARAM>(id), 0);
            ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"ie_error"); }));
            // The browser id travels where other messages carry a window handle. It is widened to
            // intptr_t first, so that the integer has the size of a pointer before the cast.
            PostUrl(main.Handle(), WM_WEB_LOAD_END, reinterpret_cast<HWND>(static_cast<intptr_t>(id)),
                    webkit->GetURL().ToWString());
            // The expected outcome is that nothing changes, which gives no condition to wait for.
            // The window gets 100 ms to handle the load end, and then both controls are checked.
            main.Until([] { return false; }, 100ms);
            EXPECT_TRUE(main.window.IsControlVisible(L"ie_error"));
            EXPECT_FALSE(main.window.IsControlVisible(tab.webkit));
        }
        // A load end of no tab's browser only frees its address.
        PostUrl(main.Handle(), WM_WEB_LOAD_END, reinterpret_cast<HWND>(intptr_t{987654}),
                L"https://elsewhere/");
        main.Until([] { return false; }, 100ms);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// The second request is posted while the first window is still open and modal. It must change the
// address in that window, and the count of open page windows must stay at one.
TEST_F(MainWindowTest, EachPageWindowOpensOnceAndLoadsASecondRequestInTheOpenWindow) {
    struct Kind {
        UINT message;
        std::wstring title;
    };
    const Kind kinds[] = {{WM_WEB_SHOW_HISTORY_MEETING_DETAILS, L"会议详情"},
                          {WM_WEB_SHOW_INDIVIDUAL_DIALOG, L"个人信息"},
                          {WM_WEB_SHOW_MY_MEETING_DIALOG, L"我的会议"}};
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.message);
            const std::wstring first = service_.WideUrl("/win/first");
            const std::wstring second = service_.WideUrl("/win/second");
            // Set inside the modal handler once its checks have run, this flag tells the outer
            // wait that the window did open.
            bool checked = false;
            // The handler has to be registered before the first request is posted, as it runs
            // while the page window is open. It keeps messages moving with main.Until, so the main
            // window can still take the second request.
            main.driver.WhenModal(L"WebBorwer", [&](UiWindow& page) {
                EXPECT_EQ(page.Title(), kind.title);
                EXPECT_EQ(page.Text(L"lbl_name"), kind.title);
                const SIZE size = ClientSize(page.Handle());
                EXPECT_EQ(size.cx, 400);
                EXPECT_EQ(size.cy, 680);
                EXPECT_TRUE(main.Until([&] { return Webkit(page, L"ie")->GetURL().ToWString() == first; }));
                PostUrl(main.Handle(), kind.message, main.Handle(), second);
                EXPECT_TRUE(main.Until([&] { return Webkit(page, L"ie")->GetURL().ToWString() == second; }));
                EXPECT_EQ(main.driver.FindAll(L"WebBorwer").size(), 1u);
                checked = true;
                EXPECT_TRUE(page.CloseBox());
            });
            PostUrl(main.Handle(), kind.message, main.Handle(), first);
            ASSERT_TRUE(main.Until([&] { return checked; }));
            // The next kind uses the same window name, so the old window must be gone before
            // another opens or the count of one would be wrong.
            ASSERT_TRUE(main.Until([&] { return main.driver.FindAll(L"WebBorwer").empty(); }));
        }
        // The add-participant request opens nothing; its address is only freed.
        PostUrl(main.Handle(), WM_WEB_SHOW_ADD_PARTICIPANT_DIALOG, main.Handle(), L"https://x/");
        main.Until([] { return false; }, 100ms);
        EXPECT_TRUE(main.driver.FindAll(L"WebBorwer").empty());
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Opens the voice window by a page message and, from inside its modal handler, sends the same
// message again and then the contact page's close. A repeated request must show the existing
// window and not make another.
TEST_F(MainWindowTest, TheVoiceWindowIsRaisedWhenOpenAndClosedByTheContactPage) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        bool closed = false;
        main.driver.WhenModal(L"WebBorwer", [&](UiWindow& voice) {
            EXPECT_EQ(voice.Title(), L"会议控制");
            const SIZE size = ClientSize(voice.Handle());
            EXPECT_EQ(size.cx, 800);
            EXPECT_EQ(size.cy, 600);
            EXPECT_TRUE(main.Until([&] {
                // The path is joined without a slash of its own, so BaseUrl has to end in one.
                return Webkit(voice, L"ie")->GetURL().ToString() == service_.BaseUrl() + "win/voiceControl";
            }));
            ::ShowWindow(voice.Handle(), SW_HIDE);
            // The window was hidden just before, so being shown again can only come from this
            // second request.
            PostMessageW(main.Handle(), WM_WEB_JOIN_VOICE_MEETING, 0, 0);
            EXPECT_TRUE(main.Until([&] { return voice.IsShown(); }));
            EXPECT_EQ(main.driver.FindAll(L"WebBorwer").size(), 1u);
            PostMessageW(main.Handle(), WM_CONTACT_CLOSE_VOICE_CONTROL, 0, 0);
            // The flag takes the result of the wait, so the outer wait succeeds only if the window
            // really closed and not merely because the handler ran.
            closed = main.Until([&] { return !voice.IsOpen(); });
        });
        PostMessageW(main.Handle(), WM_WEB_JOIN_VOICE_MEETING, 0, 0);
        ASSERT_TRUE(main.Until([&] { return closed; }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Most commands go through one table, where each is posted alone and its engine call awaited
// before the next. The rename and the webinar chat are handled apart, because their messages carry
// heap objects.
TEST_F(MainWindowTest, MeetingCommandsOfThePagesGoToTheEngine) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        ASSERT_TRUE(main.EnterMeeting());
        // The lambda is called on the spot, so the participant can be set up in several steps
        // while the id stays const.
        const unsigned int bob = [] {
            HLVSDK::testing::Person person;
            person.name = L"Bob";
            return HLVSDK::testing::AddParticipant(person);
        }();
        // Lets the window handle the arrival of the new participant before commands that name him
        // are posted.
        main.Until([] { return false; }, 100ms);
        const std::string id = std::to_string(bob);
        // The hand message chooses its operation by lParam: 2 raises the own hand, 1 lowers all
        // hands, and 0 lowers the hand of the user in wParam. For the chime and mute messages,
        // wParam is the switch: 1 arrives at the engine as true and 0 as false.
        uitest::ExpectEngineCalls(
            main, {
                      {WM_WEB_LOCK_MEETING, 0, 0, "meeting.LockMeeting", ""},
                      {WM_WEB_UNLOCK_MEETING, 0, 0, "meeting.UnlockMeeting", ""},
                      {WM_WEB_PLAY_CHIME, 1, 0, "audio.EnablePlayChimeWhenEnterOrExit", "true"},
                      {WM_WEB_MUTE_ON_ENTRY, 0, 0, "audio.EnableMuteOnEntry", "false"},
                      {WM_WEB_RAISE_HAND, 0, 2, "participants.RaiseHand", ""},
                      {WM_WEB_RAISE_HAND, 0, 1, "participants.LowerAllHands", ""},
                      {WM_WEB_RAISE_HAND, bob, 0, "participants.LowerHand", id},
                      {WM_WEB_SET_AS_HOST, bob, 0, "participants.MakeHost", id},
                      {WM_WEB_REMOVE_USER, bob, 0, "participants.ExpelUser", id},
                  });

        // A new name: the engine is told and the name freed.
        const unsigned int self = HLVSDK::testing::SelfUserId();
        const int renames = HLVSDK::testing::CallCount("participants.ChangeUserName");
        // The name is a heap string in wParam that passes to the receiver, while lParam says whose
        // name it is. The expected argument text therefore starts with the own user id, followed
        // by the new name.
        PostMessageW(main.Handle(), WM_WEB_CHANGE_USER_NAME,
                     reinterpret_cast<WPARAM>(new std::wstring(L"Ann B")), static_cast<LPARAM>(self));
        ASSERT_TRUE(main.Until(
            [&] { return HLVSDK::testing::CallCount("participants.ChangeUserName") == renames + 1; }));
        EXPECT_EQ(HLVSDK::testing::LastCall("participants.ChangeUserName")->arguments,
                  std::to_string(self) + ",Ann B,true");

        // The webinar chat: the record carries the text.
        auto* record = new HLVSDK::WebinarChatMessage();
        // Only the receiver is filled in here. The text travels as a second heap string in lParam,
        // and the engine call must bring the two together.
        record->receiverUserId = static_cast<int32_t>(bob);
        PostMessageW(main.Handle(), WM_WEB_SEND_WEBINAR_CHAT, reinterpret_cast<WPARAM>(record),
                     reinterpret_cast<LPARAM>(new std::wstring(L"hello")));
        ASSERT_TRUE(main.Until([&] { return HLVSDK::testing::CallCount("chat.SendWebinarChat") == 1; }));
        // Searches for the text and receiver as one piece, since whatever comes before them in the
        // argument list is not part of this check.
        EXPECT_NE(HLVSDK::testing::LastCall("chat.SendWebinarChat")->arguments.find(",hello," + id),
                  std::string::npos);

        main.Close(CLOSE_CODE_QUIT);
    });
}

// The same message is sent without and then with a current meeting. The record is written straight
// into the session, so no engine meeting is needed.
TEST_F(MainWindowTest, ALiveStartMarksTheCurrentMeetingOnlyWhenThereIsOne) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        // Empties the record first, so the message finds no meeting and must not leave a live mark
        // on an empty one.
        session.resetCurrentMeetingInfo();
        PostMessageW(main.Handle(), WM_WEB_START_LIVE_STREAM, 0, 1);
        main.Until([] { return false; }, 100ms);
        EXPECT_FALSE(session.getCurrentMeetingInfo().WithLive);

        JoinMeetingInfo meeting;
        meeting.MeetingNo = 5550001;
        meeting.MeetingId = L"m-1";
        session.setCurrentMeetingInfo(meeting);
        PostMessageW(main.Handle(), WM_WEB_START_LIVE_STREAM, 0, 0);
        ASSERT_TRUE(main.Until([&] { return session.getCurrentMeetingInfo().WithLive; }));
        // The record was set by hand and no meeting end will clear it, so it is removed before the
        // window closes.
        session.resetCurrentMeetingInfo();
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheUserInformationOfThePageTakesOnlyACloudDriveBinding) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        // The file page has already loaded once or more by now, so the later checks compare with
        // this count and not with fixed numbers.
        const size_t before = PageRequests(service_, "/win/file");
        // Three inputs that must change nothing: an object without the binding, text that is not
        // JSON, and null, which is valid JSON but no object.
        for (const char* json : {"{\"Name\":\"x\"}", "not json", "null"}) {
            PostMessageW(main.Handle(), WM_WEB_UPDATE_USER_INFO, 0,
                         reinterpret_cast<LPARAM>(new std::string(json)));
        }
        main.Until([] { return false; }, 200ms);
        EXPECT_FALSE(session.getLoginInfo()->BindingPellum);
        EXPECT_EQ(PageRequests(service_, "/win/file"), before);

        PostMessageW(main.Handle(), WM_WEB_UPDATE_USER_INFO, 0,
                     reinterpret_cast<LPARAM>(new std::string("{\"BindingPellum\":true}")));
        ASSERT_TRUE(main.Until([&] { return session.getLoginInfo()->BindingPellum; }));
        // The binding must also reload the file page, and exactly one more request than before is
        // accepted.
        ASSERT_TRUE(main.Until([&] { return PageRequests(service_, "/win/file") == before + 1; }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheSchedulePageIsRefreshedAndTheContactPagesToastsShow) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        DuiLib::CCEFWebkitUI* schedule = Webkit(main.window, L"schedule_ie");
        PostMessageW(main.Handle(), WM_WEB_UPDATE_SCHEDULE, 0, 0);
        ASSERT_TRUE(main.Until([&] {
            const auto scripts = ScriptsRun(schedule);
            // The list is tested for being empty first, because back() on an empty vector is
            // undefined. Only the last script counts, as the page may have run others before.
            return !scripts.empty() && scripts.back() == L"updateSchedule()";
        }));

        std::vector<std::wstring> toasts;
        // The toasts are taken one at a time, so the collected texts follow the order of the
        // messages and can be compared as a whole list.
        for (UINT message : {WM_CONTACT_SYNC_COMPLETE, WM_CONTACT_SYNC_FAILED, WM_CONTACT_INVALID_JSON}) {
            main.driver.WhenModal(L"AlertWnd", [&](UiWindow& toast) {
                toasts.push_back(toast.Text(L"lbl_msg"));
                // Posts the timer message to the toast directly, so it need not wait for its own
                // time to run out.
                PostMessageW(toast.Handle(), WM_TIMER, 1, 0);
            });
            PostMessageW(main.Handle(), message, 0, 0);
            ASSERT_TRUE(main.Until([&] { return main.driver.PendingActions() == 1; }));
        }
        EXPECT_EQ(toasts,
                  (std::vector<std::wstring>{L"通讯录同步完成", L"通讯录同步失败", L"通讯录,无效JSON数据"}));
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
