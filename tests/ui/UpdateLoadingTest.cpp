// The update-progress window: the percent, the blinking bar, the finished state and its
// close codes; and the percent a download reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/WindowMessages.h"
#include "duilib/Progress.h"
#include "ui/SkinWithout.h"
#include "ui/dialogs/UpdateLoadingWnd.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/testing/ManualClock.h"

namespace {

using DuiLib::testing::UiWindow;
using namespace std::chrono_literals;

// Feeds the update window with posted progress and done messages, moves its timer by hand and
// reads the label, bar and buttons. A posted message changes nothing visible by itself: the next
// tick shows it, so the tests post first and then call Tick. Close codes are tested by running the
// window modally, with the clicks made in a callback registered before ShowModal blocks. The last
// test checks the percent calculation alone and needs no window.
class UpdateLoadingTest : public uitest::DialogFrameTest {
protected:
    bool Open(CUpdateLoadingWnd& wnd) {
        return wnd.Create(nullptr, L"", kDialogStyle, kDialogExStyle) != nullptr;
    }
    static DuiLib::CProgressUI* Bar(UiWindow& window) {
        return window.ControlAs<DuiLib::CProgressUI>(L"updateProgress", L"Progress");
    }
    // One timer period: the clock makes the timer due, and the pump delivers it along with
    // messages posted before.
    void Tick() {
        clock_.Advance(100ms);
        driver_.Pump();
    }

