/*
 * Prepares a Poco session and checks it afterwards: ApplyCurrentProxy asks for the proxy afresh
 * and has to run before the session connects, and RethrowNetworkFailure turns a failure the
 * session only recorded into an exception for the caller's handlers.
 */
#include "net/ClientSession.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <string>

#include "core/Text.h"
#include "net/HttpHooks.h"

namespace net {

namespace {

Poco::UInt16 ProxyPort(const std::wstring& text) {
    unsigned long port = 0;
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9')
            break;
        port = port * 10 + static_cast<unsigned long>(ch - L'0');
        // Testing after each digit keeps the number from wrapping round: "70000" gives up at its
        // fifth digit with 0, while "8080/x" stops at the slash with 8080.
        if (port > 65535)
            return 0;
    }
    return static_cast<Poco::UInt16>(port);
}

}  // namespace

void ApplyCurrentProxy(Poco::Net::HTTPClientSession& session) {
    ProxySettings proxy = CurrentProxy();
    if (!proxy.enabled)
        return;
    Poco::Net::HTTPClientSession::ProxyConfig config;
    config.host = WideToAnsi(proxy.host);
    config.port = ProxyPort(proxy.port);
    // Without both credentials the tunnel is asked for with none: Poco would otherwise send
    // an empty Basic Proxy-Authorization with every CONNECT.
    config.authMethod = Poco::Net::HTTPClientSession::PROXY_AUTH_NONE;
    if (!proxy.userName.empty() && !proxy.password.empty()) {
        config.username = WideToAnsi(proxy.userName);
        config.password = WideToAnsi(proxy.password);
        config.authMethod = Poco::Net::HTTPClientSession::PROXY_AUTH_HTTP_BASIC;
    }
    session.setProxyConfig(config);
}

void RethrowNetworkFailure(Poco::Net::HTTPClientSession& session) {
    if (const Poco::Exception* failure = session.networkException())
        failure->rethrow();
}

}  // namespace net
