#pragma once
// CLoginTipsWnd: the login window's confirmation with one text: the accept button closes it
// with CLOSE_CODE_ACCEPT, the cancel button with CLOSE_CODE_CANCEL. Run modally over the
// login window (ShowModalCentered). Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class CLoginTipsWnd : public DuiLib::WindowImplBase {
public:
    explicit CLoginTipsWnd(std::wstring text);

    LPCTSTR GetWindowClassName() const override;
    ~CLoginTipsWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    std::wstring m_strText;
};
