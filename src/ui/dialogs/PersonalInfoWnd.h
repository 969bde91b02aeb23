#pragma once
// CPersonalInfoWnd: the account pop-up beside the user's picture in the main window: the
// display name and the account id, and the buttons that change the password, change the
// name (personal accounts only) and log out. Each button posts its request to the main
// window and closes the pop-up with CLOSE_CODE_DEFAULT; so do Escape, the left-arrow key and
// losing the keyboard focus, which post nothing. Its opener places it. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class CPersonalInfoWnd : public DuiLib::WindowImplBase {
public:
    explicit CPersonalInfoWnd(HWND mainWnd);

    LPCTSTR GetWindowClassName() const override;
    ~CPersonalInfoWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    HWND m_hMainWnd;
};
