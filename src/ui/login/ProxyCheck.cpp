/*
 * Requests a URL once and turns whatever happens into a status and an error text. CheckProxy takes
 * its session from OpenTunnel when host and port are usable and builds a direct one otherwise;
 * both then get the same GET. A proxy's refusal travels back through `refusal` into the result's
 * status, while every exception from the helpers or Poco ends in CheckProxy's catch clauses. The
 * code keeps no state between calls.
 */
#include "ui/login/ProxyCheck.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/NullStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <chrono>
#include <memory>

#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "net/HttpHooks.h"
#include "net/TlsClientContext.h"

namespace {

// A session to the target over a tunnel that is already open and secured.
class TunnelledSession : public Poco::Net::HTTPSClientSession {
public:
    TunnelledSession(const Poco::URI& target, Poco::Net::Context::Ptr context,
                     const Poco::Net::SecureStreamSocket& tunnel)
        : HTTPSClientSession(target.getHost(), target.getPort(), context) {
        attachSocket(tunnel);
    }
};

Poco::Timespan RequestTimeout() {
    // Poco::Timespan counts in microseconds, so the duration is converted first: one second
    // becomes 1000000.
    return Poco::Timespan(
        std::chrono::duration_cast<std::chrono::microseconds>(net::RequestTimeout()).count());
}

// A tunnel to the target through the proxy: the CONNECT exchange, then TLS with the target's
// certificate and name verified. Null with `refusal` set to the proxy's status when the proxy
// does not open the tunnel.
std::unique_ptr<Poco::Net::HTTPSClientSession> OpenTunnel(const Poco::URI& target,
                                                          const ProxyCheckInput& proxy,
                                                          Poco::UInt16 proxyPort,
                                                          Poco::Net::Context::Ptr context, int& refusal) {
    Poco::Net::HTTPClientSession proxySession(WideToAnsi(proxy.host), proxyPort);
    // Set before sendRequest, which is what opens the connection, so the limit covers connecting
    // too.
    proxySession.setTimeout(RequestTimeout());
    // CONNECT names its target as host and port, as in "host:443", and not as a URL; the Host
    // header repeats it.
    const std::string authority = target.getHost() + ":" + std::to_string(target.getPort());
    Poco::Net::HTTPRequest connect(Poco::Net::HTTPRequest::HTTP_CONNECT, authority,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    connect.set("Host", authority);
    connect.set("Proxy-Connection", "keep-alive");
    // Only a complete pair of credentials goes out: never an empty Proxy-Authorization.
    if (!proxy.userName.empty() && !proxy.password.empty()) {
        LOGI << "CheckProxy set credential userName=" << proxy.userName;
        Poco::Net::HTTPBasicCredentials(WideToUtf8(proxy.userName), WideToUtf8(proxy.password))
            .proxyAuthenticate(connect);
    }
    proxySession.sendRequest(connect);
    Poco::Net::HTTPResponse answer;
    proxySession.receiveResponse(answer);
    // Only 200 opens the tunnel. Any other answer, such as 407 for missing credentials, is handed
    // back as the result and isn't treated as an exception.
    if (answer.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        refusal = answer.getStatus();
        return nullptr;
    }
    // Takes the socket out of the local session, whose destruction on return would otherwise close
    // it.
    Poco::Net::StreamSocket tunnel = proxySession.detachSocket();
    // The socket's peer is the proxy, so the target's host name has to be given for the
    // certificate check.
    Poco::Net::SecureStreamSocket secure =
        Poco::Net::SecureStreamSocket::attach(tunnel, target.getHost(), context);
    return std::make_unique<TunnelledSession>(target, context, secure);
}

}  // namespace

unsigned short ProxyPortValue(const std::wstring& text) {
    // Five digits give at most 99999, so the sum below can't overflow. Leading zeros count towards
    // the length: "00080" is 80, but "000080" is refused.
    if (text.empty() || text.size() > 5)
        return 0;
    unsigned long port = 0;
    // "8080" builds up as 8, 80, 808, 8080. A sign or a space makes the whole text invalid.
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9')
            return 0;
        port = port * 10 + static_cast<unsigned long>(ch - L'0');
    }
    // "70000" passes the loop but gives 0. A typed "0" gives the same, so callers read 0 as "no
    // usable port".
    return port <= 65535 ? static_cast<unsigned short>(port) : 0;
}

std::wstring HealthCheckUrl() {
    // Nothing is put in front of the setting, so scheme and host both have to come from it.
    return settings::GetWide(settings::key::kMeetingWebDomain) + L"/healthcheck";
}

ProxyCheckResult CheckProxy(const std::wstring& url, const ProxyCheckInput& proxy) {
    ProxyCheckResult result;
    try {
        // Parsed inside the try, so a malformed address ends as an error text and not as an
        // exception for the caller.
        Poco::URI target(WideToUtf8(url));
        Poco::Net::Context::Ptr context = net::ClientTlsContext();
        // Thrown as a Poco exception, so it takes the same way out as a failed handshake, with
        // status 0 and this text.
        if (!context)
            throw Poco::Net::SSLContextException("no verifying TLS client context is installed");
        const Poco::UInt16 port = ProxyPortValue(proxy.port);
        LOGI << "CheckProxy set proxy " << proxy.host << ":" << port;

        std::unique_ptr<Poco::Net::HTTPSClientSession> session;
        // A host with an unusable port, such as "70000", takes the direct branch, just as an empty
        // host does.
        if (!proxy.host.empty() && port != 0) {
            session = OpenTunnel(target, proxy, port, context, result.status);
            // OpenTunnel has already put the proxy's status into the result; the error text stays
            // empty.
            if (!session) {
                LOGI << "ProxyWnd CheckProxy Response statusCode=" << result.status;
                return result;
            }
        } else {
            session =
                std::make_unique<Poco::Net::HTTPSClientSession>(target.getHost(), target.getPort(), context);
        }
        session->setTimeout(RequestTimeout());

        LOGI << "CheckProxy begin";
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target.getPathAndQuery(),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.setHost(target.getHost(), target.getPort());
        request.setKeepAlive(true);
        request.setContentType("application/json;charset=utf-8");
        session->sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& body = session->receiveResponse(response);
        Poco::NullOutputStream discard;
        // Reads the body to its end and throws it away, since only the status matters. A 404 or
        // 500 is reported like a 200, and the caller judges it.
        Poco::StreamCopier::copyStream(body, discard);
        result.status = response.getStatus();
        LOGI << "ProxyWnd CheckProxy Response statusCode=" << result.status;
    } catch (const Poco::Exception& error) {
        result.status = 0;
        result.error = error.displayText();
    } catch (const std::exception& error) {
        result.status = 0;
        result.error = error.what();
    } catch (...) {
        result.status = 0;
        result.error.clear();
    }
    return result;
}