    // As a member it is in place before a test body opens a window, so the window's timer runs on
    // this clock from the start.
    win32::testing::ManualClock clock_;
};

// The percent stays at 42 while the bar's foreground image alternates with each tick: fore,
// background, fore. Blinking thus depends on the timer and not on new progress.
TEST_F(UpdateLoadingTest, EachTickShowsThePercentAndTheBarBlinks) {
    CUpdateLoadingWnd wnd;
    ASSERT_TRUE(Open(wnd));
    UiWindow window(wnd.GetHWND());
    EXPECT_EQ(window.Text(L"lbl_tip"), L"下载进度");
    EXPECT_EQ(window.Text(L"setupbtn"), L"开始安装");
    EXPECT_FALSE(window.IsControlVisible(L"setupbtn"));
    ASSERT_NE(Bar(window), nullptr);
    EXPECT_FALSE(Bar(window)->IsStretchForeImage());
    EXPECT_EQ(Bar(window)->GetValue(), 0);

    PostMessageW(wnd.GetHWND(), WM_UPDATE_PROGRESS, 42, 0);
    driver_.Pump();
    EXPECT_EQ(window.Text(L"lbl_Percent"), L"") << "shown at the next tick";
    Tick();
    EXPECT_EQ(window.Text(L"lbl_Percent"), L"42%");
    EXPECT_EQ(Bar(window)->GetValue(), 42);
    EXPECT_EQ(Bar(window)->GetForeImage(), L"file='image\\progress_fore.png'");
    Tick();
    EXPECT_EQ(Bar(window)->GetForeImage(), L"file='image\\progress_bk.png'");
    Tick();
    EXPECT_EQ(Bar(window)->GetForeImage(), L"file='image\\progress_fore.png'");
    DestroyWindow(wnd.GetHWND());
}

// The value is read as signed and in full width before it is clamped. -5 arrives as a huge
// unsigned number and must show 0%, not 100%. 0x100000032 is 2^32 + 50, so cutting it to 32 bits
// would show 50%.
TEST_F(UpdateLoadingTest, APercentOutsideZeroToHundredIsClamped) {
    const struct {
        WPARAM sent;
        std::wstring shown;
    } cases[] = {{150, L"100%"}, {static_cast<WPARAM>(-5), L"0%"}, {0x100000032ull, L"100%"}, {100, L"100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        CUpdateLoadingWnd wnd;
        ASSERT_TRUE(Open(wnd));
        UiWindow window(wnd.GetHWND());
        PostMessageW(wnd.GetHWND(), WM_UPDATE_PROGRESS, c.sent, 0);
        Tick();
        EXPECT_EQ(window.Text(L"lbl_Percent"), c.shown);
        DestroyWindow(wnd.GetHWND());
    }
}

// The same button has two meanings: before the finished state it hides the window and leaves the
// modal loop running, afterwards it ends the loop with code 18.
TEST_F(UpdateLoadingTest, BeforeTheEndTheCloseButtonOnlyHidesTheWindow) {
    CUpdateLoadingWnd wnd;
    ASSERT_TRUE(Open(wnd));
    UINT code = 0;
    driver_.WhenModal(L"UpdateLoadingWnd", [&](UiWindow& window) {
        ASSERT_TRUE(window.Click(L"btn_close"));
        driver_.Pump();
        EXPECT_TRUE(window.IsOpen());
        EXPECT_FALSE(window.IsShown()) << "the download goes on";
        ShowWindow(window.Handle(), SW_SHOW);  // the main window shows it again
        PostMessageW(window.Handle(), WM_UPDATE_PROGRESS, 100, 0);
        PostMessageW(window.Handle(), WM_CLOSE_DONE, 0, 0);
        driver_.Pump();
        EXPECT_TRUE(window.IsControlVisible(L"progress_layout")) << "the finished state waits for a tick";
        Tick();
        EXPECT_EQ(window.Text(L"lbl_tip"), L"下载完成");
        EXPECT_FALSE(window.IsControlVisible(L"progress_layout"));
        EXPECT_TRUE(window.IsControlVisible(L"setupbtn"));
        // While the timer ran, each tick swapped this image, so an unchanged image after one more
        // tick shows that it stopped.
        const std::wstring image = Bar(window)->GetForeImage();
        Tick();
        EXPECT_EQ(Bar(window)->GetForeImage(), image) << "the timer is stopped";
        ASSERT_TRUE(window.Click(L"btn_close"));
    });
    code = wnd.ShowModal();
    EXPECT_EQ(code, 18u);
}

// The done message alone brings up the install button; no progress has to be reported first. The
// button's code tells the caller to go on, unlike the 18 of the close button.
TEST_F(UpdateLoadingTest, TheInstallButtonClosesWithAccept) {
    CUpdateLoadingWnd wnd;
    ASSERT_TRUE(Open(wnd));
    driver_.WhenModal(L"UpdateLoadingWnd", [&](UiWindow& window) {
        PostMessageW(window.Handle(), WM_CLOSE_DONE, 0, 0);
        Tick();
        ASSERT_TRUE(window.Click(L"setupbtn"));
    });
    EXPECT_EQ(wnd.ShowModal(), static_cast<UINT>(CLOSE_CODE_ACCEPT));
}

// With the bar missing, the done message and a tick leave the window in its download state: the
// tip keeps its text and the install button stays hidden.
TEST_F(UpdateLoadingTest, WithoutItsProgressBarItNeverShowsTheFinishedState) {
    uitest::SkinWithout skin("UpdateloadingWnd.xml", "updateProgress");
    CUpdateLoadingWnd wnd;
    ASSERT_TRUE(Open(wnd));
    UiWindow window(wnd.GetHWND());
    PostMessageW(wnd.GetHWND(), WM_CLOSE_DONE, 0, 0);
    Tick();
    EXPECT_EQ(window.Text(L"lbl_tip"), L"下载进度");
    EXPECT_FALSE(window.IsControlVisible(L"setupbtn"));
    DestroyWindow(wnd.GetHWND());
}

// The result is cut, not rounded: 1 of 3 gives 33, and one byte short of UINT64_MAX gives 99. That
// last case also rules out a plain received * 100, which would overflow 64 bits. An unknown total
// of 0 gives 0, and more received than expected, 9 of 7, stops at 100.
TEST(DownloadPercent, IsTakenInSixtyFourBitsAndStaysWithinZeroToHundred) {
    const struct {
        uint64_t received;
        uint64_t total;
        int percent;
    } cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {42, 100, 42},
        {1, 3, 33},
        {50, 99, 50},  // a size under 100 is no divisor of zero
        {7, 7, 100},
        {9, 7, 100},
        {3000000000ull, 4000000000ull, 75},
        {UINT64_MAX - 1, UINT64_MAX, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadPercent(c.received, c.total), c.percent) << c.received << " of " << c.total;
}

}  // namespace
