#pragma once
// CSettingMenuWnd: the drop-down of the main window's settings button. Each of its seven
// items asks the main window for one action by a posted message (no payload); a click does
// not close the menu: it closes with CLOSE_CODE_DEFAULT when it loses the focus or on
// Escape or the left-arrow key. Main thread only.

#include "duilib/WindowImplBase.h"

class CSettingMenuWnd : public DuiLib::WindowImplBase {
public:
    CSettingMenuWnd(HWND mainWnd, bool showUpdateDot, bool showPreMeetingItem);

    LPCTSTR GetWindowClassName() const override;
    ~CSettingMenuWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    HWND m_hMainWnd;
    bool m_bShowUpdateDot;
    bool m_bShowPreMeetingItem;
};
