// The main window's tray icon and its menu: a left click shows the window, a right click
// opens the menu above the cursor; the menu's items quit or switch the language.

#include <string>

#include "core/CloseCodes.h"
#include "core/Log.h"
#include "duilib/PaintManager.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

void CFrameWnd::OnTrayNotify(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) {
        ShowFromTray();
        return;
    }
    if (mouseMessage != WM_RBUTTONUP)
        return;

    POINT cursor{};
    GetCursorPos(&cursor);
    // The last menu goes first: a menu window never frees itself.
    m_pTrayMenu.reset();
    m_pTrayMenu.reset(DuiLib::CMenuWnd::CreateMenu(nullptr, m_strTrayMenuSkin.c_str(), cursor, &m_pm, nullptr,
                                                   DuiLib::eMenuAlignment_Left | DuiLib::eMenuAlignment_Top));
    if (!m_pTrayMenu) {
        LOGE << "tray menu " << m_strTrayMenuSkin << " could not be made";
        return;
    }
    HWND menu = m_pTrayMenu->GetHWND();
    RECT rc{};
    GetWindowRect(menu, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // Always above the cursor; to its left where it would reach the screen's right edge.
    int left = rc.left;
    const int top = cursor.y - height;
    if (cursor.x + width >= GetSystemMetrics(SM_CXSCREEN))
        left = cursor.x - width;
    MoveWindow(menu, left, top, width, height, FALSE);
    m_pTrayMenu->ShowWindow(true, true);
    DuiLib::CMenuWnd::DestroyMenu();
}

void CFrameWnd::OnTrayMenuClick(WPARAM command) {
    auto* record = reinterpret_cast<DuiLib::MenuCmd*>(command);
    const std::wstring item = record->szName;
    DuiLib::CPaintManagerUI::DeletePtr(record);

    if (item == L"Menu_Tray_Exit") {
        Logout(CLOSE_CODE_QUIT);
    } else if (item == L"Menu_Tray_Lang_zh-CN") {
        LOGI << "Set Language zh-CN";
        SwitchLanguage(L"zh-CN");
    } else if (item == L"Menu_Tray_Lang_en-US") {
        LOGI << "Set Language en-US";
        SwitchLanguage(L"en-US");
    } else if (item == L"Menu_Tray_Lang_zh-TW") {
        LOGI << "Set Language zh-TW";
        SwitchLanguage(L"zh-TW");
    }
}
