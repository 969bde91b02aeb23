#pragma once
// The owner of the meeting engine's authentication service: authenticates the application once
// per process with its app key and secret, logs the meeting account in and out, remembers the
// last outcomes and forwards the engine's authentication events to one sink.
//
// Main thread, except the flag getters, which any thread may read (the page bridge does).
// Results arrive later as events on the main thread; the flags change before the sink hears.

#include <atomic>

#include "meeting/IAuthServiceMgrEvent.h"
#include "meetingsdk/AuthService.h"

class CAuthServiceMgr : public HLVSDK::IAuthServiceEvent {
public:
    CAuthServiceMgr() = default;
    ~CAuthServiceMgr() override;
    CAuthServiceMgr(const CAuthServiceMgr&) = delete;
    CAuthServiceMgr& operator=(const CAuthServiceMgr&) = delete;

    // The one receiver of the events; null clears it. The window built last wins.
    void SetEvent(IAuthServiceMgrEvent* sink);
    IAuthServiceMgrEvent* GetEvent() const { return sink_; }

    // Creates the engine's auth service and registers as its receiver; true at once when done
    // before. A failure counts as not created, so a later call tries again, with the service
    // already made when only the registration failed. Uninit destroys whatever was made.
    bool Init();
    bool IsInitialized() const { return created_; }
    bool Uninit();

    // Starts the application's authentication (true when the engine took it, or when it already
    // succeeded); the result arrives as onAuthenticationReturn.
    bool SDKAuth();
    bool IsSDKAuthSuccess() const { return authenticated_; }

    // Logs the meeting account in; the outcome arrives as onLoginRet.
    bool Login(const HLVSDK::LoginParam& param);
    // True at once when not logged in; otherwise the end arrives as onLogout.
    bool Logout();
    int GetLoginStatus();
    // The last login status the engine reported was 2: the gate of every meeting action.
    bool IsSDKLoginSuccess() const { return loggedIn_; }

private:
    void onAuthenticationResult(int result) override;
    void onLoginResult(int status, HLVSDK::IAccountInfo* account) override;
    void onLogout() override;
    void onIdentityExpired() override;
    void onAccountNotice() override {}

    IAuthServiceMgrEvent* sink_ = nullptr;
    HLVSDK::IAuthService* service_ = nullptr;
    std::atomic<bool> created_{false};
    std::atomic<bool> authenticated_{false};
    std::atomic<bool> loggedIn_{false};
};
