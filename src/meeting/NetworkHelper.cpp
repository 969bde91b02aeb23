/*
 * Connects the client to the engine's network layer through one engine-made helper. Init creates
 * it and registers this object as its handler, ConfigureProxy works only between Init and Uninit,
 * and the engine's questions come back through the on... methods. Each question with a handler
 * gets an answer at once, inside the callback.
 */
#include "meeting/NetworkHelper.h"

#include "core/Log.h"
#include "meetingsdk/Sdk.h"
#include "net/ProxyAndDeviceInfo.h"

CNetworkHelper::~CNetworkHelper() {
    // No question may reach a deleted handler when Uninit did not run.
    if (helper_)
        helper_->UnRegisterNetworkConnectionHandler();
}

bool CNetworkHelper::Init() {
    if (helper_)
        return true;
    HLVSDK::INetworkConnectionHelper* helper = nullptr;
    if (HLVSDK::CreateNetworkConnectionHelper(&helper) != HLVSDK::SDKERR_OK || !helper) {
        LOGE << "network connection helper not created";
        return false;
    }
    helper_ = helper;
    // A failed registration is only logged. The helper is kept, so ConfigureProxy can still hand
    // over the proxy.
    if (int code = helper_->RegisterNetworkConnectionHandler(this); code != HLVSDK::SDKERR_OK) {
        LOGE << "network connection handler not registered: " << code;
    }
    return true;
}

bool CNetworkHelper::Uninit() {
    if (!helper_)
        return false;
    helper_->UnRegisterNetworkConnectionHandler();
    // If the engine refuses, helper_ stays set, so Uninit can be called again.
    if (HLVSDK::DestroyNetworkConnectionHelper(helper_) != HLVSDK::SDKERR_OK)
        return false;
    helper_ = nullptr;
    return true;
}

int CNetworkHelper::ConfigureProxy(const std::wstring& proxy) {
    if (!helper_)
        return HLVSDK::SDKERR_NOT_INITIALISED;
    HLVSDK::ProxyDetectionParam param;
    param.proxy = proxy.c_str();
    param.autoDetect = false;
    return helper_->ConfigureProxy(param);
}

void CNetworkHelper::onProxyDetectComplete() {
    LOGI << "sdk proxy detect complete";
}

void CNetworkHelper::onProxySettingNotification(HLVSDK::IProxySettingHandler* handler) {
    LOGI << "sdk proxy setting cb";
    if (!handler)
        return;
    // The stored credentials belong to the proxy the user switched on; with it off they stay
    // with the client and the engine is told there are none.
    ProxySettings proxy = GetProxySettings();
    if (!proxy.enabled) {
        LOGI << "sdk proxy credentials declined: no proxy is switched on";
        handler->Cancel();
        return;
    }
    // The pointers reach into the local copy of the settings and are valid until this method
    // returns.
    handler->InputUsernamePassword(proxy.userName.c_str(), proxy.password.c_str());
}

void CNetworkHelper::onSSLCertVerifyNotification(HLVSDK::ICertVerificationHandler* handler) {
    if (!handler)
        return;
    // The name may be null, and streaming a null string pointer is undefined, so an empty text
    // takes its place.
    const wchar_t* server = handler->GetServerName();
    LOGW << "sdk certificate of " << (server ? server : L"") << " did not verify; not trusted";
    handler->Decline();
}
