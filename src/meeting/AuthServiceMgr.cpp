#include "meeting/AuthServiceMgr.h"

#include <algorithm>
#include <cwchar>

#include "core/HiddenValues.h"
#include "core/Log.h"
#include "core/Text.h"
#include "meetingsdk/Sdk.h"

namespace {

constexpr size_t kCredentialBuffer = 260;

// A plain credential in a zero-filled buffer of 260 wide characters (at most 259 of them),
// wiped when it goes out of scope.
class CredentialBuffer {
public:
    explicit CredentialBuffer(std::string plain) {
        std::wstring wide = Utf8ToWide(plain);
        std::copy_n(wide.begin(), std::min(wide.size(), kCredentialBuffer - 1), text_);
        Wipe(plain);
        Wipe(wide);
    }
    ~CredentialBuffer() { Wipe(text_, kCredentialBuffer); }
    CredentialBuffer(const CredentialBuffer&) = delete;
    CredentialBuffer& operator=(const CredentialBuffer&) = delete;
    const wchar_t* get() const { return text_; }

private:
    template <class Char>
    static void Wipe(Char* data, size_t count) {
        volatile Char* p = data;
        while (count--)
            *p++ = 0;
    }
    template <class String>
    static void Wipe(String& text) {
        Wipe(text.data(), text.size());
    }

    wchar_t text_[kCredentialBuffer] = {};
};

}  // namespace

CAuthServiceMgr::~CAuthServiceMgr() {
    Uninit();
}

void CAuthServiceMgr::SetEvent(IAuthServiceMgrEvent* sink) {
    sink_ = sink;
}

bool CAuthServiceMgr::Init() {
    if (created_)
        return true;
    // A retry after a failed registration keeps the service it already has: creating a
    // second one would leave the first with nobody to destroy it.
    if (!service_) {
        HLVSDK::IAuthService* service = nullptr;
        if (HLVSDK::CreateAuthService(&service) != HLVSDK::SDKERR_OK || !service)
            return false;
        service_ = service;
    }
    if (service_->SetEvent(this) != HLVSDK::SDKERR_OK)
        return false;
    created_ = true;
    return true;
}

bool CAuthServiceMgr::Uninit() {
    if (!service_)
        return true;
    // A service whose registration failed is destroyed as well, but counts as never created.
    const bool wasCreated = created_.exchange(false);
    // Nothing may reach this object once it is gone, whatever the engine answers below.
    service_->SetEvent(nullptr);
    bool destroyed = HLVSDK::DestroyAuthService(service_) == HLVSDK::SDKERR_OK;
    service_ = nullptr;
    return !wasCreated || destroyed;
}

bool CAuthServiceMgr::SDKAuth() {
    if (authenticated_)
        return true;
    if (!service_)
        return false;
    // De-scrambled only for this call; the buffers are wiped when it returns.
    CredentialBuffer key(hidden::MeetingAppKey());
    CredentialBuffer secret(hidden::MeetingAppSecret());
    HLVSDK::AuthParam param;
    param.appKey = key.get();
    param.appSecret = secret.get();
    int code = service_->SDKAuth(param);
    LOGI << "SDKAuth : " << code;
    return code == HLVSDK::SDKERR_OK;
}

bool CAuthServiceMgr::Login(const HLVSDK::LoginParam& param) {
    if (!service_)
        return false;
    return service_->Login(param) == HLVSDK::SDKERR_OK;
}

bool CAuthServiceMgr::Logout() {
    if (!loggedIn_)
        return true;
    if (!service_)
        return false;
    return service_->Logout() == HLVSDK::SDKERR_OK;
}

int CAuthServiceMgr::GetLoginStatus() {
    return service_ ? service_->GetLoginStatus() : 0;
}

void CAuthServiceMgr::onAuthenticationResult(int result) {
    authenticated_ = result == HLVSDK::SDKERR_OK;
    if (sink_)
        sink_->onAuthenticationReturn(result);
}

void CAuthServiceMgr::onLoginResult(int status, HLVSDK::IAccountInfo* account) {
    loggedIn_ = status == HLVSDK::LOGIN_SUCCESS;
    if (sink_)
        sink_->onLoginRet(status, account);
}

void CAuthServiceMgr::onLogout() {
    if (sink_)
        sink_->onLogout();
}

void CAuthServiceMgr::onIdentityExpired() {
    if (sink_)
        sink_->onSDKIdentityExpired();
}
