#pragma once
// The popup web window: one page of the service in a browser control ("ie") under its title
// ("lbl_name"). The main window opens it for one purpose at a time (meeting details, the
// user's meetings, the voice meeting, the in-meeting control page, ...) and runs it modally
// on its own stack; while it is open the main window turns meeting events into the
// messages below, and the window turns each into one call of a function of its page. Page
// calls to `app` find this window through the browser identifier it registers. Every heap
// payload of a message is freed here, also when the window has no web control.
// Main thread only.

#include <string>

#include "browser/CEFWebkitUI.h"
#include "duilib/WindowImplBase.h"

class CWebBorwerWnd : public DuiLib::WindowImplBase {
public:
    // `url` is UTF-8.
    CWebBorwerWnd(std::string url, std::wstring title, HWND owner);

    LPCTSTR GetWindowClassName() const override;
    // The opener owns the object.
    void OnFinalMessage(HWND hWnd) override;
    ~CWebBorwerWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // Unregisters the page's browser and tells the page the meeting control closes; the
    // window then closes as usual.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // Page messages still queued go with the window: their payloads are freed here.
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The page messages; none is marked handled.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

    // Runs a script in the page (nothing without a web control); logged at debug, the
    // script up to its first "(".
    void WebBorweRunJs(const std::wstring& script);

    int GetBrowserId() const { return m_nBrowserId; }
    HWND GetOwner() const { return m_hOwner; }

private:
    // The script logged at info and run through the control directly.
    void RunJsNoted(const std::wstring& script);

    std::string m_strUrl;
    std::wstring m_strTitle;
    DuiLib::CControlUI* m_pTitleLabel = nullptr;
    DuiLib::CCEFWebkitUI* m_pWebkit = nullptr;
    HWND m_hOwner;
    int m_nBrowserId = -1;
};
