// The meeting-engine stand-in as its callers see it: results and events arrive later, on the
// thread that started the engine, in the engine's order; missing objects and injected codes
// behave as a real engine's failures do; raw audio comes on a thread of its own.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "meetingsdk/Sdk.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/ScratchHome.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/Pump.h"

namespace {

namespace fake = HLVSDK::testing;
using win32::testing::PumpUntil;

// Turns every callback into one line of text, so a test can compare both the order and the values
// with a single list. The account pointer is tested for null, which makes visible at which login
// status the engine hands an account over.
struct AuthEvents : HLVSDK::IAuthServiceEvent {
    void onAuthenticationResult(int result) override { log.push_back("auth " + std::to_string(result)); }
    void onLoginResult(int status, HLVSDK::IAccountInfo* account) override {
        log.push_back("login " + std::to_string(status) + (account ? " with account" : ""));
    }
    void onLogout() override { log.push_back("logout"); }
    void onIdentityExpired() override { log.push_back("expired"); }
    void onAccountNotice() override { log.push_back("notice"); }
    std::vector<std::string> log;
};

// Keeps what each callback was told, together with what the service answered at that moment and
// the thread it ran on. The service pointer is borrowed and must stay valid as long as callbacks
// can arrive.
struct StatusEvents : HLVSDK::IMeetingServiceEvent {
    explicit StatusEvents(HLVSDK::IMeetingService* service) : service(service) {}
    void onMeetingStatusChanged(int status, int result) override {
        // What the status query answers while the listener hears about it.
        seen.push_back({status, result, service->GetMeetingStatus(), std::this_thread::get_id()});
    }
    void onNetworkWarning(int) override {}
    void onMeetingDetailsChanged(HLVSDK::IMeetingInfo*) override {}
    void onActivitiesSuspended() override {}
    struct Seen {
        int status, result, queried;
        std::thread::id thread;
    };
    HLVSDK::IMeetingService* service;
    std::vector<Seen> seen;
};

// Records spotlight changes only; the remaining callbacks are empty because the interface requires
// them. The thread id is stored with each entry so that a test can tell where delivery took place.
struct VideoEvents : HLVSDK::IMeetingVideoCtrlEvent {
    void onUserVideoStatusChange(unsigned int, int) override {}
    void onSpotlightVideoChangeNotification(bool on, unsigned int userId) override {
        spotlights.push_back({on, userId, std::this_thread::get_id()});
    }
    void onHostAsksToStartVideo() override {}
    void onActiveSpeakerVideoChanged(unsigned int) override {}
    void onActiveVideoChanged(unsigned int) override {}
    struct Spotlight {
        bool on;
        unsigned int userId;
        std::thread::id thread;
    };
    std::vector<Spotlight> spotlights;
};

// The engine's state belongs to the whole process, so it is reset before and after every test;
// otherwise scripted results or a running meeting would carry over. The services are reached
// through plain pointers that the fixture does not delete.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        // The engine is initialised before any service is created. A failed ASSERT in SetUp keeps
        // the test body from running with null services.
        HLVSDK::InitParam param;
        param.webDomain = L"https://meeting.test";
        ASSERT_EQ(HLVSDK::InitSDK(param), HLVSDK::SDKERR_OK);
        ASSERT_EQ(HLVSDK::CreateAuthService(&auth_), HLVSDK::SDKERR_OK);
        ASSERT_EQ(HLVSDK::CreateMeetingService(&meeting_), HLVSDK::SDKERR_OK);
        // The listener is a member of the fixture, so it outlives the test body and is still there
        // when TearDown resets the engine.
        auth_->SetEvent(&authEvents_);
    }
    void TearDown() override { fake::Reset(); }

    void LogIn() {
        HLVSDK::AuthParam credentials{L"app-key", L"app-secret"};
        ASSERT_EQ(auth_->SDKAuth(credentials), HLVSDK::SDKERR_OK);
        HLVSDK::LoginParam login;
        login.userName = L"ann@example.test";
        login.password = L"pw";
        // The login has to wait for the authentication result, not just for the accepted call:
        // Login is refused with SDKERR_NOT_AUTHENTICATED until the engine counts as authenticated.
        ASSERT_TRUE(PumpUntil([] { return fake::IsAuthenticated(); }));
        ASSERT_EQ(auth_->Login(login), HLVSDK::SDKERR_OK);
        ASSERT_TRUE(PumpUntil([this] { return auth_->GetLoginStatus() == HLVSDK::LOGIN_SUCCESS; }));
    }

    // Leaves the test in a running meeting as a signed-in user. The join is accepted at once but
    // completes later, and a user id other than 0 is taken as the sign that this client is in.
    void JoinMeeting() {
        LogIn();
        HLVSDK::JoinParam join;
        join.userType = HLVSDK::USER_TYPE_SIGNED_IN;
        join.meetingNumber = 123456789;
        join.displayName = L"Ann";
        ASSERT_EQ(meeting_->Join(join), HLVSDK::SDKERR_OK);
        ASSERT_TRUE(PumpUntil([] { return fake::SelfUserId() != 0; }));
    }

    testsupport::ScratchHome home_;
    HLVSDK::IAuthService* auth_ = nullptr;
    HLVSDK::IMeetingService* meeting_ = nullptr;
    AuthEvents authEvents_;
};

