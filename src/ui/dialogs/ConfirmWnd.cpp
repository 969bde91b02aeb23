/*
 * Turns a title, a text and a button mask into a question whose answer is the close code. The
 * constructor only stores them, because the controls do not exist until the skin is loaded;
 * InitWindow then writes them into the layout. Clicks go through CloseOnAcceptOrCancel first and
 * then on to the library.
 */
#include "ui/dialogs/ConfirmWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/WindowScaling.h"
#include "ui/dialogs/AcceptCancelButtons.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"

CConfirmWnd::CConfirmWnd(std::wstring title, std::wstring content, int buttons)
    : m_strTitle(std::move(title)), m_strContent(std::move(content)), m_nButtons(buttons) {}

CConfirmWnd::~CConfirmWnd() = default;

LPCTSTR CConfirmWnd::GetWindowClassName() const {
    return L"ConfirmWnd";
}

std::wstring CConfirmWnd::GetSkinFile() {
    return L"ConfirmWnd.xml";
}

void CConfirmWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlText(L"title_label", m_strTitle, m_pm);
    SetControlText(L"logout_tips", m_strContent, m_pm);
    SetControlText(L"accept_btn", GetLangString("Confirm", L"确定"), m_pm);
    // Each bit of the mask shows one button and a missing bit hides it: accept and close together
    // leave the cancel button hidden. The bits are independent, so a mask of 0 hides all three.
    SetControlVisible(L"accept_btn", (m_nButtons & CONFIRM_BUTTON_ACCEPT) != 0, m_pm);
    SetControlText(L"cancel_btn", GetLangString("Cancle", L"取消"), m_pm);
    SetControlVisible(L"cancel_btn", (m_nButtons & CONFIRM_BUTTON_CANCEL) != 0, m_pm);
    SetControlVisible(L"closebtn", (m_nButtons & CONFIRM_BUTTON_CLOSE) != 0, m_pm);
    CenterWindow();
}

LRESULT CConfirmWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CConfirmWnd::Notify(DuiLib::TNotifyUI& msg) {
    CloseOnAcceptOrCancel(*this, msg);
    WindowImplBase::Notify(msg);
}

void CConfirmWnd::SetButtonTexts(const std::wstring& acceptText, const std::wstring& cancelText) {
    SetControlText(L"accept_btn", acceptText, m_pm);
    SetControlText(L"cancel_btn", cancelText, m_pm);
}
