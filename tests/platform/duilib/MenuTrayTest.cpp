/*
 * Checks how a popup menu and a tray icon report to a window by message. The menu gets the main
 * window's manager and posts its command to that window, where the test takes it from the queue;
 * the tray icon forwards mouse messages under the id it was created with. The tests also settle
 * lifetimes: who frees the command record and the menu object, and when the icon goes.
 */
#include <gtest/gtest.h>

#include "platform/duilib/WindowFixture.h"
#include "win32/Win32.h"

namespace {

using namespace DuiLib;
using DuiLib::testing::UiWindow;
using duitest::kPopupExStyle;
using duitest::kPopupStyle;
using duitest::RecordingWnd;

const char kMain[] = R"(<Window size="800,600"><VerticalLayout name="root"/></Window>)";
// The height of 0 leaves the window's height to its items: two of 25 make 50.
const char kMenu[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="120,0">
  <Menu name="menu">
    <MenuElement name="Menu_Tray_Lang_en-US" text="English" userdata="en" height="25"/>
    <MenuElement name="Menu_Tray_Exit" text="退出" height="25"/>
  </Menu>
</Window>)";

class MenuTrayTest : public duitest::WindowTest {
protected:
    void SetUp() override {
        UseSkins({{"Main.xml", kMain}, {"menu_test.xml", kMenu}});
        ASSERT_NE(main_.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    }
    void TearDown() override {
        DestroyWindow(main_.GetHWND());
        WindowTest::TearDown();
    }
    RecordingWnd main_{L"TestMain", L"Main.xml"};
};

TEST_F(MenuTrayTest, AMenuItemPostsItsCommandRecordAndTheMenuClosesItself) {
    // Becomes the menu's lower right corner: the window spans 880 to 1000 across and 850 to 900
    // down.
    POINT at{1000, 900};
    CMenuWnd* menu = CMenuWnd::CreateMenu(nullptr, L"menu_test.xml", at, &main_.Manager(), nullptr,
                                          eMenuAlignment_Left | eMenuAlignment_Top);
    ASSERT_NE(menu, nullptr);
    UiWindow window(menu->GetHWND());
    RECT rc = window.Rect();
    EXPECT_EQ(rc.right - rc.left, 120);
    EXPECT_EQ(rc.bottom - rc.top, 50) << "as high as its items";
    EXPECT_EQ(rc.left, 1000 - 120);
    EXPECT_EQ(rc.top, 900 - 50) << "left and top: the menu opens above and left of the point";
    EXPECT_FALSE(window.IsShown()) << "the caller shows it";

    menu->ShowWindow(true);
    // This does not close the window at once: the click that follows must still land in it.
    CMenuWnd::DestroyMenu();
    ASSERT_TRUE(window.Click(L"Menu_Tray_Exit"));
    MSG msg;
    // The command is posted, not sent, so it waits in the main window's queue. The equal lower and
    // upper bounds let only this message through.
    ASSERT_TRUE(PeekMessageW(&msg, main_.GetHWND(), WM_MENUCLICK, WM_MENUCLICK, PM_REMOVE));
    auto* command = reinterpret_cast<MenuCmd*>(msg.wParam);
    EXPECT_EQ(command->szName, L"Menu_Tray_Exit");
    EXPECT_EQ(command->szText, L"退出");
    // The receiver owns the record, so it is released here, after its strings have been read.
    CPaintManagerUI::DeletePtr(command);
    driver_.Pump();
    EXPECT_FALSE(window.IsOpen()) << "the menu window closed after the command";
    // Closing the window leaves the CMenuWnd object alive; the test that created it deletes it.
    delete menu;

    int notMine = 0;
    CPaintManagerUI::DeletePtr(&notMine);  // refused with a log line, nothing freed
}

TEST_F(MenuTrayTest, TheTrayIconCarriesTheShellsMouseInputToItsWindow) {
    std::vector<LPARAM> clicks;
    struct TrayWnd : RecordingWnd {
        using RecordingWnd::RecordingWnd;
        // A local class cannot use the test's local variables, so the vector is handed in by
        // pointer.
        std::vector<LPARAM>* clicks = nullptr;
        LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
            bHandled = FALSE;
            if (uMsg == UIMSG_TRAYICON) {
                // The id given to CreateTrayIcon comes back in wParam, and the mouse message in
                // lParam.
                EXPECT_EQ(wParam, 105u);
                clicks->push_back(lParam);
            }
            return 0;
        }
    } wnd(L"TestTray", L"Main.xml");
    wnd.clicks = &clicks;
    ASSERT_NE(wnd.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    {
        CTrayIcon icon;
        icon.CreateTrayIcon(wnd.GetHWND(), 105, L"Halvo");
        ASSERT_EQ(driver_.TrayIcons().size(), 1u);
        EXPECT_EQ(driver_.TrayIcons()[0]->GetTooltipText(), L"Halvo");
        EXPECT_TRUE(driver_.ClickTrayIcon(wnd.GetHWND(), WM_LBUTTONUP));
        EXPECT_TRUE(driver_.ClickTrayIcon(wnd.GetHWND(), WM_RBUTTONUP));
        EXPECT_EQ(clicks, (std::vector<LPARAM>{WM_LBUTTONUP, WM_RBUTTONUP}));
    }
    EXPECT_TRUE(driver_.TrayIcons().empty()) << "the destructor removes the icon";
    // The window still exists here, so the click fails for want of an icon.
    EXPECT_FALSE(driver_.ClickTrayIcon(wnd.GetHWND(), WM_LBUTTONUP));
    DestroyWindow(wnd.GetHWND());
}

}  // namespace
