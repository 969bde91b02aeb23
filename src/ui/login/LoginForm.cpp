#include "ui/login/LoginForm.h"

#include "core/AutoJoinLink.h"
#include "core/CloseCodes.h"
#include "core/CopyDataLink.h"
#include "core/GlobalData.h"
#include "core/WindowMessages.h"
#include "meeting/AuthServiceMgr.h"
#include "win32/Message.h"

CLoginForm::CLoginForm(int reason, int loginMode)
    : close_reason(reason), login_mode(loginMode), auth_mgr(gdata::GlobalData::getInstance().getAuthServiceMgr()) {
    if (auth_mgr)
        auth_mgr->SetEvent(this);
}

CLoginForm::~CLoginForm() {
    // No event may reach a window that is gone; the main window registers itself anew.
    if (auth_mgr)
        auth_mgr->SetEvent(nullptr);
}

LPCTSTR CLoginForm::GetWindowClassName() const {
    return L"HLVForm";
}

std::wstring CLoginForm::GetSkinFile() {
    return L"LoginWnd.xml";
}

void CLoginForm::OnFinalMessage(HWND) {}

LRESULT CLoginForm::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    if (message == WM_COPYDATA) {
        if (std::wstring link; TakeCopiedLaunchLink(lParam, link))
            OnLaunchLinkReceived(link);
        handled = TRUE;
        return TRUE;
    }
    handled = FALSE;
    return 0;
}

void CLoginForm::OnLaunchLinkReceived(const std::wstring& link) {
    int mode = ApplyLaunchLinkToSession(link);
    if (mode == LOGIN_MODE_NO_LINK)
        return;
    login_mode = mode;
    PostMessageW(GetHWND(), WM_LOGIN_AUTO_LOGIN, 0, 0);
}

void CLoginForm::onAuthenticationReturn(int) {}
void CLoginForm::onLoginRet(int, HLVSDK::IAccountInfo*) {}
void CLoginForm::onLogout() {}
void CLoginForm::onSDKIdentityExpired() {}
