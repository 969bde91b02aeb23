/*
 * Ties one browser control to its popup window and lets window messages drive the page. InitWindow
 * finds the control built from the skin and starts loading the address; a later message brings the
 * browser identifier, under which the window stays registered until OnClose. Load messages act on
 * the control itself, while others pass through PageCallFor and run as scripts. Queued page
 * messages are dropped at WM_DESTROY and once more at the final message.
 */
#include "browser/WebBorwerWnd.h"

#include <memory>

#include "browser/PageCalls.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "win32/Activation.h"
#include "win32/Message.h"

namespace {

constexpr UINT kProgramIcon = 105;

}  // namespace

CWebBorwerWnd::CWebBorwerWnd(std::string url, std::wstring title, HWND owner)
    : m_strUrl(std::move(url)), m_strTitle(std::move(title)), m_hOwner(owner) {}

CWebBorwerWnd::~CWebBorwerWnd() = default;

LPCTSTR CWebBorwerWnd::GetWindowClassName() const {
    return L"WebBorwer";
}

void CWebBorwerWnd::OnFinalMessage(HWND hwnd) {
    // Its page may have posted between WM_DESTROY's drain and now; later posts fail.
    DropQueuedPageMessages(hwnd);
    WindowImplBase::OnFinalMessage(hwnd);
}

std::wstring CWebBorwerWnd::GetSkinFile() {
    return L"WebBorwerWnd.xml";
}

DuiLib::CControlUI* CWebBorwerWnd::CreateControl(LPCTSTR pstrClass) {
    // Other class names get null, which leaves their creation to DuiLib.
    if (pstrClass && DuiLib::EqualsNoCase(pstrClass, L"wkeWebkit"))
        return new DuiLib::CCEFWebkitUI(m_hWnd);
    return nullptr;
}

void CWebBorwerWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    // Stays null when the skin has no such control or it is of another kind, which is why the
    // later uses test the pointer.
    if (DuiLib::CControlUI* control = m_pm.FindControl(L"ie"))
        m_pWebkit = static_cast<DuiLib::CCEFWebkitUI*>(control->GetInterface(L"WKEWebkit"));
    if (m_pWebkit) {
        // An address that cannot be converted or opened must not stop the set-up: the window still
        // gets its title, icon and place, and can be closed.
        try {
            m_pWebkit->CreateBrowser(Utf8ToWide(m_strUrl));
        } catch (const std::exception& error) {
            LOGE << "the page address cannot be read: " << error.what();
        }
    }
    m_pTitleLabel = m_pm.FindControl(L"lbl_name");
    if (m_pTitleLabel)
        m_pTitleLabel->SetText(m_strTitle.c_str());
    if (DuiLib::CControlUI* close = m_pm.FindControl(L"closebtn"))
        close->SetToolTip(GetLangString("WebWindowClose", L"关闭").c_str());
    SetIcon(kProgramIcon);
    CenterWindow();
    SetForegroundWindow(m_hWnd);
}

void CWebBorwerWnd::Notify(DuiLib::TNotifyUI& msg) {
    WindowImplBase::Notify(msg);
}

void CWebBorwerWnd::WebBorweRunJs(const std::wstring& script) {
    if (!m_pWebkit)
        return;
    LOGD << hlog::RedactUrl(m_pWebkit->GetURL().ToWString()) << " run js " << hlog::ScriptForLog(script);
    m_pWebkit->RunJs(CefString(script));
}

void CWebBorwerWnd::RunJsNoted(const std::wstring& script) {
    if (!m_pWebkit)
        return;
    LOGI << hlog::RedactUrl(m_pWebkit->GetURL().ToWString()) << " run js " << hlog::ScriptForLog(script);
    m_pWebkit->RunJs(CefString(script));
}

LRESULT CWebBorwerWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Unregistered first, so that a page call made while the closing script runs no longer finds
    // this window. The identifier is still -1 if no browser was created.
    gdata::GlobalData::getInstance().removeBrowserWindow(m_nBrowserId);
    WebBorweRunJs(
        CloseMeetingControlScript(gdata::GlobalData::getInstance().getCurrentMeetingInfo().MeetingId));
    // Left unhandled so that the default handling goes on to destroy the window.
    bHandled = FALSE;
    return 0;
}

LRESULT CWebBorwerWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // Done while the handle is still valid and before the base class takes part in the
    // destruction.
    DropQueuedPageMessages(m_hWnd);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

LRESULT CWebBorwerWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        case WM_WEB_BROWSER_CREATED:
            m_nBrowserId = static_cast<int>(wParam);
            gdata::GlobalData::getInstance().setBrowserWindow(m_nBrowserId, m_hWnd);
            return 0;
        case WM_WEB_LOAD_END: {
            // The address is not used, but taking ownership frees it.
            std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
            if (m_pWebkit)
                m_pWebkit->ResetPos();
            return 0;
        }
        case WM_WEB_LOAD_URL: {
            // Owned before the tests, so it is freed also when there is no control to load it.
            std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
            if (url && m_pWebkit)
                m_pWebkit->LoadURL(*url);
            return 0;
        }
        default:
            break;
    }
    // Empty for a message that stands for no page call; `direct` decides between the info and the
    // debug log line.
    if (std::optional<PageCall> call = PageCallFor(uMsg, wParam, lParam)) {
        if (call->direct)
            RunJsNoted(call->script);
        else
            WebBorweRunJs(call->script);
    }
    return 0;
}
