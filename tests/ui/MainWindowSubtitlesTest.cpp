// The subtitle windows over the engine's meeting window: created by the first line, kept in
// step with the meeting window's show state, destroyed with it; the speech service started for
// the host and stopped for everyone else; the page's subtitle and summary switches.
#include <string>
#include <vector>

#include "duilib/List.h"
#include "meeting/SubtitleHelper.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "win32/Win32.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

// Only the three switches vary between tests. The ids are fixed so that a test can find "m-42"
// again in a request body and can see both ids emptied when the meeting ends. isOpenSummary is not
// touched here, so a test that depends on it sets it separately.
void SetStyle(bool open, bool show, bool pop) {
    gdata::GlobalData::getInstance().updateSubtitleStyle([&](SubtitleStyle& style) {
        style.isOpenSubtitles = open;
        style.isShowSubtitles = show;
        style.isShowPopSubtitles = pop;
        style.meetingId = "m-42";
        style.groupId = "g-42";
    });
}

// The flags live in a process-wide singleton, so the value stays until something else writes it.
// Call this after InMeeting: the options reply writes the same flags and could otherwise replace
// the test's value.
void AllowSubtitles(bool allowed) {
    gdata::GlobalData::getInstance().updateOptionFlags(
        [&](OptionFlags& options) { options.SubtitleAndSummary = allowed; });
}

// The clock text is the same for each line because no test compares it. The tests pass type 0 for
// lines given to PushFinalSubtitle and 1 for those given to PushPendingSubtitle.
SubtitleItem Line(const std::string& text, int type) {
    SubtitleItem item;
    item.clockText = "9:05";
    item.text = text;
    item.type = type;
    return item;
}

// In a meeting, with the options reply applied (so the test's own options stay).
bool InMeeting(MainSession& main) {
    // Both waits can time out. False goes back to the caller, whose ASSERT_TRUE then ends the test
    // body instead of letting it run on outside a meeting.
    if (!main.EnterMeeting() || !net::WaitForIdleRequests(10s))
        return false;
    // The replies' steps the requests posted to the window have run; then a brief pump for the
    // messages the entry and those steps posted in turn.
    if (!main.Until([&] { return !uitest::Queued(main.Handle(), WM_FRAME_APPLY_REPLY); }))
        return false;
    // The condition is never true, so Until pumps messages for the full 100 ms. Its false result
    // is expected and therefore dropped.
    main.Until([] { return false; }, 100ms);
    return true;
}

// Returns -1 when the list cannot be had, which keeps "no list yet" apart from an empty list's 0.
// A wait for 1 or 2 lines simply goes on in both situations.
int HistoryLines(MainSession& main) {
    UiWindow history = main.driver.Find(L"MeetingSubtitlePopFrame");
    auto* list = history.ControlAs<DuiLib::CListUI>(L"st_pop_list", L"List");
    return list != nullptr ? list->GetCount() : -1;
}

// False for a window that does not exist as well as for a hidden one. Where the difference
// matters, the tests also look at the handle itself.
bool Shown(MainSession& main, LPCTSTR className) {
    UiWindow window = main.driver.Find(className);
    return window.Handle() != nullptr && IsWindowVisible(window.Handle());
}

// WPARAM names the window the message is about, and nothing in the message says whether it is
// shown or hidden. ShowWindow must therefore come before this call. The 50 ms pump gives the main
// window time to handle the post.
void PostShown(MainSession& main, HWND window) {
    PostMessageW(main.Handle(), WM_SUBTITLE_MEETING_WND_SHOWN, reinterpret_cast<WPARAM>(window), 0);
    main.Until([] { return false; }, 50ms);
}

// In a meeting, subtitles on and the bar shown by the page's "ShowSubtitle".
bool InMeetingWithTheBarShown(MainSession& main) {
    if (!InMeeting(main))
        return false;
    // Set before the post, because the message carries only the word "ShowSubtitle". The false for
    // the pop-up switch selects the bar; with true the history window is shown in its place.
    SetStyle(true, true, false);
    // PostMessageW returns before the message is handled, so the text has to be on the heap: a
    // local string would be gone when the main window reads it. The test keeps no pointer to it
    // after the post.
    PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                 reinterpret_cast<LPARAM>(new std::string("ShowSubtitle")));
    return main.Until([&] { return Shown(main, L"MeetingSubtitleFrame"); });
}

