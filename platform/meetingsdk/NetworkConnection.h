#pragma once
// How the engine reaches the network: the proxy it uses and the questions it asks the client
// (proxy credentials, an untrusted server certificate). The engine asks on its main thread.
// A certificate question can only be declined: the engine never trusts a certificate that
// does not verify.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

struct ProxyDetectionParam {
    const wchar_t* proxy = nullptr;  // "host:port"
    bool autoDetect = false;
};

// The proxy asks for credentials; valid during the notification.
class IProxySettingHandler {
public:
    virtual const wchar_t* GetProxyHost() = 0;
    virtual unsigned int GetProxyPort() = 0;
    virtual const wchar_t* GetProxyDescription() = 0;
    virtual void InputUsernamePassword(const wchar_t* userName, const wchar_t* password) = 0;
    virtual void Cancel() = 0;
    virtual ~IProxySettingHandler() = default;
};

// A server certificate that did not verify; valid during the notification.
class ICertVerificationHandler {
public:
    virtual const wchar_t* GetCertIssuedTo() = 0;
    virtual const wchar_t* GetCertIssuedBy() = 0;
    virtual const wchar_t* GetCertSerialNumber() = 0;
    virtual const wchar_t* GetCertFingerprint() = 0;
    virtual const wchar_t* GetServerName() = 0;
    virtual void Decline() = 0;  // do not trust it
    virtual ~ICertVerificationHandler() = default;
};

class INetworkConnectionHandler {
public:
    virtual void onProxyDetectComplete() = 0;
    virtual void onProxySettingNotification(IProxySettingHandler* handler) = 0;
    virtual void onSSLCertVerifyNotification(ICertVerificationHandler* handler) = 0;

protected:
    ~INetworkConnectionHandler() = default;  // the engine never deletes a handler
};

class INetworkConnectionHelper {
public:
    virtual SDKError RegisterNetworkConnectionHandler(INetworkConnectionHandler* handler) = 0;
    virtual SDKError UnRegisterNetworkConnectionHandler() = 0;
    virtual SDKError ConfigureProxy(const ProxyDetectionParam& param) = 0;
    virtual ~INetworkConnectionHelper() = default;
};

}  // namespace HLVSDK
