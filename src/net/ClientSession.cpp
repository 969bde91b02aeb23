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
    session.setProxy(WideToAnsi(proxy.host), ProxyPort(proxy.port));
    if (!proxy.userName.empty() && !proxy.password.empty())
        session.setProxyCredentials(WideToAnsi(proxy.userName), WideToAnsi(proxy.password));
}

void RethrowNetworkFailure(Poco::Net::HTTPClientSession& session) {
    if (const Poco::Exception* failure = session.networkException())
        failure->rethrow();
}

}  // namespace net
