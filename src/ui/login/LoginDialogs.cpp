// The confirmations the login window opens over itself: going on while the account is signed
// in on another device, and changing the password the backend asks to change.

#include "core/Log.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/login/LoginForm.h"

UINT CLoginForm::AskToSignOtherDeviceOut(const std::string& content) {
    // OPENER PENDING: ShowGeneralConfirmWnd(m_hWnd, content, 0) (ui/dialogs/ShowConfirmWnd.h)
    // once the confirmation windows are on main. Until then the sign-in goes on.
    (void)content;
    LOGI << "kicking confirmation not shown";
    return CLOSE_CODE_ACCEPT;
}

UINT CLoginForm::AskToChangePassword(const std::wstring& text) {
    // OPENER PENDING: a CLoginTipsWnd(text) created owned by this window (kDialogStyle,
    // kDialogExStyle) and run with ShowModalCentered(m_hWnd, tips), once the confirmation
    // windows are on main. Until then the sign-in goes on to the meeting account.
    (void)text;
    LOGI << "password change prompt not shown";
    return CLOSE_CODE_CANCEL;
}
