// The screen model and headless message boxes.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using win32test::TestWindow;

// RECT has no equality operator or gtest printer of its own, so the edges go into a vector: one
// EXPECT_EQ then compares all four and prints them on failure.
std::vector<LONG> Corners(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Monitors, DPI and work area belong to the process, not to a test object. Resetting them after
// each test of this fixture lets the next one start from the defaults that the first test checks.
class Screen : public ::testing::Test {
protected:
    void TearDown() override { win32::testing::ResetScreen(); }
};

TEST_F(Screen, DefaultsToOneFullHdMonitorAt96Dpi) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The work area ends 40 pixels above the bottom of the screen: 1080 - 40 = 1040.
    EXPECT_EQ(Corners(work), (std::vector<LONG>{0, 0, 1920, 1040}));
    EXPECT_EQ(GetDpiForSystem(), 96u);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    ReleaseDC(nullptr, dc);
}

TEST_F(Screen, MonitorsAnswerForTheWindowsOnThemAndTheNearestOneOtherwise) {
    win32::testing::SetMonitors({
        {RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96, true},
        {RECT{1920, 0, 4480, 1440}, RECT{1920, 0, 4480, 1400}, 144, false},
    });
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // The virtual screen spans both monitors side by side: 1920 pixels of the first plus 2560 of
    // the second, so 4480.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 4480);

    struct Case {
        const char* name;
        RECT placement;
        std::vector<LONG> workArea;
        UINT dpi;
    };
    // The largest overlap decides. The second case covers x 1800 to 2600, which is 120 pixels on
    // the primary and 680 on the second monitor. The third touches neither; it starts 520 pixels
    // right of the second monitor's edge at 4480, so that one is nearest.
    const Case cases[] = {
        {"on the primary", RECT{100, 100, 500, 400}, {0, 0, 1920, 1040}, 96},
        {"mostly on the second", RECT{1800, 100, 2600, 500}, {1920, 0, 4480, 1400}, 144},
        {"off screen, nearest the second", RECT{5000, 200, 5400, 500}, {1920, 0, 4480, 1400}, 144},
    };
    for (const Case& c : cases) {
        TestWindow window;
        // MoveWindow takes a width and a height, so the right and bottom edges are turned into
        // sizes: 2600 - 1800 = 800 wide in the second case.
        MoveWindow(window.hwnd(), c.placement.left, c.placement.top, c.placement.right - c.placement.left,
                   c.placement.bottom - c.placement.top, FALSE);
        HMONITOR monitor = MonitorFromWindow(window.hwnd(), MONITOR_DEFAULTTONEAREST);
        MONITORINFO info;
        ASSERT_TRUE(GetMonitorInfoW(monitor, &info)) << c.name;
        EXPECT_EQ(Corners(info.rcWork), c.workArea) << c.name;
        EXPECT_EQ(GetDpiForWindow(window.hwnd()), c.dpi) << c.name;
    }
    RECT offScreen{5000, 200, 5400, 500};
    // The same off-screen rectangle without the nearest-monitor fallback gives null, which shows
    // that the third case above was answered by MONITOR_DEFAULTTONEAREST and not by an overlap.
    EXPECT_EQ(MonitorFromRect(&offScreen, MONITOR_DEFAULTTONULL), nullptr);

    TestWindow maximized(nullptr, WS_OVERLAPPEDWINDOW);
    // x = 2000 lies on the second monitor, so maximising must fill that monitor's work area
    // (bottom 1400, not 1440) and not the primary's.
    MoveWindow(maximized.hwnd(), 2000, 100, 400, 300, FALSE);
    ShowWindow(maximized.hwnd(), SW_SHOWMAXIMIZED);
    RECT rect;
    GetWindowRect(maximized.hwnd(), &rect);
    EXPECT_EQ(Corners(rect), (std::vector<LONG>{1920, 0, 4480, 1400})) << "maximised onto its own monitor";
}

TEST_F(Screen, SetScreenChangesMetricsWorkAreaAndDpi) {
    // The last argument is the strip taken off the bottom of the work area: 1440 - 48 = 1392.
    win32::testing::SetScreen(2560, 1440, 192, 48);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(Corners(work), (std::vector<LONG>{0, 0, 2560, 1392}));
    EXPECT_EQ(GetDpiForSystem(), 192u);
    SetCursorPos(300, 200);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 300);
    EXPECT_EQ(cursor.y, 200);
}

