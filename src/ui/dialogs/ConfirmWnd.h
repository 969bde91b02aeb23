#pragma once
// CConfirmWnd: the general confirmation: a title, a text and up to three buttons (the mask
// of ConfirmWndButtons). The accept button closes it with CLOSE_CODE_ACCEPT, the cancel
// button with CLOSE_CODE_CANCEL; "closebtn" is the library's and closes with 0. Built on its
// opener's stack and run modally; the opener may replace the button texts after creating
// it. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class CConfirmWnd : public DuiLib::WindowImplBase {
public:
    CConfirmWnd(std::wstring title, std::wstring content, int buttons);

    LPCTSTR GetWindowClassName() const override;
    ~CConfirmWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Replaces the texts InitWindow gave "accept_btn" and "cancel_btn" (call after Create).
    void SetButtonTexts(const std::wstring& acceptText, const std::wstring& cancelText);

private:
    std::wstring m_strTitle;
    std::wstring m_strContent;
    int m_nButtons;
};