TEST_F(EngineTest, AuthenticationAndLoginReportLaterInTheEnginesOrder) {
    HLVSDK::AuthParam credentials{L"app-key", L"app-secret"};
    ASSERT_EQ(auth_->SDKAuth(credentials), HLVSDK::SDKERR_OK);
    EXPECT_TRUE(authEvents_.log.empty()) << "results never arrive inside the call";
    ASSERT_TRUE(PumpUntil([this] { return !authEvents_.log.empty(); }));

    HLVSDK::LoginParam login;
    login.userName = L"ann@example.test";
    login.password = L"secret-password";
    ASSERT_EQ(auth_->Login(login), HLVSDK::SDKERR_OK);
    // One login reports twice, first status 1 and then status 2 with the account, so with the
    // authentication line the log reaches three entries. The waits go by length only; the
    // comparison below checks content and order.
    ASSERT_TRUE(PumpUntil([this] { return authEvents_.log.size() == 3; }));
    ASSERT_EQ(auth_->Logout(), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([this] { return authEvents_.log.size() == 4; }));
    EXPECT_EQ(authEvents_.log,
              (std::vector<std::string>{"auth 0", "login 1", "login 2 with account", "logout"}));

    // The remembered account is in the engine's cache, without its password.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(std::filesystem::path(fake::AccountCachePath()).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM hlv_user_account_enc", -1, &row, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    std::string columns;
    // All columns are joined into one text, so the check for the address and the password does not
    // depend on which column holds what.
    for (int i = 0; i < sqlite3_column_count(row); ++i)
        columns += reinterpret_cast<const char*>(sqlite3_column_text(row, i)) + std::string(" ");
    EXPECT_NE(columns.find("ann@example.test"), std::string::npos);
    EXPECT_EQ(columns.find("secret-password"), std::string::npos);
    sqlite3_finalize(row);
    sqlite3_close(db);
    // The engine's record of calls must not contain credentials either. The word searched for is
    // part of both the app secret and the login password, so one search covers the two.
    for (const fake::Call& call : fake::Calls())
        EXPECT_EQ(call.arguments.find("secret"), std::string::npos) << call.operation;
}

// Failures come by two routes: a scripted result lets the call succeed and reports the code later
// through the listener, while an injected result is returned by the call itself.
TEST_F(EngineTest, ScriptedFailuresReportTheirCodes) {
    fake::SetAuthResult(5);
    HLVSDK::AuthParam credentials{L"app-key", L"app-secret"};
    ASSERT_EQ(auth_->SDKAuth(credentials), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([this] { return !authEvents_.log.empty(); }));
    EXPECT_EQ(authEvents_.log.back(), "auth 5");
    // Refused directly by the call, with no event, because the authentication before it ended with
    // code 5.
    EXPECT_EQ(auth_->Login(HLVSDK::LoginParam{1, L"ann@example.test", L"pw", false}),
              HLVSDK::SDKERR_NOT_AUTHENTICATED);

    fake::SetAuthResult(0);
    fake::SetLoginStatus(HLVSDK::LOGIN_FAILED);
    ASSERT_EQ(auth_->SDKAuth(credentials), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([] { return fake::IsAuthenticated(); }));
    ASSERT_EQ(auth_->Login(HLVSDK::LoginParam{1, L"ann@example.test", L"pw", false}), HLVSDK::SDKERR_OK);
    // Only the last entry is compared, since the log still holds the lines of the earlier
    // authentication and of the login's start. It cannot be empty here.
    ASSERT_TRUE(PumpUntil([this] { return authEvents_.log.back() == "login 3"; }));
    EXPECT_EQ(auth_->Logout(), HLVSDK::SDKERR_WRONG_STATE) << "nobody is logged in";

    // An injected code wins over the engine's own check of its state. LockMeeting gives 8 while it
    // is set and falls back to SDKERR_WRONG_STATE once it is cleared.
    fake::SetResult("meeting.LockMeeting", 8);
    EXPECT_EQ(meeting_->LockMeeting(), 8);
    fake::ClearResult("meeting.LockMeeting");
    EXPECT_EQ(meeting_->LockMeeting(), HLVSDK::SDKERR_WRONG_STATE) << "no meeting runs";
}

