// The network-connection helper: the proxy the engine uses and the questions it asks its
// registered handler. The certificate question offers no way to trust: the only answer is to
// decline, and the engine keeps refusing the server.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// Carries one question to the client. It lives just for the notification, but the answer is shared
// with whoever asked, so what the client enters survives this object. The host pointer does not.
class ProxySettingHandler : public IProxySettingHandler {
public:
    ProxySettingHandler(std::wstring host, unsigned int port, std::shared_ptr<ProxyAnswer> answer)
        : host_(std::move(host)), port_(port), answer_(std::move(answer)) {}
    const wchar_t* GetProxyHost() override { return host_.c_str(); }
    unsigned int GetProxyPort() override { return port_; }
    const wchar_t* GetProxyDescription() override { return L"proxy authentication"; }
    // Null texts are stored as empty ones and still count as an answer. Cancel sets its own flag
    // and leaves this one alone, so a reader of the answer has to consider both.
    void InputUsernamePassword(const wchar_t* userName, const wchar_t* password) override {
        answer_->answered = true;
        answer_->userName = userName ? userName : L"";
        answer_->password = password ? password : L"";
    }
    void Cancel() override { answer_->cancelled = true; }

private:
    std::wstring host_;
    unsigned int port_;
    std::shared_ptr<ProxyAnswer> answer_;
};

// Describes the refused server: the issued-to text and the server name are the same string, and
// the remaining texts are fixed. Decline sets a flag in the shared answer.
class CertVerificationHandler : public ICertVerificationHandler {
public:
    CertVerificationHandler(std::wstring server, std::shared_ptr<CertAnswer> answer)
        : server_(std::move(server)), answer_(std::move(answer)) {}
    const wchar_t* GetCertIssuedTo() override { return server_.c_str(); }
    const wchar_t* GetCertIssuedBy() override { return L"Unknown issuer"; }
    const wchar_t* GetCertSerialNumber() override { return L"00"; }
    const wchar_t* GetCertFingerprint() override { return L"00:00"; }
    const wchar_t* GetServerName() override { return server_.c_str(); }
    void Decline() override { answer_->declined = true; }

private:
    std::wstring server_;
    std::shared_ptr<CertAnswer> answer_;
};

class NetworkConnectionHelper : public INetworkConnectionHelper {
public:
    SDKError RegisterNetworkConnectionHandler(INetworkConnectionHandler* handler) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record("network.RegisterNetworkConnectionHandler"))
            return static_cast<SDKError>(code);
        // Null is refused here, so a handler is removed through
        // UnRegisterNetworkConnectionHandler.
        if (!handler)
            return SDKERR_INVALID_ARGUMENT;
        return engine.SetListener(handler);
    }
    SDKError UnRegisterNetworkConnectionHandler() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record("network.UnRegisterNetworkConnectionHandler"))
            return static_cast<SDKError>(code);
        // The listener type is spelled out because it cannot be deduced from nullptr.
        return engine.SetListener<INetworkConnectionHandler>(nullptr);
    }
    SDKError ConfigureProxy(const ProxyDetectionParam& param) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record("network.ConfigureProxy",
                                     Describe(param.proxy) + "," + Describe(param.autoDetect)))
            return static_cast<SDKError>(code);
        if (!engine.state.networkHelperCreated)
            return SDKERR_NOT_INITIALISED;
        // Replaces the previous proxy with a copy of the text; null clears it. The autoDetect flag
        // goes into the record and is not stored.
        engine.state.proxy = param.proxy ? param.proxy : L"";
        return SDKERR_OK;
    }
};

}  // namespace

INetworkConnectionHelper* NetworkHelperObject() {
    static NetworkConnectionHelper helper;
    return &helper;
}

// Returns the answer object that the notification fills in. The callback captures its data by
// value and so does not depend on this call's stack frame. A handler that neither enters
// credentials nor cancels leaves the answer as it was created.
std::shared_ptr<const ProxyAnswer> AskProxyCredentials(std::wstring host, unsigned int port) {
    auto answer = std::make_shared<ProxyAnswer>();
    Engine::Instance().Raise<INetworkConnectionHandler>(
        [host, port, answer](INetworkConnectionHandler& handler) {
            // The question is destroyed when this callback ends, so the handler must not keep its
            // pointer.
            ProxySettingHandler question(host, port, answer);
            handler.onProxySettingNotification(&question);
        });
    return answer;
}

// Works like AskProxyCredentials. The caller gets a const view: the declined flag is set through
// the question, and a handler that ignores the question leaves it unset.
std::shared_ptr<const CertAnswer> AskAboutCertificate(std::wstring serverName) {
    auto answer = std::make_shared<CertAnswer>();
    Engine::Instance().Raise<INetworkConnectionHandler>(
        [serverName, answer](INetworkConnectionHandler& handler) {
            CertVerificationHandler question(serverName, answer);
            handler.onSSLCertVerifyNotification(&question);
        });
    return answer;
}

}  // namespace HLVSDK::detail
