// The screen model and headless message boxes.

#include <gtest/gtest.h>

#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using win32test::TestWindow;

std::vector<LONG> Corners(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

class Screen : public ::testing::Test {
protected:
    void TearDown() override { win32::testing::ResetScreen(); }
};

TEST_F(Screen, DefaultsToOneFullHdMonitorAt96Dpi) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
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
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 4480);

    struct Case {
        const char* name;
        RECT placement;
        std::vector<LONG> workArea;
        UINT dpi;
    };
    const Case cases[] = {
        {"on the primary", RECT{100, 100, 500, 400}, {0, 0, 1920, 1040}, 96},
        {"mostly on the second", RECT{1800, 100, 2600, 500}, {1920, 0, 4480, 1400}, 144},
        {"off screen, nearest the second", RECT{5000, 200, 5400, 500}, {1920, 0, 4480, 1400}, 144},
    };
    for (const Case& c : cases) {
        TestWindow window;
        MoveWindow(window.hwnd(), c.placement.left, c.placement.top, c.placement.right - c.placement.left,
                   c.placement.bottom - c.placement.top, FALSE);
        HMONITOR monitor = MonitorFromWindow(window.hwnd(), MONITOR_DEFAULTTONEAREST);
        MONITORINFO info;
        ASSERT_TRUE(GetMonitorInfoW(monitor, &info)) << c.name;
        EXPECT_EQ(Corners(info.rcWork), c.workArea) << c.name;
        EXPECT_EQ(GetDpiForWindow(window.hwnd()), c.dpi) << c.name;
    }
    RECT offScreen{5000, 200, 5400, 500};
    EXPECT_EQ(MonitorFromRect(&offScreen, MONITOR_DEFAULTTONULL), nullptr);

    TestWindow maximized(nullptr, WS_OVERLAPPEDWINDOW);
    MoveWindow(maximized.hwnd(), 2000, 100, 400, 300, FALSE);
    ShowWindow(maximized.hwnd(), SW_SHOWMAXIMIZED);
    RECT rect;
    GetWindowRect(maximized.hwnd(), &rect);
    EXPECT_EQ(Corners(rect), (std::vector<LONG>{1920, 0, 4480, 1400})) << "maximised onto its own monitor";
}

TEST_F(Screen, SetScreenChangesMetricsWorkAreaAndDpi) {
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

    win32::testing::ScriptMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"SDK 初始化失败", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"after the script", L"x", MB_YESNO), IDYES);

    auto shown = win32::testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), std::size(cases) + 2);
    EXPECT_EQ(shown[std::size(cases)].text, L"SDK 初始化失败");
    EXPECT_EQ(shown[std::size(cases)].caption, L"Error") << "a null caption";
    EXPECT_EQ(shown[std::size(cases)].answer, IDNO);
    win32::testing::ResetMessageBoxes();
    EXPECT_TRUE(win32::testing::ShownMessageBoxes().empty());
}

}  // namespace
