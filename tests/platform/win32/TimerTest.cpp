// Timers of the win32 stand-in, on a manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using namespace std::chrono_literals;
using win32::testing::ManualClock;
using win32::testing::PumpPending;
using win32::testing::PumpUntil;
using win32test::TestWindow;

// The wParam of WM_TIMER is the timer id, so this lists which timers ticked, in order.
std::vector<WPARAM> TimerIds(const TestWindow& window) {
    std::vector<WPARAM> ids;
    for (const auto& received : window.Only(WM_TIMER))
        ids.push_back(received.wParam);
    return ids;
}

TEST(Timers, AThirtyMinuteTimerFiresWhenTheManualClockReachesIt) {
    TestWindow window;
    ManualClock clock;
    ASSERT_EQ(SetTimer(window.hwnd(), 7104, 30 * 60 * 1000, nullptr), 7104u);
    // One millisecond short of the period nothing may fire; the tick is due exactly at 30 minutes.
    clock.Advance(30min - 1ms);
    PumpPending();
    EXPECT_EQ(window.Count(WM_TIMER), 0u);
    clock.Advance(1ms);
    EXPECT_TRUE(PumpUntil([&] { return window.Count(WM_TIMER) == 1; }));
    EXPECT_EQ(TimerIds(window), std::vector<WPARAM>{7104});
}

TEST(Timers, ReArmingAnIdReplacesIt) {
    struct Case {
        const char* name;
        UINT secondPeriod;
        std::chrono::milliseconds quietUntil;  // after the re-arm, no tick before this
    };
    // The timer is armed at 0 and re-armed at 600 ms. With the same period it is due at 1600, so
    // the check at 1599 has already passed the 1000 at which the old one would have ticked. With
    // 5000 it is due at 5600 and checked at 5599.
    const Case cases[] = {
        {"same period: counted again from the re-arm", 1000, 1000ms},
        {"new period takes over", 5000, 5000ms},
    };
    for (const Case& c : cases) {
        TestWindow window;
        ManualClock clock;
        ASSERT_TRUE(SetTimer(window.hwnd(), 1, 1000, nullptr));
        clock.Advance(600ms);
        ASSERT_TRUE(SetTimer(window.hwnd(), 1, c.secondPeriod, nullptr));
        clock.Advance(c.quietUntil - 1ms);
        PumpPending();
        EXPECT_EQ(window.Count(WM_TIMER), 0u) << c.name;
        clock.Advance(1ms);
        PumpPending();
        EXPECT_EQ(window.Count(WM_TIMER), 1u) << c.name << ": one timer, not two";
    }
}

TEST(Timers, RepeatUntilKilledAndALateTimerFiresOnce) {
    TestWindow window;
    ManualClock clock;
    ASSERT_TRUE(SetTimer(window.hwnd(), 2, 100, nullptr));
    clock.Advance(100ms);
    PumpPending();
    clock.Advance(100ms);
    PumpPending();
    EXPECT_EQ(window.Count(WM_TIMER), 2u);

    // Missed periods are not made up: the one pump delivers a single WM_TIMER, taking the count
    // from 2 to 3.
    clock.Advance(1000ms);  // ten periods late
    PumpPending();
    EXPECT_EQ(window.Count(WM_TIMER), 3u);

    EXPECT_TRUE(KillTimer(window.hwnd(), 2));
    EXPECT_FALSE(KillTimer(window.hwnd(), 2)) << "killing an unset id is harmless";
    clock.Advance(1000ms);
    PumpPending();
    EXPECT_EQ(window.Count(WM_TIMER), 3u);
}

TEST(Timers, FireInsideANestedModalLoopForAnyWindowOfTheThread) {
    TestWindow main(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestWindow dialog(main.hwnd());
    ManualClock clock;
    constexpr UINT kAdvance = WM_USER + 30;
    // RunModalLoop keeps this thread busy until the dialog closes, so the manual clock can move
    // only from inside a handler. This message advances it by one timer period.
    dialog.OnMessage([&](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kAdvance)
            clock.Advance(500ms);
        return std::nullopt;
    });
    main.OnMessage([&](TestWindow& self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The current tick is already in the log, so 2 means the second one. WM_CLOSE is posted
        // ahead of the next kAdvance, which ends the loop before a third tick can come due; its
        // wParam of 3 becomes the loop's result.
        if (message == WM_TIMER && self.Count(WM_TIMER) == 2)
            PostMessageW(dialog.hwnd(), WM_CLOSE, 3, 0);
        if (message == WM_TIMER)
            PostMessageW(dialog.hwnd(), kAdvance, 0, 0);
        return std::nullopt;
    });
    ASSERT_TRUE(SetTimer(main.hwnd(), 7102, 500, nullptr));
    // Starts the chain: advance, tick, advance, tick, close. Without this first message the clock
    // would stand still and the loop would not end.
    PostMessageW(dialog.hwnd(), kAdvance, 0, 0);
    EXPECT_EQ(win32::RunModalLoop(dialog.hwnd()), 3);
    EXPECT_EQ(main.Count(WM_TIMER), 2u) << "the owner's timer ticks while the owner is disabled";
}

// A timer procedure is a plain function pointer that carries no test context, so its calls are
// counted in a global, which the test sets to zero before use.
int g_procCalls = 0;

void CALLBACK CountingProc(HWND, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER)
        ++g_procCalls;
}

TEST(Timers, ATimerProcReplacesTheWindowProcedureAndThreadTimersGetFreshIds) {
    TestWindow window;
    ManualClock clock;
    g_procCalls = 0;
    ASSERT_TRUE(SetTimer(window.hwnd(), 5, 100, &CountingProc));
    // Without a window the requested id counts only if it names a running timer of this kind;
    // otherwise the returned value is the id to use for re-arming and killing.
    UINT_PTR first = SetTimer(nullptr, 0, 100, &CountingProc);
    constexpr UINT_PTR kUnused = ~UINT_PTR(0);
    UINT_PTR second = SetTimer(nullptr, kUnused, 100, &CountingProc);  // not in use: a fresh id
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_NE(second, kUnused);
    EXPECT_EQ(SetTimer(nullptr, first, 100, &CountingProc), first) << "an id in use is re-armed";
    clock.Advance(100ms);
    PumpPending();
    // Three timers are due: the window's, first and second. Had re-arming first added another,
    // there would be four calls.
    EXPECT_EQ(g_procCalls, 3);
    EXPECT_EQ(window.Count(WM_TIMER), 0u);

    // A WM_TIMER whose lParam is no timer procedure of this thread is never called.
    MSG forged{};
    forged.hwnd = window.hwnd();
    forged.message = WM_TIMER;
    forged.lParam = 0x1234;
    DispatchMessageW(&forged);
    EXPECT_EQ(g_procCalls, 3);
    // Thread timers belong to no window, so destroying the test window does not end them.
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
}

}  // namespace
