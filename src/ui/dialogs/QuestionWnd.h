#pragma once
// CQuestionWnd: a dialog that hosts one web page (the feedback page) in an embedded browser
// control. It lays the browser out again once its page has loaded; everything else is the
// window library's and the page's. Its opener keeps the window's handle while it runs so the
// page can close it. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CCEFWebkitUI;
}

class CQuestionWnd : public DuiLib::WindowImplBase {
public:
    CQuestionWnd(HWND owner, std::wstring url, std::wstring title);

    LPCTSTR GetWindowClassName() const override;
    ~CQuestionWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // WM_WEB_LOAD_END of this window's browser: the browser follows the layout again. The
    // message's URL (lParam, a heap CefString) is freed whoever's browser it names.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // "wkeWebkit" (in any case): a browser control of this window.
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    HWND m_hOwner;
    std::wstring m_strUrl;
    std::wstring m_strTitle;
    DuiLib::CCEFWebkitUI* m_pWebkit = nullptr;
};