// Two joins on one listener: a meeting that reconnects and is left, then a join that fails. The
// listener is set before the first join so that the opening statuses are recorded too.
TEST_F(EngineTest, StatusSequencesArriveInOrderAndTheQueryFollowsThem) {
    StatusEvents events(meeting_);
    meeting_->SetEvent(&events);
    JoinMeeting();
    EXPECT_NE(meeting_->GetMeetingInfo(), nullptr);
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_RECONNECTING);
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_IN_MEETING);
    ASSERT_EQ(meeting_->Leave(false), HLVSDK::SDKERR_OK);
    // Six entries by now: 1 and 3 from the join, 5 and 3 from the two raised statuses, 4 and 7
    // from leaving. Waiting for the last one also makes sure that the meeting has ended before its
    // info is asked for.
    ASSERT_TRUE(PumpUntil([&] { return events.seen.size() == 6; }));
    EXPECT_EQ(meeting_->GetMeetingInfo(), nullptr);

    // Each pair is a status and its result code, delivered in place of the normal join statuses.
    // The 13 has to reach the listener unchanged, together with status 6.
    fake::SetJoinSequence({{1, 0}, {6, 13}, {7, 0}});
    HLVSDK::JoinParam join;
    join.meetingNumber = 42;
    ASSERT_EQ(meeting_->Join(join), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([&] { return events.seen.size() == 9; }));

    std::vector<std::pair<int, int>> order;
    for (const auto& seen : events.seen) {
        order.emplace_back(seen.status, seen.result);
        // The query must match the status being delivered, not the last one waiting in the queue.
        // During the entry for 1 in the second join it has to answer 1, although 6 and 7 are to
        // follow.
        EXPECT_EQ(seen.queried, seen.status);
        EXPECT_EQ(seen.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                         {1, 0}, {3, 0}, {5, 0}, {3, 0}, {4, 0}, {7, 0}, {1, 0}, {6, 13}, {7, 0}}));
}

TEST_F(EngineTest, EventsOfCallsFromOtherThreadsArriveOnTheMainThread) {
    VideoEvents events;
    JoinMeeting();
    fake::MakeHost(fake::SelfUserId());
    fake::Person bob;
    bob.name = L"Bob";
    unsigned int other = fake::AddParticipant(bob);
    HLVSDK::IMeetingVideoController* video = meeting_->GetVideoController();
    video->SetEvent(&events);
    // The call is made on another thread, and its return value is checked there. The event it
    // causes must not be delivered on that thread.
    std::thread renderer([&] { EXPECT_EQ(video->SpotlightVideo(true, other), HLVSDK::SDKERR_OK); });
    // Joining before the list is read means the call has finished and no other thread can touch
    // the list. An empty list then shows that the event is waiting for the main thread to pump.
    renderer.join();
    EXPECT_TRUE(events.spotlights.empty());
    ASSERT_TRUE(PumpUntil([&] { return !events.spotlights.empty(); }));
    EXPECT_TRUE(events.spotlights[0].on);
    EXPECT_EQ(events.spotlights[0].userId, other);
    EXPECT_EQ(events.spotlights[0].thread, std::this_thread::get_id());
    EXPECT_EQ(fake::SpotlightUser(), static_cast<int>(other));

    // A listener cleared before delivery hears nothing; a marker posted after it shows that
    // the engine's queue has moved past the spotlight event.
    ASSERT_EQ(video->SpotlightVideo(false, other), HLVSDK::SDKERR_OK);
    video->SetEvent(nullptr);
    // The marker goes to the authentication listener, which is still set, while the video listener
    // has just been cleared.
    fake::Raise<HLVSDK::IAuthServiceEvent>([](HLVSDK::IAuthServiceEvent& e) { e.onAccountNotice(); });
    // The log already has entries from logging in, so the last line is compared and not the
    // length.
    ASSERT_TRUE(PumpUntil([this] { return !authEvents_.log.empty() && authEvents_.log.back() == "notice"; }));
    EXPECT_EQ(events.spotlights.size(), 1u);
}

