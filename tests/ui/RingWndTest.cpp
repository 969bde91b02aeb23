// The incoming-meeting ring window: its place, texts, sound, time-out, buttons and the
// withdrawn invitation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/WindowMessages.h"
#include "ui/DialogLanguage.h"
#include "ui/SkinWithout.h"
#include "ui/dialogs/RingWnd.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/testing/ManualClock.h"
#include "win32/testing/ScreenSetup.h"
#include "winmm/testing/SoundRecord.h"

namespace {

// Tests the window that rings for a meeting invitation, with Chinese texts set up by a global
// environment before the tests run. Creating the window already places it, fills its labels and
// starts the sound; a button, the time-out, a matching withdrawal or the close box then ends it.
// Sound is observed through a record of the PlaySound calls, while monitors and time are replaced
// where a test depends on them. Most closing tests register an action first and then call
// ShowModal, whose return value tells how the window ended.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));

using DuiLib::testing::UiWindow;
using namespace std::chrono_literals;

// Sum of the Windows flags SND_RESOURCE (0x40004), SND_ASYNC (0x1), SND_NODEFAULT (0x2) and
// SND_LOOP (0x8).
constexpr DWORD kRingFlags = 0x4000F;  // resource, asynchronous, no default sound, loop
constexpr DWORD kStopFlags = 0x20000;  // no sound

// Returned by value, so a test can change a field for itself. The start time has 19 characters,
// three more than the label shows, and the identifier is the one a withdrawal must name.
MeetingInviteInfo Invitation() {
    MeetingInviteInfo invite;
    invite.MeetingId = L"m-4711";
    invite.UserName = L"王小明";
    invite.Topic = L"季度评审";
    invite.StartTime = L"2024-05-06 14:30:00";
    return invite;
}

class RingWndTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        // The record outlives a single test, and one test below expects an exact number of calls.
        winmm::testing::ClearSoundRecord();
    }

    // Creates the window as the IM handler does.
    bool Open(CRingWnd& ring) {
        return ring.Create(nullptr, L"会议提醒", kDialogStyle, kDialogExStyle) != nullptr;
    }

    // True only for the ring itself, with its resource and its looping flags; silence or another
    // sound gives false.
    static bool Ringing() {
        auto playing = winmm::testing::PlayingSound();
        return playing && playing->resourceId == 104 && playing->flags == kRingFlags;
    }
};

TEST_F(RingWndTest, ItRingsTopmostInTheBottomRightCornerOfThePrimaryWorkArea) {
    // The expected corner is the work area's width less 320 and its height less 168. At the bottom
    // that gives 1920 - 320 = 1600 and 1040 - 168 = 872; on the left the width is 1820, hence
    // 1500; at the top the height is 1020, hence 852.
    const struct {
        const char* what;
        RECT workArea;
        POINT expected;
    } cases[] = {
        {"task bar at the bottom", RECT{0, 0, 1920, 1040}, {1600, 872}},
        // Measured from the screen's origin: the work area's size alone decides.
        {"task bar on the left", RECT{100, 0, 1920, 1080}, {1500, 912}},
        {"task bar at the top", RECT{0, 60, 1920, 1080}, {1600, 852}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the window is created, because it takes its place during creation and is not
        // moved later.
        win32::testing::SetMonitors({{RECT{0, 0, 1920, 1080}, c.workArea, 96, true}});
        MeetingInviteInfo invite = Invitation();
        CRingWnd ring(&invite);
        ASSERT_TRUE(Open(ring));
        UiWindow window(ring.GetHWND());
        RECT rc = window.Rect();
        EXPECT_EQ(rc.left, c.expected.x);
        EXPECT_EQ(rc.top, c.expected.y);
        EXPECT_EQ(rc.right - rc.left, 320);
        EXPECT_TRUE(window.IsShown());
        EXPECT_TRUE(window.ExStyle() & WS_EX_TOPMOST);
        EXPECT_TRUE(window.ExStyle() & WS_EX_TOOLWINDOW) << "no task-bar button";
        EXPECT_EQ(GetForegroundWindow(), ring.GetHWND());
        EXPECT_EQ(window.ClassName(), L"HLV_RingWnd");
        DestroyWindow(ring.GetHWND());
    }
}

TEST_F(RingWndTest, ItShowsTheInviterTheTopicAndTheFirstSixteenCharactersOfTheStart) {
    // The first case is cut from 19 characters to 16, dropping the seconds. The second is exactly
    // 16 long and stays whole, while shorter and empty texts must pass through unchanged, so the
    // text need not be a date at all.
    const struct {
        std::wstring startTime;
        std::wstring shown;
    } cases[] = {
        {L"2024-05-06 14:30:00", L"2024-05-06 14:30"},
        {L"2024-05-06 14:30", L"2024-05-06 14:30"},
        {L"明天 9:00", L"明天 9:00"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startTime.begin(), c.startTime.end()));
        MeetingInviteInfo invite = Invitation();
        invite.StartTime = c.startTime;
        CRingWnd ring(&invite);
        ASSERT_TRUE(Open(ring));
        UiWindow window(ring.GetHWND());
        EXPECT_EQ(window.Text(L"lbl_name"), L"王小明");
        EXPECT_EQ(window.Text(L"lbl_topic"), L"季度评审");
        EXPECT_EQ(window.Text(L"lbl_time"), c.shown);
        EXPECT_EQ(window.Text(L"btn_refuse"), L"拒绝");
        EXPECT_EQ(window.Text(L"btn_answer"), L"接受");
        DestroyWindow(ring.GetHWND());
    }
}