TEST_F(Screen, AMonitorsNewDpiReachesEveryTopLevelWindowOnItAsDpiChanged) {
    // Both monitors start at 96 DPI, so a window still at 96 after the change proves that only the
    // chosen monitor was touched.
    win32::testing::SetMonitors({
        {RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96, true},
        {RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1040}, 96, false},
    });
    TestWindow shown(nullptr, WS_POPUP | WS_VISIBLE);
    MoveWindow(shown.hwnd(), 100, 50, 400, 301, FALSE);
    TestWindow hidden(nullptr, WS_POPUP);
    MoveWindow(hidden.hwnd(), 1000, 500, 200, 100, FALSE);
    // TestWindow creates its window at 10,20 with a size of 300 by 200, so this one and the other
    // thread's window lie on the primary without a move.
    TestWindow owned(shown.hwnd(), WS_POPUP);
    TestWindow child(shown.hwnd(), WS_CHILD | WS_VISIBLE);
    TestWindow elsewhere(nullptr, WS_POPUP | WS_VISIBLE);
    MoveWindow(elsewhere.hwnd(), 2000, 100, 400, 300, FALSE);
    win32test::WindowThread otherThread;
    UINT dpiInHandler = 0;
    // The DPI is read while the message is being handled, because a read after SetMonitorDpi
    // returns could not tell whether the monitor or the message came first. Returning nullopt
    // leaves the default handling in place.
    shown.OnMessage([&](TestWindow& self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DPICHANGED)
            dpiInHandler = GetDpiForWindow(self.hwnd());
        return std::nullopt;
    });
    // Creating and moving the windows has already filled the logs; clearing them makes the counts
    // below cover the DPI change alone.
    for (TestWindow* window : {&shown, &hidden, &owned, &child, &elsewhere, &otherThread.window()})
        window->ClearLog();

    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // This thread pumps no messages before the counts are read, so they hold only if WM_DPICHANGED
    // is sent straight to the window procedures. A posted message would still be waiting in the
    // queue.
    ASSERT_TRUE(win32::testing::SetMonitorDpi(primary, 144));
    EXPECT_EQ(dpiInHandler, 144u) << "the monitor has its new DPI when the window hears of it";
    ASSERT_EQ(shown.Count(WM_DPICHANGED), 1u);
    win32test::Received received = shown.Only(WM_DPICHANGED).front();
    // Both words of wParam carry the new DPI, one for x and one for y. The rectangle behind lParam
    // is not read here, after the message has been handled; the next test reads it inside the
    // handler.
    EXPECT_EQ(received.wParam, MAKEWPARAM(144, 144));
    EXPECT_NE(received.lParam, 0) << "the suggested rectangle";
    EXPECT_EQ(hidden.Count(WM_DPICHANGED), 1u) << "hidden windows too";
    EXPECT_EQ(owned.Count(WM_DPICHANGED), 1u) << "an owned pop-up is a top-level window";
    EXPECT_EQ(child.Count(WM_DPICHANGED), 0u) << "child windows hear it from their top-level window";
    EXPECT_EQ(elsewhere.Count(WM_DPICHANGED), 0u) << "another monitor's window";
    EXPECT_EQ(otherThread.window().Count(WM_DPICHANGED), 1u)
        << "sent across threads, handled before the return";
    EXPECT_EQ(GetDpiForWindow(elsewhere.hwnd()), 96u);

    // The log was not cleared in between, so a count that stays at 1 means the repeated value sent
    // no second message.
    ASSERT_TRUE(win32::testing::SetMonitorDpi(primary, 144));
    EXPECT_EQ(shown.Count(WM_DPICHANGED), 1u) << "the same DPI again changes nothing";
    EXPECT_FALSE(win32::testing::SetMonitorDpi(reinterpret_cast<HMONITOR>(0x1234), 120));
    EXPECT_FALSE(win32::testing::SetMonitorDpi(primary, 0));
}

// Left and top stay, while width and height are multiplied by to / from and rounded to the nearest
// pixel. From 96 to 144 a window of 400 by 301 becomes 600 by 451.5, rounded to 452, hence 700 and
// 502. Going back, 452 * 96 / 144 = 301.33 gives 301 again. The third case has a negative left
// edge: 100 * 120 / 96 = 125, so right is -20 + 125 = 105.
TEST_F(Screen, TheSuggestedRectangleKeepsTheCornerAndScalesTheSize) {
    struct Case {
        UINT from;
        UINT to;
        RECT window;
        std::vector<LONG> suggested;
    } cases[] = {
        {96, 144, RECT{100, 50, 500, 351}, {100, 50, 700, 502}},
        {144, 96, RECT{100, 50, 700, 502}, {100, 50, 500, 351}},
        {96, 120, RECT{-20, 10, 80, 110}, {-20, 10, 105, 135}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // The starting DPI must be in place before the window exists, so that SetMonitorDpi below
        // is the one change the window hears of.
        win32::testing::SetScreen(1920, 1080, c.from);
        TestWindow window(nullptr, WS_POPUP | WS_VISIBLE);
        MoveWindow(window.hwnd(), c.window.left, c.window.top, c.window.right - c.window.left,
                   c.window.bottom - c.window.top, FALSE);
        std::vector<LONG> suggested;
        window.OnMessage([&](TestWindow&, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // The rectangle is copied while the message is being handled, since the pointer is not
            // to be relied on later. If no message came, the vector would stay empty and the
            // comparison would fail.
            if (message == WM_DPICHANGED)
                suggested = Corners(*reinterpret_cast<const RECT*>(lParam));
            return std::nullopt;
        });
        ASSERT_TRUE(
            win32::testing::SetMonitorDpi(MonitorFromWindow(window.hwnd(), MONITOR_DEFAULTTONULL), c.to));
        EXPECT_EQ(suggested, c.suggested);
    }
}

// The record of shown boxes is process-wide and no fixture clears it here, so the test resets it
// first, to make the count exact, and again at the end.
TEST(MessageBoxes, AnswerTheScriptedButtonOrTheFirstOneAndAreRecorded) {
    win32::testing::ResetMessageBoxes();
    struct Case {
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, IDOK},           {MB_OKCANCEL, IDOK},       {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, L"text", L"提示", c.type), c.expected) << "type " << c.type;

    // A scripted answer serves one box. The next MB_YESNO box falls back to its first button,
    // IDYES.
    win32::testing::ScriptMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"SDK 初始化失败", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"after the script", L"x", MB_YESNO), IDYES);

    auto shown = win32::testing::ShownMessageBoxes();
    // Six boxes from the table plus the two after it make eight; index 6, the table's size, is the
    // scripted one.
    ASSERT_EQ(shown.size(), std::size(cases) + 2);
    EXPECT_EQ(shown[std::size(cases)].text, L"SDK 初始化失败");
    EXPECT_EQ(shown[std::size(cases)].caption, L"Error") << "a null caption";
    EXPECT_EQ(shown[std::size(cases)].answer, IDNO);
    win32::testing::ResetMessageBoxes();
    EXPECT_TRUE(win32::testing::ShownMessageBoxes().empty());
}

}  // namespace