// The message is only a signal: the text waits in SubtitleHelper, and WPARAM tells a final line
// (0) from a pending one (1). The history count is followed from no window at all to 1, still 1
// after the pending line, then 2.
TEST_F(MainWindowTest, TheFirstLineMakesBothWindowsAndOnlyFinalLinesReachTheHistory) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(InMeeting(main));
        SubtitleHelper& speech = SubtitleHelper::GetInstance();
        // The helper is a singleton, so lines from an earlier test would spoil the exact counts
        // below.
        speech.ClearSubtitles();
        // Pushed once, while subtitles are still off. The same stored line must account for the
        // count of 1 after they are switched on, since it is not pushed again.
        speech.PushFinalSubtitle(Line("first words", 0));
        SetStyle(false, true, false);
        PostMessageW(main.Handle(), WM_SUBTITLE_LINE, 0, 0);
        // That nothing appears cannot be waited for, so the message gets a fixed 100 ms to be
        // handled before the check.
        main.Until([] { return false; }, 100ms);
        EXPECT_EQ(main.driver.Find(L"MeetingSubtitleFrame").Handle(), nullptr) << "subtitles are off";

        SetStyle(true, true, false);
        PostMessageW(main.Handle(), WM_SUBTITLE_LINE, 0, 0);
        // One history line shows that the creation has finished, so the bar can be looked up right
        // after it without a wait of its own.
        ASSERT_TRUE(main.Until([&] { return HistoryLines(main) == 1; }));
        UiWindow bar = main.driver.Find(L"MeetingSubtitleFrame");
        ASSERT_NE(bar.Handle(), nullptr);
        // Creating the windows does not show them, even with isShowSubtitles set. Showing takes
        // the page's "ShowSubtitle".
        EXPECT_FALSE(IsWindowVisible(bar.Handle()));
        EXPECT_FALSE(Shown(main, L"MeetingSubtitlePopFrame"));
        // An owned window stays above its owner in the z-order, and Windows destroys it along with
        // the owner. That ties the bar to the meeting window and not to the main window.
        EXPECT_EQ(GetWindow(bar.Handle(), GW_OWNER), HLVSDK::testing::MeetingWindow());

        speech.PushPendingSubtitle(Line("pending", 1));
        PostMessageW(main.Handle(), WM_SUBTITLE_LINE, 1, 0);
        main.Until([] { return false; }, 100ms);
        // The pending line leaves the history at one entry. If it had been added, the next final
        // line would bring the count to 3 and the wait for 2 could be missed.
        EXPECT_EQ(HistoryLines(main), 1);
        speech.PushFinalSubtitle(Line("second words", 0));
        PostMessageW(main.Handle(), WM_SUBTITLE_LINE, 0, 0);
        ASSERT_TRUE(main.Until([&] { return HistoryLines(main) == 2; }));
        speech.ClearSubtitles();
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Each step starts from the state the one before it left, so the order of the table matters. The
// second and fourth steps have the same input and opposite results: what counts is whether the bar
// was visible when the meeting window was hidden.
TEST_F(MainWindowTest, TheSubtitleWindowsFollowTheMeetingWindowsShowStateAndEndWithIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(InMeetingWithTheBarShown(main));
        const HWND meetingWindow = HLVSDK::testing::MeetingWindow();
        EXPECT_FALSE(Shown(main, L"MeetingSubtitlePopFrame"));

        struct Step {
            const char* what;
            // The show state given to the meeting window before the message is posted.
            bool meetingShown;
            // Hides the bar while the meeting window is still shown, so that the hide that follows
            // finds no visible subtitle window to bring back later.
            bool hideBarFirst;
            bool barShown;  // afterwards
        };
        // Traced: the bar is visible at the start, goes with the meeting window, and returns with
        // it. Then it is hidden by hand, the meeting window is hidden, and showing that again
        // leaves the bar hidden.
        const Step steps[] = {
            {"meeting window hidden with the bar shown", false, false, false},
            {"shown again: the bar comes back", true, false, true},
            {"hidden with no subtitle window visible", false, true, false},
            {"shown again: none comes back", true, false, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.hideBarFirst)
                ::ShowWindow(main.driver.Find(L"MeetingSubtitleFrame").Handle(), SW_HIDE);
            ::ShowWindow(meetingWindow, step.meetingShown ? SW_SHOW : SW_HIDE);
            PostShown(main, meetingWindow);
            // The wait only allows for slow handling, and its result is dropped. The expectation
            // after it reports a failure, with the step's text from SCOPED_TRACE.
            main.Until([&] { return Shown(main, L"MeetingSubtitleFrame") == step.barShown; });
            EXPECT_EQ(Shown(main, L"MeetingSubtitleFrame"), step.barShown);
            // The history window was never visible in this test, so bringing back the bar must not
            // bring it along.
            EXPECT_FALSE(Shown(main, L"MeetingSubtitlePopFrame"));
        }

        // Another window's message is ignored; the meeting window's end ends both windows.
        ::ShowWindow(main.driver.Find(L"MeetingSubtitleFrame").Handle(), SW_SHOW);
        // Only the message is posted here; the test does not destroy the meeting window itself.
        PostMessageW(main.Handle(), WM_SUBTITLE_MEETING_WND_DESTROYED, 0, 0);
        ASSERT_TRUE(
            main.Until([&] { return main.driver.Find(L"MeetingSubtitleFrame").Handle() == nullptr; }));
        // No second wait: once the bar is gone, the history window must be gone as well.
        EXPECT_EQ(main.driver.Find(L"MeetingSubtitlePopFrame").Handle(), nullptr);
        // Creating the windows again shows that their end left no stale state that would block a
        // new pair.
        PostMessageW(main.Handle(), WM_UI_CREATE_SUBTITLE_FRAMES, 0, 0);
        ASSERT_TRUE(
            main.Until([&] { return main.driver.Find(L"MeetingSubtitlePopFrame").Handle() != nullptr; }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

// The bar keeps its offset from the meeting window. The test moves that window by a known distance
// and expects the bar to follow by the same distance, but only after a message that names the
// meeting window.
TEST_F(MainWindowTest, TheBarDocksAgainWhenTheMeetingWindowMovesAndIgnoresOtherWindows) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(InMeetingWithTheBarShown(main));
        const HWND meetingWindow = HLVSDK::testing::MeetingWindow();
        const HWND bar = main.driver.Find(L"MeetingSubtitleFrame").Handle();
        auto rectOf = [](HWND window) {
            RECT rc{};
            GetWindowRect(window, &rc);
            return rc;
        };
        const RECT before = rectOf(bar);
        const RECT meetingBefore = rectOf(meetingWindow);
        // Width and height are passed on unchanged, so a shift of the bar can come only from the
        // new position. The main window acts on the posted message: until then the bar is expected
        // to stay where it was.
        MoveWindow(meetingWindow, meetingBefore.left + 100, meetingBefore.top + 50,
                   meetingBefore.right - meetingBefore.left, meetingBefore.bottom - meetingBefore.top, TRUE);
        // Another window's move changes nothing; the meeting window's docks the bar again.
        PostMessageW(main.Handle(), WM_SUBTITLE_MEETING_WND_MOVED, reinterpret_cast<WPARAM>(main.Handle()),
                     0);
        main.Until([] { return false; }, 100ms);
        EXPECT_EQ(rectOf(bar).left, before.left);
        PostMessageW(main.Handle(), WM_SUBTITLE_MEETING_WND_MOVED, reinterpret_cast<WPARAM>(meetingWindow),
                     0);
        // With the bar's left edge at 200, for instance, it must arrive at exactly 300. The top
        // edge is then read without another wait, as both belong to the same docking step.
        ASSERT_TRUE(main.Until([&] { return rectOf(bar).left == before.left + 100; }));
        EXPECT_EQ(rectOf(bar).top, before.top + 50);

        // Hidden by another window's show message: nothing; by the meeting window's: hidden.
        ::ShowWindow(meetingWindow, SW_HIDE);
        // The meeting window is already hidden at this point, yet the message names the main
        // window, so the bar must stay visible. The same state reported for the meeting window
        // hides it.
        PostShown(main, main.Handle());
        EXPECT_TRUE(Shown(main, L"MeetingSubtitleFrame"));
        PostShown(main, meetingWindow);
        EXPECT_TRUE(main.Until([&] { return !Shown(main, L"MeetingSubtitleFrame"); }));
        ::ShowWindow(meetingWindow, SW_SHOW);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// The third switch makes "ShowSubtitle" open the history window in place of the bar, so exactly
// one of the two may be visible.
TEST_F(MainWindowTest, TheHistoryWindowShowsCentredWhenThePagePrefersIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(InMeeting(main));
        SetStyle(true, true, true);
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                     reinterpret_cast<LPARAM>(new std::string("ShowSubtitle")));
        ASSERT_TRUE(main.Until([&] { return Shown(main, L"MeetingSubtitlePopFrame"); }));
        EXPECT_FALSE(Shown(main, L"MeetingSubtitleFrame"));
        RECT meeting{};
        RECT history{};
        GetWindowRect(HLVSDK::testing::MeetingWindow(), &meeting);
        GetWindowRect(main.driver.Find(L"MeetingSubtitlePopFrame").Handle(), &history);
        // Compares the middles of the two windows, so their widths may differ: edges at 100 and
        // 900 and edges at 300 and 700 both give 500. Only the horizontal position is checked.
        EXPECT_EQ((history.left + history.right) / 2, (meeting.left + meeting.right) / 2);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// WM_UI_SUBTITLE_ON asks the window to bring the service in line with the user's role; it is not a
// plain start. The same message starts the service for the host and stops it once somebody else is
// host.
TEST_F(MainWindowTest, TheSpeechServiceRunsForTheHostAndStopsForEveryoneElse) {
    struct Case {
        bool allowed;
        bool handsOver;  // after the start, another participant becomes the host
    };
    // Not allowed together with a hand-over is left out, since no service would be running for the
    // host change to stop.
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.allowed) + std::to_string(c.handsOver));
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(InMeeting(main));
            AllowSubtitles(c.allowed);
            // Entering the meeting may already have made calls. The exact counts below begin here.
            HLVSDK::testing::ClearCalls();
            PostMessageW(main.Handle(), WM_UI_SUBTITLE_ON, 0, 0);
            // A start is seen by its calls and by the hooking state, which need not all arrive at
            // once. That nothing starts can only be seen by letting 200 ms pass.
            if (c.allowed)
                main.Until([] {
                    return HLVSDK::testing::CallCount("hooker.Start") >= 1 &&
                           HLVSDK::testing::CallCount("rawaudio.Subscribe") >= 1 &&
                           HLVSDK::testing::IsHooking();
                });
            else
                main.Until([] { return false; }, 200ms);
            // Serves twice: as the expected number of starts here and as the expected number of
            // stops at the meeting's end.
            const int on = c.allowed ? 1 : 0;
            // The wait was content with one call or more. The exact comparison also catches a
            // second start.
            EXPECT_EQ(HLVSDK::testing::CallCount("hooker.Start"), on);
            EXPECT_EQ(HLVSDK::testing::CallCount("rawaudio.Subscribe"), on);
            EXPECT_EQ(HLVSDK::testing::IsHooking(), c.allowed);
            if (c.handsOver) {
                HLVSDK::testing::Person other;
                other.name = L"Host";
                HLVSDK::testing::MakeHost(HLVSDK::testing::AddParticipant(other));
                // The host change stops the service by itself before the test asks again.
                ASSERT_TRUE(
                    main.Until([] { return HLVSDK::testing::CallCount("rawaudio.UnSubscribe") >= 1; }));
                // Removes the stop made by the host change itself, so the counts of 1 below belong
                // to the next message alone.
                HLVSDK::testing::ClearCalls();
                PostMessageW(main.Handle(), WM_UI_SUBTITLE_ON, 0, 0);
                main.Until([] {
                    return HLVSDK::testing::CallCount("hooker.Stop") >= 1 &&
                           HLVSDK::testing::CallCount("rawaudio.UnSubscribe") >= 1;
                });
                EXPECT_EQ(HLVSDK::testing::CallCount("hooker.Start"), 0);
                EXPECT_EQ(HLVSDK::testing::CallCount("hooker.Stop"), 1);
                EXPECT_EQ(HLVSDK::testing::CallCount("rawaudio.UnSubscribe"), 1);
                EXPECT_FALSE(HLVSDK::testing::IsHooking());
            }

            // The meeting's end: stopped, hidden, and the settings' meeting forgotten.
            SetStyle(true, true, false);
            // Gives the helper something to lose; without it, the check for an empty list at the
            // end would prove nothing.
            SubtitleHelper::GetInstance().PushFinalSubtitle(Line("left over", 0));
            HLVSDK::testing::ClearCalls();
            PostMessageW(main.Handle(), WM_UI_SUBTITLE_OFF, 0, 0);
            // SetStyle has just filled both ids, so an empty meetingId can come only from handling
            // the message. That makes it the sign that the remaining results can be read.
            ASSERT_TRUE(main.Until(
                [] { return gdata::GlobalData::getInstance().getSubtitleStyle().meetingId.empty(); }));
            EXPECT_TRUE(gdata::GlobalData::getInstance().getSubtitleStyle().groupId.empty());
            // Follows the permission and not the running state: one stop is expected after a
            // hand-over too, though the service has already stopped, and none when subtitles were
            // not allowed.
            EXPECT_EQ(HLVSDK::testing::CallCount("hooker.Stop"), on);
            EXPECT_FALSE(HLVSDK::testing::IsHooking());
            EXPECT_TRUE(SubtitleHelper::GetInstance().GetFinalSubtitles().empty());
            main.Close(CLOSE_CODE_QUIT);
        });
        // The singleton outlives the run, so the permission is taken back before the next case
        // enters its meeting.
        AllowSubtitles(false);
    }
}

