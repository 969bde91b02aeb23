// The settings drop-down: its items' messages, what it shows, and how it closes.
#include <gtest/gtest.h>

#include <string>

#include "ui/DialogFrameFixture.h"
#include "ui/MainWindowProbe.h"
#include "ui/dialogs/SettingMenuWnd.h"
#include "ui/dialogs/WndCloseCode.h"

namespace {

using DuiLib::testing::UiWindow;

// Tests a drop-down menu that sends the main window a message for each clicked item and closes
// only on its own terms. A probe stands in for the main window and records what it receives, so
// set-up opens it before any menu is made. The helper creates the menu, registers an action and
// then runs the menu modally until something closes it. The close code tells the two endings
// apart: a menu that closes by itself returns the default code, while tests that find it still
// open close it with the accept code.
constexpr DWORD kMenuStyle = 0x10CF0000;
// WS_EX_TOPMOST (0x8) together with WS_EX_TOOLWINDOW (0x80).
constexpr DWORD kMenuExStyle = 0x88;  // topmost tool window

class SettingMenuTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        ASSERT_TRUE(main_.Open(nullptr, RECT{100, 100, 1100, 800}));
    }
    void TearDown() override {
        DestroyWindow(main_.GetHWND());
        uitest::DialogFrameTest::TearDown();
    }

    // Created and run as the main window does; `action` runs inside the run.
    UINT Run(CSettingMenuWnd& menu, std::function<void(UiWindow&)> action) {
        // The window must exist before ShowModal runs it. The check is non-fatal because the
        // helper returns a value.
        EXPECT_NE(menu.Create(nullptr, L"设置菜单", kMenuStyle, kMenuExStyle), nullptr);
        driver_.WhenModal(L"SettingMenuWnd", std::move(action));
        return menu.ShowModal();
    }

    uitest::MainWindowProbe main_;
};

TEST_F(SettingMenuTest, EachItemAsksTheMainWindowForItsActionAndTheMenuStaysOpen) {
    // The message numbers are written out as literals, so renumbering a message in the program
    // fails this test.
    const struct {
        LPCTSTR item;
        std::wstring text;
        UINT message;
    } cases[] = {
        {L"menu_meeting_setting", L"会议设置", 2429},
        {L"menu_check_update", L"检查更新", 2430},
        {L"menu_about_us", L"关于我们", 2431},
        {L"menu_feedback", L"意见反馈", 2432},
        {L"menu_question", L"帮助中心", 2443},
        {L"menu_pre_meeting_setting", L"会前设置", 2478},
        {L"menu_network_detection", L"网络检测工具", 2487},
    };
    // The second flag shows the pre-meeting item, which has to be visible for its click in the
    // table.
    CSettingMenuWnd menu(main_.GetHWND(), true, true);
    UINT code = Run(menu, [&](UiWindow& window) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            EXPECT_EQ(window.Text(c.item), c.text);
            // Drops what earlier items sent, so the count of one below belongs to this click
            // alone.
            main_.messages.clear();
            ASSERT_TRUE(window.Click(c.item));
            driver_.Pump();
            ASSERT_EQ(main_.messages.size(), 1u);
            EXPECT_EQ(main_.messages[0].message, c.message);
            EXPECT_EQ(main_.messages[0].wParam, 0u);
            EXPECT_EQ(main_.messages[0].lParam, 0);
            EXPECT_TRUE(window.IsOpen()) << "a click does not close the menu";
        }
        // No item closes the menu, so the action has to end the run itself or ShowModal would not
        // return.
        menu.Close(CLOSE_CODE_ACCEPT);
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_ACCEPT));
}

TEST_F(SettingMenuTest, TheUpdateDotAndThePreMeetingItemFollowTheirFlags) {
    // Runs all four combinations, which shows that neither flag affects the other's control; a
    // trace of "10" means dot shown, item hidden.
    for (bool dot : {false, true}) {
        for (bool preMeeting : {false, true}) {
            SCOPED_TRACE(std::to_string(dot) + std::to_string(preMeeting));
            CSettingMenuWnd menu(main_.GetHWND(), dot, preMeeting);
            ASSERT_NE(menu.Create(nullptr, L"设置菜单", kMenuStyle, kMenuExStyle), nullptr);
            UiWindow window(menu.GetHWND());
            EXPECT_EQ(window.IsControlVisible(L"update_dot"), dot);
            EXPECT_EQ(window.IsControlVisible(L"menu_pre_meeting_setting"), preMeeting);
            EXPECT_TRUE(window.IsControlVisible(L"menu_check_update"));
            EXPECT_EQ(window.Rect().right - window.Rect().left, 160) << "as wide as its skin in Chinese";
            DestroyWindow(menu.GetHWND());
        }
    }
}

TEST_F(SettingMenuTest, ItClosesByItselfWhenItLosesTheFocusOrOnEscapeOrLeftArrow) {
    // Each way of leaving gets a new menu, because each one ends the run.
    const struct {
        const char* what;
        std::function<void(UiWindow&)> leave;
    } cases[] = {
        {"the main window takes the focus", [&](UiWindow&) { SetFocus(main_.GetHWND()); }},
        {"Escape", [](UiWindow& window) { EXPECT_TRUE(window.PressKey(VK_ESCAPE)); }},
        {"left arrow", [](UiWindow& window) { EXPECT_TRUE(window.PressKey(VK_LEFT)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingMenuWnd menu(main_.GetHWND(), false, true);
        EXPECT_EQ(Run(menu,
                      [&](UiWindow& window) {
                          // The menu must hold the focus first, or moving it to the main window
                          // would take nothing away.
                          EXPECT_EQ(GetFocus(), window.Handle());
                          c.leave(window);
                      }),
                  static_cast<UINT>(CLOSE_CODE_DEFAULT));
    }
}

TEST_F(SettingMenuTest, OtherKeysLeaveItOpen) {
    CSettingMenuWnd menu(main_.GetHWND(), false, true);
    UINT code = Run(menu, [&](UiWindow& window) {
        EXPECT_TRUE(window.PressKey(VK_RIGHT));
        EXPECT_TRUE(window.PressKey(VK_RETURN));
        // Lets a close that the keys might have queued take effect before the window is checked.
        driver_.Pump();
        EXPECT_TRUE(window.IsOpen());
        menu.Close(CLOSE_CODE_ACCEPT);
    });
    // The accept code proves that the test's own Close ended the run; a key that closed the menu
    // would have given the default code.
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_ACCEPT));
}

}  // namespace
