#pragma once
// CDownloadTipsWnd: the update tips: the new version's release notes ("tips_list") with an
// update and a cancel button. "accept_btn" closes it with CLOSE_CODE_ACCEPT (update),
// "cancel_btn" with CLOSE_CODE_CANCEL. Built on its opener's stack and run modally.
// Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class CDownloadTipsWnd : public DuiLib::WindowImplBase {
public:
    explicit CDownloadTipsWnd(std::wstring releaseNotes);

    LPCTSTR GetWindowClassName() const override;
    ~CDownloadTipsWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    std::wstring m_strReleaseNotes;
    DuiLib::CControlUI* m_pTipsList = nullptr;
};
