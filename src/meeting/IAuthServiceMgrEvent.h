#pragma once
// The program's receiver of the meeting engine's authentication events, implemented by the
// login window and the main window. Called on the main thread by CAuthServiceMgr after it
// has updated its own flags.

#include "meetingsdk/AuthService.h"

class IAuthServiceMgrEvent {
public:
    virtual void onAuthenticationReturn(int result) = 0;  // 0: the application is authenticated
    virtual void onLoginRet(int status, HLVSDK::IAccountInfo* account) = 0;  // 2 logged in, 3 failed
    virtual void onLogout() = 0;
    virtual void onSDKIdentityExpired() = 0;

protected:
    ~IAuthServiceMgrEvent() = default;  // never deleted through the sink
};
