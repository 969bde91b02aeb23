// The header's pop-ups: the account pop-up beside the user's photo and the settings menu
// above the settings button, each placed relative to its button and run modally.

#include <algorithm>
#include <ctime>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "duilib/Control.h"
#include "duilib/DPI.h"
#include "ui/dialogs/PersonalInfoWnd.h"
#include "ui/dialogs/SettingMenuWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD kPopupStyle = 0x10CF0000;                          // WS_OVERLAPPEDWINDOW | WS_VISIBLE
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;  // 0x88

}  // namespace

// Windows counts 96 DPI as 100%, so 144 DPI gives 1.5 and the 17-unit gap beside the photo becomes
// 25.5 pixels.
double CFrameWnd::MonitorScale() {
    return DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
}

// The pop-up must already be created, since its handle is read here. That handle goes into a frame
// member, which stays set while the modal loop runs and is null again once it ends.
void CFrameWnd::RunPopupAt(DuiLib::CWindowWnd& popup, HWND& handle, int x, int y) {
    handle = popup.GetHWND();
    RECT rc{};
    GetWindowRect(handle, &rc);
    // The move comes before ShowModal, which does not return until the pop-up closes. Right minus
    // left and bottom minus top keep the size unchanged.
    MoveWindow(handle, x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    popup.ShowModal();
    handle = nullptr;
}

void CFrameWnd::ShowPersonalInfo(DuiLib::CControlUI* button) {
    // Without a signed-in user only the click record is skipped; the pop-up still opens.
    if (auto user = gdata::GlobalData::getInstance().getLoginInfo()) {
        dbhelper::GetInstance().updateDataPoint("MainFrame", "UserInfoPage", "Click",
                                                static_cast<int64_t>(std::time(nullptr)),
                                                WideToAnsi(user->IMId), 0);
    }
    PointSkinsAtProgramFolder();
    CPersonalInfoWnd popup(m_hWnd);
    if (popup.Create(m_hWnd, GetLangString("ResetPwd", L"个人信息").c_str(), kPopupStyle, kPopupExStyle) ==
        nullptr) {
        LOGE << "the account pop-up could not be made";
        return;
    }
    const double scale = MonitorScale();
    const RECT& photo = button->GetPos();
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    // Adding the window's corner turns the button's position into screen coordinates. With left
    // 100, photo.right 60 and scale 1.5, x is 185.5, cut to 185.
    const int x = static_cast<int>(window.left + photo.right + 17 * scale);
    const int y = static_cast<int>(window.top + photo.top - 13 * scale);
    RunPopupAt(popup, m_hPersonalInfoWnd, x, y);
}

void CFrameWnd::ShowSettingMenu(DuiLib::CControlUI* button) {
    const double scale = MonitorScale();
    const RECT& settings = button->GetPos();
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    // The height below works likewise: window.top 100, settings.top 600 and scale 1 give 431,
    // while settings.top 150 would give -19 and becomes 0.
    const int x = static_cast<int>(window.left + settings.right + 8 * scale);
    // Above the button, as high as the menu is; never above the screen.
    const int y = std::max(0, static_cast<int>(window.top + settings.top - 229 * scale - 40 * scale));
    PointSkinsAtProgramFolder();
    CSettingMenuWnd menu(m_hWnd, m_bUpdateAvailable, true);
    if (menu.Create(m_hWnd, GetLangString("SettingMenu", L"设置菜单").c_str(), kPopupStyle, kPopupExStyle) ==
        nullptr) {
        // Returning here leaves m_hSettingMenuWnd untouched, because only RunPopupAt sets it.
        LOGE << "the settings menu could not be made";
        return;
    }
    RunPopupAt(menu, m_hSettingMenuWnd, x, y);
}