// Id 0 stands for the caller, and the object returned carries the real id, not 0. An id that
// nobody has gives null, and the list has one entry as long as no participant was added.
TEST_F(EngineTest, UserIdZeroAnswersAsThisClient) {
    JoinMeeting();
    HLVSDK::IMeetingParticipantsController* participants = meeting_->GetParticipantsController();
    HLVSDK::IUserInfo* self = participants->GetUserByUserID(0);
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->IsMySelf());
    EXPECT_EQ(self->GetUserID(), fake::SelfUserId());
    EXPECT_STREQ(self->GetUserName(), L"Ann");
    EXPECT_EQ(self->GetAllowTalk(), nullptr) << "no allow-talk value outside a webinar";
    EXPECT_EQ(participants->GetUserByUserID(999), nullptr);
    EXPECT_EQ(participants->GetParticipantsList()->GetCount(), 1);
}

TEST_F(EngineTest, MissingObjectsAreNotHandedOut) {
    // Each name switches off one object, and each has its getter in the checks below. A new
    // controller needs an entry in both places.
    for (const char* object : {"audio", "chat", "participants", "recording", "remote", "share", "video",
                               "h323", "ui", "webinar", "qa", "livestream", "waitingroom", "configuration"})
        fake::SetMissing(object);
    EXPECT_EQ(meeting_->GetAudioController(), nullptr);
    EXPECT_EQ(meeting_->GetChatController(), nullptr);
    EXPECT_EQ(meeting_->GetParticipantsController(), nullptr);
    EXPECT_EQ(meeting_->GetRecordingController(), nullptr);
    EXPECT_EQ(meeting_->GetRemoteController(), nullptr);
    EXPECT_EQ(meeting_->GetShareController(), nullptr);
    EXPECT_EQ(meeting_->GetVideoController(), nullptr);
    EXPECT_EQ(meeting_->GetH323Helper(), nullptr);
    EXPECT_EQ(meeting_->GetUIController(), nullptr);
    EXPECT_EQ(meeting_->GetWebinarController(), nullptr);
    EXPECT_EQ(meeting_->GetQAController(), nullptr);
    EXPECT_EQ(meeting_->GetLiveStreamController(), nullptr);
    EXPECT_EQ(meeting_->GetWaitingRoomController(), nullptr);
    EXPECT_EQ(meeting_->GetMeetingConfiguration(), nullptr);

    // A missing service is created with success but without an object; an injected code fails.
    fake::SetMissing("setting");
    // Starts as an invalid pointer that is not null, so the null found afterwards must have been
    // written by the call. It is only compared, never used.
    HLVSDK::ISettingService* settings = reinterpret_cast<HLVSDK::ISettingService*>(1);
    EXPECT_EQ(HLVSDK::CreateSettingService(&settings), HLVSDK::SDKERR_OK);
    EXPECT_EQ(settings, nullptr);
    // The object is made available again first, so that the failure that follows comes from the
    // injected code alone.
    fake::SetMissing("setting", false);
    fake::SetResult("CreateSettingService", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_EQ(HLVSDK::CreateSettingService(&settings), HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_EQ(settings, nullptr);
    fake::SetMissing("hooker");
    HLVSDK::IUIHooker* hooker = nullptr;
    EXPECT_EQ(HLVSDK::RetrieveUIHooker(&hooker), HLVSDK::SDKERR_OK);
    EXPECT_EQ(hooker, nullptr);
    // This getter returns the object itself and has no error code, so a missing helper can show
    // only as null.
    fake::SetMissing("rawaudio");
    EXPECT_EQ(HLVSDK::GetAudioRawdataHelper(), nullptr);
}

// The handles are kept from while the meeting runs, because after it has ended they are the only
// way to ask whether those windows still exist.
TEST_F(EngineTest, TheMeetingWindowsLiveAsLongAsTheMeeting) {
    JoinMeeting();
    HWND first = nullptr, second = nullptr;
    ASSERT_EQ(meeting_->GetUIController()->GetMeetingUIWnd(first, second), HLVSDK::SDKERR_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, fake::MeetingWindow());
    HWND panel = fake::ControlPanel();
    wchar_t className[64] = {};
    GetClassNameW(panel, className, 64);
    EXPECT_STREQ(className, HLVSDK::kControlPanelClass);
    EXPECT_EQ(GetParent(panel), first);
    EXPECT_TRUE(IsWindowVisible(first));

    ASSERT_EQ(meeting_->Leave(false), HLVSDK::SDKERR_OK);
    // No meeting listener is set in this test, so the end is awaited through the status query.
    ASSERT_TRUE(PumpUntil([this] { return meeting_->GetMeetingStatus() == HLVSDK::MEETING_STATUS_ENDED; }));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(panel));
}

// What the subtitle windows read of the engine's windows: the panel found among the meeting
// window's descendants by its class, and both client areas on the screen.
TEST_F(EngineTest, TheMeetingWindowHoldsItsControlPanelAlongItsBottomEdgeAsItsSizeChanges) {
    JoinMeeting();
    HWND meeting = fake::MeetingWindow();
    wchar_t className[64] = {};
    GetClassNameW(meeting, className, 64);
    EXPECT_STREQ(className, HLVSDK::kMeetingWindowClass);
    // Carries the result out of the callback: a lambda that is passed as a plain function pointer
    // cannot capture anything, so the address of this object travels through the LPARAM.
    struct Search {
        HWND panel = nullptr;
    } search;
    EnumChildWindows(
        meeting,
        [](HWND window, LPARAM lParam) -> BOOL {
            char name[1024];
            GetClassNameA(window, name, sizeof name);
            // The class name is narrowed one character at a time, which gives the right text only
            // for plain ASCII names. The comparison is made in narrow text because GetClassNameA
            // is used above.
            const std::wstring wanted = HLVSDK::kControlPanelClass;
            if (std::string(name) == std::string(wanted.begin(), wanted.end()))
                reinterpret_cast<Search*>(lParam)->panel = window;
            // TRUE continues the enumeration through all descendants, so if several windows
            // matched, the last one would be kept.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    ASSERT_EQ(search.panel, fake::ControlPanel()) << "found by its class name read as narrow text";

    // The panel is a strip 60 high over the full width at the bottom: 720 - 60 = 660 and 600 - 60
    // = 540. The second case only moves the window, so the panel's place inside it stays the same.
    // The client origin equals the window's corner, so the window has no frame around its client
    // area.
    struct Case {
        RECT placed;
        POINT clientOrigin;
        std::vector<LONG> panelRect;  // in the meeting window's client area
    } cases[] = {
        {RECT{160, 90, 1440, 810}, {160, 90}, {0, 660, 1280, 720}},  // as the engine opens it
        {RECT{100, 50, 1380, 770}, {100, 50}, {0, 660, 1280, 720}},
        {RECT{0, 0, 1000, 600}, {0, 0}, {0, 540, 1000, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed.left);
        ASSERT_TRUE(MoveWindow(meeting, c.placed.left, c.placed.top, c.placed.right - c.placed.left,
                               c.placed.bottom - c.placed.top, TRUE));
        POINT origin{0, 0};
        ASSERT_TRUE(ClientToScreen(meeting, &origin));
        EXPECT_EQ(origin.x, c.clientOrigin.x);
        EXPECT_EQ(origin.y, c.clientOrigin.y);
        RECT panel;
        ASSERT_TRUE(GetWindowRect(search.panel, &panel));
        // Only the top left corner is converted; right and bottom follow by adding the size. In
        // the second case the panel lies at 100, 710, 1380, 770 on the screen, the corner becomes
        // 0, 660, and adding 1280 and 60 gives 1280, 720.
        POINT corner{panel.left, panel.top};
        ScreenToClient(meeting, &corner);
        EXPECT_EQ((std::vector<LONG>{corner.x, corner.y, corner.x + panel.right - panel.left,
                                     corner.y + panel.bottom - panel.top}),
                  c.panelRect);
    }
    EXPECT_TRUE(IsWindowVisible(search.panel));
    ShowWindow(search.panel, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(search.panel));
}

// Keeps each reported message with the kind of window it came from. MSG is stored by value, so the
// entries can be read after the callback has returned and after the window is gone.
struct HookedMessages : HLVSDK::IUIHookerEvent {
    void onUIActionNotify(int kind, MSG message) override { seen.push_back({kind, message}); }
    // The messages of one kind of window, as numbers.
    std::vector<UINT> Of(int kind) const {
        std::vector<UINT> numbers;
        for (const auto& [k, message] : seen)
            if (k == kind)
                numbers.push_back(message.message);
        return numbers;
    }
    std::vector<std::pair<int, MSG>> seen;
};

// Goes through one hooking session step by step: a move before it starts, a move, a resize,
// hiding, and the end of the meeting. Between steps the queue is drained and the record cleared,
// so that each check sees only the messages of its own step.
TEST_F(EngineTest, WhileHookingRunsTheMeetingWindowsMovesShowsAndEndAreReported) {
    JoinMeeting();
    HLVSDK::IUIHooker* hooker = nullptr;
    ASSERT_EQ(HLVSDK::RetrieveUIHooker(&hooker), HLVSDK::SDKERR_OK);
    HookedMessages hooked;
    hooker->SetEvent(&hooked);
    HWND meeting = fake::MeetingWindow();
    HWND panel = fake::ControlPanel();
    MoveWindow(meeting, 10, 10, 1280, 720, TRUE);
    // Pumping gives any report of this move the chance to arrive; without it the empty record
    // would prove nothing.
    win32::testing::PumpPending();
    EXPECT_TRUE(hooked.seen.empty()) << "nothing before hooking starts";

    ASSERT_EQ(hooker->Start(), HLVSDK::SDKERR_OK);
    // Same size, new position. The panel keeps its place inside the meeting window, so every
    // message seen must carry the meeting window's handle.
    MoveWindow(meeting, 100, 50, 1280, 720, TRUE);
    EXPECT_TRUE(hooked.seen.empty()) << "reports arrive later, on the engine's main thread";
    ASSERT_TRUE(PumpUntil([&] { return hooked.Of(HLVSDK::HOOKED_WINDOW_MEETING).size() >= 2; }));
    std::vector<UINT> moved = hooked.Of(HLVSDK::HOOKED_WINDOW_MEETING);
    EXPECT_NE(std::find(moved.begin(), moved.end(), WM_MOVE), moved.end());
    for (const auto& [kind, message] : hooked.seen) {
        EXPECT_EQ(message.hwnd, meeting);
        if (message.message == WM_MOVE) {
            // WM_MOVE packs x in the low word and y in the high word, here 100 and 50.
            EXPECT_EQ(message.lParam, MAKELPARAM(100, 50));
        }
        if (message.message == WM_WINDOWPOSCHANGED) {
            EXPECT_EQ(message.lParam, 0) << "no pointer outlives its message";
        }
    }

    win32::testing::PumpPending();
    hooked.seen.clear();
    // Same position, new size. The wait is for the panel's message, which can come only because
    // the panel was moved to the new bottom edge; the meeting window's WM_SIZE must be in the
    // record by then.
    MoveWindow(meeting, 100, 50, 1000, 600, TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !hooked.Of(HLVSDK::HOOKED_WINDOW_CONTROL_PANEL).empty(); }));
    std::vector<UINT> panelMessages = hooked.Of(HLVSDK::HOOKED_WINDOW_CONTROL_PANEL);
    EXPECT_NE(std::find(panelMessages.begin(), panelMessages.end(), WM_WINDOWPOSCHANGED), panelMessages.end())
        << "the panel followed the new size";
    std::vector<UINT> sized = hooked.Of(HLVSDK::HOOKED_WINDOW_MEETING);
    EXPECT_NE(std::find(sized.begin(), sized.end(), WM_SIZE), sized.end());

    win32::testing::PumpPending();
    hooked.seen.clear();
    ShowWindow(meeting, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !hooked.seen.empty(); }));
    // The show message has to be the first report of hiding, ahead of any position change. Its
    // wParam is 0 for hiding and would be 1 for showing.
    ASSERT_EQ(hooked.seen.front().second.message, static_cast<UINT>(WM_SHOWWINDOW));
    EXPECT_EQ(hooked.seen.front().second.wParam, 0u) << "hidden";

    win32::testing::PumpPending();
    hooked.seen.clear();
    // The hooker is not stopped first. Hooking has to last until both windows have reported
    // WM_DESTROY and must then end without a call to stop it.
    ASSERT_EQ(meeting_->Leave(false), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<UINT> ended = hooked.Of(HLVSDK::HOOKED_WINDOW_MEETING);
        return std::find(ended.begin(), ended.end(), WM_DESTROY) != ended.end();
    })) << "the meeting window's end is still reported";
    // The wait above ends with the meeting window's own WM_DESTROY, so this collects whatever the
    // panel still has in the queue.
    win32::testing::PumpPending();
    std::vector<UINT> panelEnd = hooked.Of(HLVSDK::HOOKED_WINDOW_CONTROL_PANEL);
    EXPECT_NE(std::find(panelEnd.begin(), panelEnd.end(), WM_DESTROY), panelEnd.end());
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(fake::IsHooking()) << "leaving the meeting ends hooking";
}