TEST_F(RingWndTest, UnansweredItClosesAfterThirtySecondsAndTheSoundStops) {
    // In place before the window is created, so that the time-out is measured on this clock from
    // its start.
    win32::testing::ManualClock clock;
    MeetingInviteInfo invite = Invitation();
    CRingWnd ring(&invite);
    ASSERT_TRUE(Open(ring));
    bool openAtTheLastMoment = false;
    driver_.WhenModal(L"HLV_RingWnd", [&](UiWindow& window) {
        EXPECT_TRUE(Ringing());
        // Stops one millisecond short of the 30 seconds; the pump gives a timer that is due too
        // early the chance to fire.
        clock.Advance(29999ms);
        driver_.Pump();
        // Kept for a check after the run, and read before the last millisecond makes the time-out
        // due.
        openAtTheLastMoment = window.IsOpen() && Ringing();
        clock.Advance(1ms);
        driver_.Pump();
    });
    // A time-out returns the default code, the same one that a withdrawn invitation gives.
    EXPECT_EQ(ring.ShowModal(), static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_TRUE(openAtTheLastMoment);
    EXPECT_FALSE(winmm::testing::PlayingSound());
}

TEST_F(RingWndTest, AnswerAndRefuseCloseWithTheirCodes) {
    const struct {
        LPCTSTR button;
        UINT code;
    } cases[] = {{L"btn_answer", CLOSE_CODE_ANSWER_CALL}, {L"btn_refuse", CLOSE_CODE_REFUSE_CALL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MeetingInviteInfo invite = Invitation();
        CRingWnd ring(&invite);
        ASSERT_TRUE(Open(ring));
        // Each button gets a window of its own, since a click ends the run.
        driver_.WhenModal(L"HLV_RingWnd", [&](UiWindow& window) { EXPECT_TRUE(window.Click(c.button)); });
        EXPECT_EQ(ring.ShowModal(), c.code);
        EXPECT_FALSE(winmm::testing::PlayingSound());
    }
}

TEST_F(RingWndTest, AWithdrawnInvitationClosesOnlyTheRingOfItsMeeting) {
    MeetingInviteInfo invite = Invitation();
    CRingWnd ring(&invite);
    ASSERT_TRUE(Open(ring));
    bool ringingAfterOthers = false;
    driver_.WhenModal(L"HLV_RingWnd", [&](UiWindow& window) {
        // Each payload is freed by the window, matching or not (the sanitizer build sees a leak).
        EXPECT_TRUE(PostMessageW(window.Handle(), WM_RING_CANCEL,
                                 reinterpret_cast<WPARAM>(new std::wstring(L"m-0815")), 0));
        // A null payload names no meeting, so it must neither close the window nor be read
        // through.
        EXPECT_TRUE(PostMessageW(window.Handle(), WM_RING_CANCEL, 0, 0));
        // Differs from the ring's meeting only by a trailing space: the identifiers must be equal
        // in full, with no trimming or prefix match.
        EXPECT_TRUE(PostMessageW(window.Handle(), WM_RING_CANCEL,
                                 reinterpret_cast<WPARAM>(new std::wstring(L"m-4711 ")), 0));
        // Delivers the three messages above before the state is read; otherwise the window would
        // look open merely because they were still queued.
        driver_.Pump();
        ringingAfterOthers = window.IsOpen() && Ringing();
        // The exact identifier closes the window, which is what lets ShowModal return.
        EXPECT_TRUE(PostMessageW(window.Handle(), WM_RING_CANCEL,
                                 reinterpret_cast<WPARAM>(new std::wstring(L"m-4711")), 0));
    });
    EXPECT_EQ(ring.ShowModal(), static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_TRUE(ringingAfterOthers);
    EXPECT_FALSE(winmm::testing::PlayingSound());
}

TEST_F(RingWndTest, TheRingResourceLoopsAndStopsOnCloseAndAgainOnDestroy) {
    MeetingInviteInfo invite = Invitation();
    CRingWnd ring(&invite);
    ASSERT_TRUE(Open(ring));
    driver_.WhenModal(L"HLV_RingWnd", [&](UiWindow& window) { EXPECT_TRUE(window.CloseBox()); });
    ring.ShowModal();
    auto calls = winmm::testing::PlaySoundCalls();
    // One start at creation and two stops. The assertion is fatal because the lines below index
    // the calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].stop);
    EXPECT_EQ(calls[0].resourceId, 104);
    EXPECT_EQ(calls[0].flags, kRingFlags);
    // A sound resource is looked up in a module, so the start call must name one.
    EXPECT_NE(calls[0].module, nullptr);
    EXPECT_TRUE(calls[0].result);
    for (size_t k : {1u, 2u}) {
        EXPECT_TRUE(calls[k].stop) << "WM_CLOSE, then WM_DESTROY";
        EXPECT_EQ(calls[k].flags, kStopFlags);
    }
    EXPECT_FALSE(winmm::testing::PlayingSound());
}

TEST_F(RingWndTest, AWindowDestroyedWithoutClosingStopsItsSoundToo) {
    MeetingInviteInfo invite = Invitation();
    CRingWnd ring(&invite);
    ASSERT_TRUE(Open(ring));
    // Proves that the sound was on, so that the silence checked below is the work of the
    // destruction.
    ASSERT_TRUE(Ringing());
    // DestroyWindow sends WM_DESTROY without WM_CLOSE, so the stop made on destruction has to be
    // enough by itself.
    DestroyWindow(ring.GetHWND());
    EXPECT_FALSE(winmm::testing::PlayingSound());
}

TEST_F(RingWndTest, WithoutOneOfItsLabelsItStillRingsAndTimesOut) {
    // Takes the topic label out of the skin before the window is built from it. The window must
    // skip the missing label and still fill the name, start the sound and run its time-out.
    uitest::SkinWithout skin("RingWnd.xml", "lbl_topic");
    win32::testing::ManualClock clock;
    MeetingInviteInfo invite = Invitation();
    CRingWnd ring(&invite);
    ASSERT_TRUE(Open(ring));
    driver_.WhenModal(L"HLV_RingWnd", [&](UiWindow& window) {
        EXPECT_EQ(window.Control(L"lbl_topic"), nullptr);
        EXPECT_EQ(window.Text(L"lbl_name"), L"王小明");
        EXPECT_TRUE(Ringing());
        // One jump over the whole 30 seconds is enough here; the exact limit is tested above.
        clock.Advance(30000ms);
        driver_.Pump();
    });
    EXPECT_EQ(ring.ShowModal(), static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_FALSE(winmm::testing::PlayingSound());
}

}  // namespace
