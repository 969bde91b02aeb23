#pragma once
// The engine's authentication service: authenticates the application with its key and secret,
// logs a meeting account in and out. Every result arrives later as an IAuthServiceEvent on the
// thread that called InitSDK; calls return at once.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// Application credentials: both pointers must stay valid for the duration of the call.
struct AuthParam {
    const wchar_t* appKey = nullptr;
    const wchar_t* appSecret = nullptr;
};

enum LoginStatus : int {
    LOGIN_IDLE = 0,
    LOGIN_PROCESSING = 1,
    LOGIN_SUCCESS = 2,
    LOGIN_FAILED = 3,
};

enum LoginKind : int {
    LOGIN_KIND_EMAIL = 1,  // user name is an e-mail address, with a password
};

struct LoginParam {
    int loginKind = LOGIN_KIND_EMAIL;
    const wchar_t* userName = nullptr;
    const wchar_t* password = nullptr;
    bool rememberMe = false;
};

// The account that logged in; owned by the engine, valid during the event that carries it.
class IAccountInfo {
public:
    virtual const wchar_t* GetDisplayName() = 0;
    virtual int GetLoginKind() = 0;
    virtual ~IAccountInfo() = default;
};

class IAuthServiceEvent {
public:
    virtual void onAuthenticationResult(int result) = 0;                // 0 = authenticated
    virtual void onLoginResult(int status, IAccountInfo* account) = 0;  // LoginStatus; account on success
    virtual void onLogout() = 0;                                        // after Logout
    virtual void onIdentityExpired() = 0;                               // authentication must run again
    virtual void onAccountNotice() = 0;                                 // informational, no data
    virtual ~IAuthServiceEvent() = default;
};

class IAuthService {
public:
    virtual SDKError SetEvent(IAuthServiceEvent* listener) = 0;
    virtual SDKError SDKAuth(const AuthParam& param) = 0;
    virtual SDKError Login(const LoginParam& param) = 0;
    virtual SDKError Logout() = 0;
    virtual int GetLoginStatus() = 0;            // LoginStatus
    virtual IAccountInfo* GetAccountInfo() = 0;  // null unless logged in
    virtual ~IAuthService() = default;
};

}  // namespace HLVSDK