TEST_F(MainWindowTest, ThePagesSubtitleAndSummarySwitchesReachTheBackend) {
    // Matches the exact path and returns copies, which stay valid while the service goes on
    // recording.
    auto requests = [this](const std::string& path) {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service_.Requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    };
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(InMeeting(main));
        AllowSubtitles(true);
        // Only the open switch is on, and the summary switch is turned off below. The two request
        // bodies can then show "true" and "false" side by side, which would reveal a mix-up of the
        // fields.
        SetStyle(true, false, false);
        gdata::GlobalData::getInstance().updateSubtitleStyle(
            [](SubtitleStyle& style) { style.isOpenSummary = false; });
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                     reinterpret_cast<LPARAM>(new std::string("Subtitle")));
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                     reinterpret_cast<LPARAM>(new std::string("Summary")));
        // A word that is neither switch, followed by a message with no string at all. Both must be
        // passed over without adding a request.
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                     reinterpret_cast<LPARAM>(new std::string("FontSize")));
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0, 0);
        main.Until([&] {
            return !requests("/v22/meeting/subtitleSettings").empty() &&
                   !requests("/v22/meeting/summarySettings").empty();
        });
        // Also lets a late duplicate arrive before the requests are counted.
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        std::vector<testsupport::RecordedRequest> subtitle = requests("/v22/meeting/subtitleSettings");
        const std::vector<testsupport::RecordedRequest> summary = requests("/v22/meeting/summarySettings");
        ASSERT_EQ(subtitle.size(), 1u);
        ASSERT_EQ(summary.size(), 1u);
        const Json::Value on = testsupport::ParseJsonObject(subtitle[0].body);
        EXPECT_EQ(on["MeetingId"].asString(), "m-42");
        // The flag travels as the text "true", not as a JSON boolean, and Json::Value compares the
        // type too. A boolean in the body would fail here.
        EXPECT_EQ(on["OpenSubtitle"], Json::Value("true"));
        EXPECT_EQ(subtitle[0].Header("v-token"), "token-of-ann");
        const Json::Value both = testsupport::ParseJsonObject(summary[0].body);
        // The summary request carries the state of both switches, the subtitle request's flag
        // included.
        EXPECT_EQ(both["OpenSummary"], Json::Value("false"));
        EXPECT_EQ(both["OpenSubtitle"], Json::Value("true"));

        // Not the host: the subtitle switch sends nothing and leaves the service alone.
        HLVSDK::testing::Person other;
        other.name = L"Host";
        // Cleared before the host change, so the wait below cannot be satisfied by an earlier
        // stop.
        HLVSDK::testing::ClearCalls();
        HLVSDK::testing::MakeHost(HLVSDK::testing::AddParticipant(other));
        // The host change stops the service by itself before the page's switch comes.
        ASSERT_TRUE(main.Until([] { return HLVSDK::testing::CallCount("hooker.Stop") >= 1; }));
        HLVSDK::testing::ClearCalls();
        PostMessageW(main.Handle(), WM_WEB_SUBTITLE_CONFIG, 0,
                     reinterpret_cast<LPARAM>(new std::string("Subtitle")));
        main.Until([] { return false; }, 200ms);
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        // The service keeps the earlier request in its record, so 1 means that nothing was added.
        EXPECT_EQ(requests("/v22/meeting/subtitleSettings").size(), 1u);
        // The sum is 0 only if neither call was made.
        EXPECT_EQ(HLVSDK::testing::CallCount("hooker.Start") + HLVSDK::testing::CallCount("hooker.Stop"), 0);
        AllowSubtitles(false);
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
