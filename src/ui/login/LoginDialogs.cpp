// The confirmations the login window opens over itself: going on while the account is signed
// in on another device, and changing the password the backend asks to change.

#include "ui/dialogs/LoginTipsWnd.h"
#include "ui/dialogs/ShowConfirmWnd.h"
#include "ui/dialogs/ShowModalCentered.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/login/LoginForm.h"

UINT CLoginForm::AskToSignOtherDeviceOut(const std::string& content) {
    return ShowGeneralConfirmWnd(m_hWnd, content, 0);
}

UINT CLoginForm::AskToChangePassword(const std::wstring& text) {
    PointSkinsAtProgramFolder();
    CLoginTipsWnd tips(text);
    if (!tips.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle))
        return 0;
    return ShowModalCentered(m_hWnd, tips);
}
