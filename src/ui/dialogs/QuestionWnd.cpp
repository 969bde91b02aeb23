/*
 * Shows one web page in a browser control and frees the URL strings that finished page loads send
 * to the window. While the skin is built, CreateControl supplies the browser control; InitWindow
 * then finds it by name and starts it on the stored URL. HandleCustomMessage takes the load-end
 * messages that arrive, and OnFinalMessage drops those still queued when the window is gone.
 */
#include "ui/dialogs/QuestionWnd.h"

#include <memory>

#include "browser/CEFWebkitUI.h"
#include "browser/PageCalls.h"
#include "core/ControlHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"

CQuestionWnd::CQuestionWnd(HWND owner, std::wstring url, std::wstring title)
    : m_hOwner(owner), m_strUrl(std::move(url)), m_strTitle(std::move(title)) {}

CQuestionWnd::~CQuestionWnd() = default;

LPCTSTR CQuestionWnd::GetWindowClassName() const {
    return L"QuestionWnd";
}

std::wstring CQuestionWnd::GetSkinFile() {
    return L"QuestionWnd.xml";
}

void CQuestionWnd::OnFinalMessage(HWND hWnd) {
    // A load that ended as the window went leaves its URL in the queue.
    DropQueuedPageMessages(hWnd);
    WindowImplBase::OnFinalMessage(hWnd);
}

DuiLib::CControlUI* CQuestionWnd::CreateControl(LPCTSTR pstrClass) {
    if (DuiLib::EqualsNoCase(pstrClass, L"wkeWebkit"))
        return new DuiLib::CCEFWebkitUI(m_hWnd);
    return nullptr;
}

void CQuestionWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlText(L"title_label", m_strTitle, m_pm);
    m_pWebkit = FindControlAs<DuiLib::CCEFWebkitUI>(m_pm, L"question_ie", L"WKEWebkit");
    if (m_pWebkit != nullptr)
        m_pWebkit->CreateBrowser(m_strUrl);
}

LRESULT CQuestionWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_WEB_LOAD_END) {
        // Owned before any test, so the string is freed even when the identifier belongs to
        // another browser or the control was not found.
        std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
        if (m_pWebkit != nullptr && static_cast<int>(wParam) == m_pWebkit->GetBrowserIdentifier())
            m_pWebkit->ResetPos();
    }
    return 0;
}

void CQuestionWnd::Notify(DuiLib::TNotifyUI& msg) {
    WindowImplBase::Notify(msg);
}
