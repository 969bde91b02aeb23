/*
 * Serves one proxy request per connection, each on a thread of the listener. Serve reads the
 * request, works out the target, checks credentials and then the target, and records the verdict
 * before it connects upstream. A tunnel is answered with 200 and a plain request is rewritten for
 * the origin server; after that both kinds end in Relay, which copies bytes until one side closes.
 * The connection threads and the test share only the records, guarded by mutex_.
 */
#include "support/TestProxy.h"

#include <poll.h>

#include <Poco/Base64Decoder.h>
#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/SocketStream.h>
#include <Poco/URI.h>

#include <sstream>
#include <stdexcept>

#include "support/HttpWire.h"

namespace testsupport {
namespace {

// Compares text only. For CONNECT the host arrives as a numeric address, because SocketAddress has
// resolved it; for an absolute-form request it is the name as written in the URI.
bool AllowedHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost";
}

// Copies bytes both ways until either side closes.
void Relay(Poco::Net::StreamSocket& a, Poco::Net::StreamSocket& b) {
    pollfd fds[2] = {{a.impl()->sockfd(), POLLIN, 0}, {b.impl()->sockfd(), POLLIN, 0}};
    Poco::Net::StreamSocket* sockets[2] = {&a, &b};
    char buffer[16384];
    while (true) {
        // Waits without a timeout. Stopping the listener shuts the client socket down, which wakes
        // this poll and ends the relay.
        if (::poll(fds, 2, -1) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            // Hang-up and error flags count too: the read that follows then reveals the end or the
            // failure.
            if (fds[i].revents == 0)
                continue;
            int received = sockets[i]->receiveBytes(buffer, sizeof buffer);
            if (received <= 0)
                return;
            wire::SendAll(*sockets[1 - i], std::string_view(buffer, static_cast<std::size_t>(received)));
        }
    }
}

// The zero length and "close" tell the client that the reply is complete and that a retry needs a
// new connection.
std::string Refusal(int status, bool askForCredentials) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (askForCredentials)
        headers.emplace_back("Proxy-Authenticate", "Basic realm=\"halvo-test\"");
    headers.emplace_back("Content-Length", "0");
    headers.emplace_back("Connection", "close");
    return wire::FormatHead(status, wire::ReasonPhrase(status), headers);
}

}  // namespace

TestProxy::TestProxy(std::string user, std::string password)
    : user_(std::move(user)),
      password_(std::move(password)),
      listener_([this](Poco::Net::StreamSocket& socket) { Serve(socket); }) {
    // Connections may be served from this point on, so the members Serve uses must be ready. The
    // listener is declared last for that reason, and is also destroyed first.
    listener_.Start();
}

TestProxy::~TestProxy() {
    Stop();
}

void TestProxy::Stop() {
    listener_.Stop();
}

std::vector<TestProxy::Record> TestProxy::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

void TestProxy::Remember(const RecordedRequest& head, bool admitted) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back({head, admitted});
}

bool TestProxy::Authorized(const RecordedRequest& head) const {
    if (user_.empty())
        return true;
    std::string value = head.Header("Proxy-Authorization");
    const std::string scheme = "Basic ";
    // A missing value or a bare "Basic " is too short and fails here. The scheme's case is
    // ignored: "basic YWxpY2U6czNjcmV0" goes on to decode to "alice:s3cret".
    if (value.size() <= scheme.size() || !wire::EqualsIgnoreCase(value.substr(0, scheme.size()), scheme))
        return false;
    std::istringstream encoded(value.substr(scheme.size()));
    Poco::Base64Decoder decoder(encoded);
    std::string decoded;
    try {
        // Stream buffer iterators bypass the istream's own error handling, so a malformed encoding
        // reaches the catch below as an exception.
        decoded.assign(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
    } catch (const Poco::Exception&) {
        return false;
    }
    return decoded == user_ + ":" + password_;
}

void TestProxy::Serve(Poco::Net::StreamSocket& client) {
    Poco::Net::SocketStream stream(client);
    RecordedRequest head;
    if (!wire::ReadHead(stream, head))
        return;

    std::string host;
    std::uint16_t port = 0;
    bool tunnel = head.method == "CONNECT";
    Poco::URI uri;
    try {
        if (tunnel) {
            Poco::Net::SocketAddress address(head.target);
            host = address.host().toString();
            port = address.port();
        } else {
            uri = Poco::URI(head.target);
            host = uri.getHost();
            // Without an explicit port this is the scheme's well-known one, 80 for http, or 0 for
            // an unknown scheme, which is refused below.
            port = uri.getPort();
        }
    } catch (const Poco::Exception&) {
        // An empty host fails AllowedHost, so an unusable target is answered with 403 like a
        // forbidden one.
        host.clear();
    }

    // The body is read before any answer: closing with unread data would reset the connection
    // under the client's feet.
    RecordedRequest forwarded = head;
    // The body goes into the copy; head stays without it for the record. It must come from the
    // same stream, whose buffer may already hold part of it.
    if (!tunnel)
        wire::ReadBody(stream, forwarded);

    // Credentials come first: a request with wrong ones and a forbidden target gets 407, not 403.
    if (!Authorized(head)) {
        Remember(head, false);
        wire::SendAll(client, Refusal(407, true));
        return;
    }
    if (!AllowedHost(host) || port == 0) {
        Remember(head, false);
        wire::SendAll(client, Refusal(403, false));
        return;
    }
    // Recorded before connecting, so an admitted request may still be answered with 502.
    Remember(head, true);

    Poco::Net::StreamSocket upstream;
    try {
        upstream.connect(Poco::Net::SocketAddress(host, port));
    } catch (const Poco::Exception&) {
        wire::SendAll(client, Refusal(502, false));
        return;
    }

    if (tunnel) {
        wire::SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    } else {
        // Forward in origin form, without the proxy's own headers, as one request.
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& header : head.headers) {
            const std::string& name = header.first;
            if (wire::EqualsIgnoreCase(name, "Proxy-Authorization") ||
                wire::EqualsIgnoreCase(name, "Proxy-Connection") ||
                wire::EqualsIgnoreCase(name, "Connection"))
                continue;
            headers.push_back(header);
        }
        // Makes the upstream server close after its response, which is what ends Relay; a
        // connection kept open would leave it polling.
        headers.emplace_back("Connection", "close");
        std::string request = head.method + " " + uri.getPathAndQuery() + " " + head.version + "\r\n";
        for (const auto& [name, value] : headers)
            request += name + ": " + value + "\r\n";
        request += "\r\n";
        // The forwarded headers still announce chunks, so the body is framed again as a single
        // one: 26 bytes get the size line "1a". An empty body skips that chunk, since a size of 0
        // already means the end.
        if (forwarded.chunked) {
            std::ostringstream size;
            size << std::hex << forwarded.body.size();
            if (!forwarded.body.empty())
                request += size.str() + "\r\n" + forwarded.body + "\r\n";
            request += "0\r\n\r\n";
        } else {
            request += forwarded.body;
        }
        wire::SendAll(upstream, request);
    }
    Relay(client, upstream);
}

}  // namespace testsupport