// The callbacks run on the engine's audio thread while the test reads the results on its own, so
// every access to the collections goes through the mutex.
struct AudioSink : HLVSDK::IAudioRawDataDelegate {
    void onMixedAudioRawDataReceived(HLVSDK::AudioRawData* data) override {
        std::lock_guard<std::mutex> lock(mutex);
        sizes.push_back(data->GetBufferLen());
        threads.insert(std::this_thread::get_id());
        // Puts rate and channel count into one number: 32000 Hz with one channel gives 320001. A
        // set keeps one entry as long as all frames agree.
        rates.insert(data->GetSampleRate() * 10 + data->GetChannelNum());
    }
    void onOneWayAudioRawDataReceived(HLVSDK::AudioRawData*, uint32_t userId) override {
        std::lock_guard<std::mutex> lock(mutex);
        users.insert(userId);
    }
    std::mutex mutex;
    std::vector<unsigned int> sizes;
    std::set<std::thread::id> threads;
    std::set<unsigned int> rates;
    std::set<uint32_t> users;
};

TEST_F(EngineTest, RawAudioComesInTenMillisecondFramesOnTheAudioThread) {
    AudioSink sink;
    HLVSDK::IAudioRawDataHelper* helper = HLVSDK::GetAudioRawdataHelper();
    ASSERT_EQ(helper->Subscribe(&sink), HLVSDK::SDKERR_OK);
    // At 32000 samples a second, 10 ms is 320 samples or 640 bytes. The 800 samples therefore come
    // as two full frames and a rest of 160 samples, which is the 640, 640, 320 expected below.
    fake::FeedAudio(std::vector<int16_t>(800, 1000));  // 25 ms
    // One user's audio goes to the other callback, so it adds to users and leaves the mixed frame
    // sizes as they are.
    fake::FeedUserAudio(7, std::vector<int16_t>(320, 5));
    // Delivery runs on its own thread, so the frames must have arrived before UnSubscribe;
    // otherwise the number received would depend on timing.
    fake::WaitUntilAudioDelivered();
    ASSERT_EQ(helper->UnSubscribe(), HLVSDK::SDKERR_OK);
    fake::FeedAudio(std::vector<int16_t>(320, 1000));
    fake::WaitUntilAudioDelivered();

    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(sink.sizes, (std::vector<unsigned int>{640, 640, 320})) << "nothing after UnSubscribe";
    ASSERT_EQ(sink.threads.size(), 1u);
    EXPECT_NE(*sink.threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(sink.rates, (std::set<unsigned int>{320001}));
    EXPECT_EQ(sink.users, (std::set<uint32_t>{7}));
}

// Answers each question inside the callback, through the handler object it was given. The
// certificate question is always declined, and proxy questions get fixed credentials whose name
// the test compares.
struct NetworkEvents : HLVSDK::INetworkConnectionHandler {
    void onProxyDetectComplete() override { ++detected; }
    void onProxySettingNotification(HLVSDK::IProxySettingHandler* handler) override {
        handler->InputUsernamePassword(L"proxy-user", L"proxy-pass");
    }
    void onSSLCertVerifyNotification(HLVSDK::ICertVerificationHandler* handler) override {
        handler->Decline();
    }
    int detected = 0;
};

// Raises three network events in a row and waits only for the last. Since events arrive in the
// order they were raised, a declined certificate means that the proxy detection and the
// credentials question have been handled as well.
TEST_F(EngineTest, NetworkQuestionsReachTheHandlerAndCertificatesCanOnlyBeDeclined) {
    HLVSDK::INetworkConnectionHelper* helper = nullptr;
    ASSERT_EQ(HLVSDK::CreateNetworkConnectionHelper(&helper), HLVSDK::SDKERR_OK);
    NetworkEvents handler;
    ASSERT_EQ(helper->RegisterNetworkConnectionHandler(&handler), HLVSDK::SDKERR_OK);
    ASSERT_EQ(helper->ConfigureProxy({L"127.0.0.1:3128", false}), HLVSDK::SDKERR_OK);
    EXPECT_EQ(fake::ConfiguredProxy(), L"127.0.0.1:3128");

    fake::RaiseProxyDetectComplete();
    auto proxy = fake::AskProxyCredentials(L"127.0.0.1", 3128);
    auto certificate = fake::AskAboutCertificate(L"meeting.test");
    ASSERT_TRUE(PumpUntil([&] { return certificate->declined; }));
    EXPECT_EQ(handler.detected, 1);
    EXPECT_TRUE(proxy->answered);
    EXPECT_EQ(proxy->userName, L"proxy-user");
    EXPECT_EQ(fake::CallCount("network.ConfigureProxy"), 1);
    EXPECT_EQ(HLVSDK::DestroyNetworkConnectionHelper(helper), HLVSDK::SDKERR_OK);
}

struct CalloutEvents : HLVSDK::IMeetingH323HelperEvent {
    void onCalloutStatusNotify(int status) override { statuses.push_back(status); }
    void onParingH323Result(int, uint64_t) override {}
    std::vector<int> statuses;
};

// Refused calls are made first with the listener already set. The status list later holds exactly
// the two entries of the first accepted call, which shows that the refused ones reported nothing.
TEST_F(EngineTest, AnAcceptedCallOutRingsThenEndsAndARefusedOneReportsNothing) {
    JoinMeeting();
    HLVSDK::IMeetingH323Helper* h323 = meeting_->GetH323Helper();
    ASSERT_NE(h323, nullptr);
    CalloutEvents events;
    ASSERT_EQ(h323->SetEvent(&events), HLVSDK::SDKERR_OK);

    // Only numeric addresses are accepted. These are an empty text, a host name, an address with a
    // part above 255, and one whose first digits are full-width characters, which a check using
    // wide-character digit classes could let through.
    for (const wchar_t* unreachable : {L"", L"room-7.example", L"192.0.2.300", L"１９２.0.2.1"}) {
        HLVSDK::CustomizedH323Device device(L"Room 7", unreachable, L"", HLVSDK::H323_DEVICE_H323);
        EXPECT_EQ(h323->CallOutH323(&device), HLVSDK::SDKERR_INVALID_ARGUMENT);
    }
    EXPECT_EQ(h323->CallOutH323(nullptr), HLVSDK::SDKERR_INVALID_ARGUMENT);

    HLVSDK::CustomizedH323Device room(L"Room 7", L"192.0.2.7", L"", HLVSDK::H323_DEVICE_H323);
    ASSERT_EQ(h323->CallOutH323(&room), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([&] { return events.statuses.size() == 2; }));
    EXPECT_EQ(events.statuses,
              (std::vector<int>{HLVSDK::H323_CALLOUT_RINGING, HLVSDK::H323_CALLOUT_SUCCESS}));

    // Replaces the ringing and success sequence with a single timeout, so the list grows by one,
    // from two to three. This call also shows that an IPv6 address and a SIP device are accepted.
    fake::SetCalloutSequence({HLVSDK::H323_CALLOUT_TIMEOUT});
    HLVSDK::CustomizedH323Device sip(L"Room 8", L"2001:db8::8", L"", HLVSDK::H323_DEVICE_SIP);
    ASSERT_EQ(h323->CallOutH323(&sip), HLVSDK::SDKERR_OK);
    ASSERT_TRUE(PumpUntil([&] { return events.statuses.size() == 3; }));
    EXPECT_EQ(events.statuses.back(), HLVSDK::H323_CALLOUT_TIMEOUT);
    // The recorded arguments are the device's name, its address and its type as a number, which is
    // 2 for a SIP device.
    EXPECT_EQ(fake::LastCall("h323.CallOutH323")->arguments, "Room 8,2001:db8::8,2");
    // The listener is a local object that is gone before TearDown resets the engine, so the engine
    // has to let go of it here.
    h323->SetEvent(nullptr);
}

}  // namespace
