/*
 * Puts the caller's text and the translated button captions into the skin's controls, centres the
 * window and leaves the closing to a shared accept-or-cancel helper. The base class sees each
 * notification after that helper.
 */
#include "ui/dialogs/LoginTipsWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/WindowScaling.h"
#include "ui/dialogs/AcceptCancelButtons.h"
#include "ui/dialogs/WindowShape.h"

// The text is kept in the object because the controls it goes to are only filled in InitWindow.
CLoginTipsWnd::CLoginTipsWnd(std::wstring text) : m_strText(std::move(text)) {}

CLoginTipsWnd::~CLoginTipsWnd() = default;

LPCTSTR CLoginTipsWnd::GetWindowClassName() const {
    return L"LoginTipsWnd";
}

std::wstring CLoginTipsWnd::GetSkinFile() {
    return L"LoginTipsWnd.xml";
}

void CLoginTipsWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlText(L"tips_label", m_strText, m_pm);
    SetControlText(L"accept_btn", GetLangString("Confirm", L"确定"), m_pm);
    SetControlText(L"cancel_btn", GetLangString("Cancle", L"取消"), m_pm);
    CenterWindow();
}

LRESULT CLoginTipsWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CLoginTipsWnd::Notify(DuiLib::TNotifyUI& msg) {
    CloseOnAcceptOrCancel(*this, msg);
    WindowImplBase::Notify(msg);
}
