#pragma once
// The login window: signs a user in and closes with the code the start-up loop acts on
// (core/CloseCodes.h): 18 quit, 218 signed in, 307 signed in on the verification-code page,
// 0 when the system closed it. Constructed on the loop's stack with the reason (the close
// code of the main window before it, -1 on the first pass) and the link mode; it registers
// itself as the auth manager's event sink for its lifetime. Main thread only.

#include "duilib/WindowImplBase.h"
#include "meeting/IAuthServiceMgrEvent.h"

class CAuthServiceMgr;

class CLoginForm : public DuiLib::WindowImplBase, public IAuthServiceMgrEvent {
public:
    CLoginForm(int reason, int loginMode);
    ~CLoginForm() override;

    LPCTSTR GetWindowClassName() const override;
    std::wstring GetSkinFile() override;
    // The window lives on its opener's stack: nothing to free when it is destroyed.
    void OnFinalMessage(HWND hwnd) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    int GetReason() const { return close_reason; }
    int GetLoginMode() const { return login_mode; }

    // IAuthServiceMgrEvent: the meeting-account login that completes a sign-in.
    void onAuthenticationReturn(int result) override;
    void onLoginRet(int status, HLVSDK::IAccountInfo* account) override;
    void onLogout() override;
    void onSDKIdentityExpired() override;

private:
    // A launch link handed over by a second start of the program.
    void OnLaunchLinkReceived(const std::wstring& link);

    int close_reason;
    int login_mode;
    CAuthServiceMgr* auth_mgr;
};
