#pragma once
// The meeting engine's way to the network: owns the engine's network-connection helper, hands
// it the user's proxy and answers the engine's questions. Proxy credentials go only to a proxy
// the user stored and switched on; a server certificate that did not verify is never trusted.
//
// One per process, owned by the session state (getNetworkHelper / releaseNetworkHelper).
// Init, Uninit and ConfigureProxy run on the main thread; the engine asks its questions on
// its main thread too, and the answers only log and read the local store.

#include <string>

#include "meetingsdk/NetworkConnection.h"

class CNetworkHelper final : public HLVSDK::INetworkConnectionHandler {
public:
    CNetworkHelper() = default;
    ~CNetworkHelper();
    CNetworkHelper(const CNetworkHelper&) = delete;
    CNetworkHelper& operator=(const CNetworkHelper&) = delete;

    // Creates the engine's helper and registers as its handler; true at once when done before.
    // On failure the engine goes on without the client's proxy.
    bool Init();
    // Unregisters and destroys the helper; true when the engine destroyed it.
    bool Uninit();
    // Points the engine at "host:port" (no automatic detection); the engine's code, or
    // SDKERR_NOT_INITIALISED without a helper.
    int ConfigureProxy(const std::wstring& proxy);

    void onProxyDetectComplete() override;
    void onProxySettingNotification(HLVSDK::IProxySettingHandler* handler) override;
    void onSSLCertVerifyNotification(HLVSDK::ICertVerificationHandler* handler) override;

private:
    HLVSDK::INetworkConnectionHelper* helper_ = nullptr;
};
