#pragma once
// CAboutUsWnd: the about window: the product's description, contacts, trademark and the
// client's version. Its text block is the skin's "RichText" (CRichTextUI). The accept button
// closes it with CLOSE_CODE_ACCEPT, the cancel button with CLOSE_CODE_CANCEL; its opener
// does not use the code. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class CAboutUsWnd : public DuiLib::WindowImplBase {
public:
    CAboutUsWnd();

    LPCTSTR GetWindowClassName() const override;
    ~CAboutUsWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
};
