// The authentication service: one authentication per engine life, then logins and logouts.
// Results are posted to the main thread; the state they report changes when they arrive.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// Checks each authentication or login request against the shared EngineState under the engine
// mutex, then posts the outcome as a task. A task takes the mutex again, writes the new state,
// copies the registered listener and calls it once the mutex is free. SDKAuth must succeed, and
// its task must have run, before Login is accepted; Logout needs a completed login. The service
// object keeps no data of its own, and account details leave it as small AccountInfo objects.
class AccountInfo : public IAccountInfo {
public:
    AccountInfo(std::wstring name, int kind) : name_(std::move(name)), kind_(kind) {}
    const wchar_t* GetDisplayName() override { return name_.c_str(); }
    int GetLoginKind() override { return kind_; }

private:
    std::wstring name_;
    int kind_;
};

class AuthService : public IAuthService {
public:
    SDKError SetEvent(IAuthServiceEvent* listener) override {
        return RegisterListener("auth.SetEvent", listener);
    }

    SDKError SDKAuth(const AuthParam& param) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        // The key and the secret are never recorded; only whether both were given.
        bool given = param.appKey && *param.appKey && param.appSecret && *param.appSecret;
        // A non-zero code from Record ends the call before any state is checked or changed.
        if (int code = engine.Record("auth.SDKAuth", given ? "credentials" : "none"))
            return static_cast<SDKError>(code);
        EngineState& state = engine.state;
        if (!state.initialised)
            return SDKERR_NOT_INITIALISED;
        if (!given)
            return SDKERR_INVALID_ARGUMENT;
        // The flag stays set from an accepted call until its task runs, so a second call in
        // between is refused and two results cannot overlap.
        if (state.authPending)
            return SDKERR_WRONG_STATE;
        state.authPending = true;
        state.appKey = param.appKey;
        state.appSecret = param.appSecret;
        // The result is read now and captured by value, so changing the script after this call
        // does not alter the pending outcome.
        int result = state.scriptedAuthResult;
        engine.Post([&engine, result] {
            IAuthServiceEvent* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                engine.state.authPending = false;
                engine.state.authenticated = (result == SDKERR_OK);
                // The listener is looked up when the task runs, so one registered after SDKAuth
                // still gets the result. It is called outside this block because std::mutex is not
                // recursive: a listener that calls back into the service would otherwise deadlock.
                listener = std::get<IAuthServiceEvent*>(engine.state.listeners);
            }
            if (listener)
                listener->onAuthenticationResult(result);
        });
        return SDKERR_OK;
    }

    SDKError Login(const LoginParam& param) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        std::string user = Describe(param.userName);
        // The password is reduced to "***" or "null" here, so its text never reaches the record.
        if (int code = engine.Record("auth.Login", std::to_string(param.loginKind) + "," + user + "," +
                                                       (param.password ? "***" : "null") + "," +
                                                       Describe(param.rememberMe)))
            return static_cast<SDKError>(code);
        EngineState& state = engine.state;
        if (!state.initialised)
            return SDKERR_NOT_INITIALISED;
        if (!state.authenticated)
            return SDKERR_NOT_AUTHENTICATED;
        // The name must be non-empty, while the password only has to be non-null.
        if (!param.userName || !*param.userName || !param.password)
            return SDKERR_INVALID_ARGUMENT;
        if (state.loginStatus == LOGIN_PROCESSING)
            return SDKERR_WRONG_STATE;
        state.loginStatus = LOGIN_PROCESSING;
        // The tasks run after this call has returned, so they carry their own copy of the name
        // instead of the caller's pointer.
        std::wstring name = param.userName;
        int kind = param.loginKind;
        int outcome = state.scriptedLoginStatus;
        // The engine reports that it is logging in, then the outcome.
        for (int status : {static_cast<int>(LOGIN_PROCESSING), outcome}) {
            // With a scripted outcome of LOGIN_SUCCESS (2), the listener gets status 1 with a null
            // account, then status 2 with the account. The account belongs to the task and is
            // destroyed when the task ends, so a listener must copy what it wants to keep.
            engine.Post([&engine, status, name, kind] {
                IAuthServiceEvent* listener = nullptr;
                std::unique_ptr<AccountInfo> account;
                {
                    std::lock_guard<std::mutex> lock(engine.mutex);
                    engine.state.loginStatus = status;
                    if (status == LOGIN_SUCCESS) {
                        engine.state.accountName = name;
                        account = std::make_unique<AccountInfo>(name, kind);
                    }
                    listener = std::get<IAuthServiceEvent*>(engine.state.listeners);
                }
                if (status == LOGIN_SUCCESS)
                    RememberAccount(name, kind);
                if (listener)
                    listener->onLoginResult(status, account.get());
            });
        }
        return SDKERR_OK;
    }

    SDKError Logout() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record("auth.Logout"))
            return static_cast<SDKError>(code);
        EngineState& state = engine.state;
        if (!state.initialised)
            return SDKERR_NOT_INITIALISED;
        if (state.loginStatus != LOGIN_SUCCESS)
            return SDKERR_WRONG_STATE;
        // The status remains LOGIN_SUCCESS and the name stays available until this task runs; both
        // are reset before onLogout is called.
        engine.Post([&engine] {
            IAuthServiceEvent* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                engine.state.loginStatus = LOGIN_IDLE;
                engine.state.accountName.clear();
                listener = std::get<IAuthServiceEvent*>(engine.state.listeners);
            }
            if (listener)
                listener->onLogout();
        });
        return SDKERR_OK;
    }

    int GetLoginStatus() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("auth.GetLoginStatus");
        return engine.state.loginStatus;
    }

    IAccountInfo* GetAccountInfo() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("auth.GetAccountInfo");
        if (engine.state.loginStatus != LOGIN_SUCCESS)
            return nullptr;
        // Keep takes ownership of the new object, so the caller gets a plain pointer that it must
        // not delete.
        return engine.Keep(std::make_unique<AccountInfo>(engine.state.accountName, LOGIN_KIND_EMAIL));
    }
};

}  // namespace

IAuthService* AuthServiceObject() {
    // Built on the first call and shared by all later ones; the caller does not own it.
    static AuthService service;
    return &service;
}

}  // namespace HLVSDK::detail
