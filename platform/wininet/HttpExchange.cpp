/*
 * Runs one request over a Poco session whose connect step is overridden, so that the cancellation
 * gets hold of the socket. The order is SendHead, WriteBody as needed, ReceiveResponse, then the
 * read calls; body_ and content_ point to the session's streams and show which stage is open. A
 * cancel shuts the socket down from another thread, which Poco sees as a failure or an early end,
 * so the flag is checked after blocking calls to report CancelledException instead.
 */
#include "wininet/HttpExchange.h"

#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <chrono>

#include "wininet/EnvironmentProxy.h"

namespace wininet {

namespace {

// Connects a plain socket whose descriptor the cancellation holds from the start, so that
// closing the request interrupts even a connect in progress. Refused and timed-out
// connects are tried again after the back-off, `connectRetries` times.
Poco::Net::StreamSocket ConnectCancellable(const Poco::Net::SocketAddress& address,
                                           const ExchangeSettings& settings, Cancellation& cancellation) {
    // The first attempt is not a retry: with connectRetries at 5, up to six connects are made.
    // Each one uses a new socket.
    for (unsigned attempt = 0;; ++attempt) {
        Poco::Net::StreamSocket socket(address.family());
        if (!cancellation.Attach(socket.impl()->sockfd()))
            throw CancelledException();
        try {
            socket.connect(address, settings.connectTimeout);
            // The connect may succeed just as the cancel arrives. CancelledException is not a
            // Poco::Exception, so the handler below does not catch it and try again.
            if (cancellation.Cancelled())
                throw CancelledException();
            socket.setReceiveTimeout(settings.receiveTimeout);
            socket.setSendTimeout(settings.sendTimeout);
            socket.setNoDelay(true);
            return socket;
        } catch (const Poco::Exception&) {
            // Closes the duplicate, so the failed socket does not stay open through the back-off.
            cancellation.Detach();
            // A cancel makes the connect fail like a network error; without this check it would be
            // retried or reported as one.
            if (cancellation.Cancelled())
                throw CancelledException();
            if (attempt >= settings.connectRetries)
                throw;
        }
        auto backoff = std::chrono::milliseconds(settings.connectBackoff.totalMilliseconds());
        // With a back-off of zero this returns at once but still reports a cancel.
        if (cancellation.WaitFor(backoff))
            throw CancelledException();
    }
}

bool UsesProxy(const Poco::Net::HTTPClientSession& session) {
    return !session.getProxyHost().empty() && !session.bypassProxy();
}

// A proxy connection goes through Poco's own connect (the proxy's CONNECT for https); its
// socket is attached once it exists.
class PlainSession : public Poco::Net::HTTPClientSession {
public:
    PlainSession(const ExchangeSettings& settings, Cancellation& cancellation)
        : HTTPClientSession(settings.host, settings.port), settings_(settings), cancellation_(cancellation) {}

protected:
    void connect(const Poco::Net::SocketAddress& address) override {
        if (UsesProxy(*this)) {
            HTTPClientSession::connect(address);
            // A cancel made during the proxied connect is noticed here, when Attach refuses the
            // socket.
            if (!cancellation_.Attach(socket().impl()->sockfd()))
                throw CancelledException();
            return;
        }
        attachSocket(ConnectCancellable(address, settings_, cancellation_));
    }

private:
    const ExchangeSettings& settings_;
    Cancellation& cancellation_;
};

class SecureSession : public Poco::Net::HTTPSClientSession {
public:
    SecureSession(const ExchangeSettings& settings, Cancellation& cancellation)
        : HTTPSClientSession(settings.host, settings.port, settings.tls),
          settings_(settings),
          cancellation_(cancellation) {}

protected:
    void connect(const Poco::Net::SocketAddress& address) override {
        if (UsesProxy(*this)) {
            HTTPSClientSession::connect(address);
            if (!cancellation_.Attach(socket().impl()->sockfd()))
                throw CancelledException();
            return;
        }
        // The cancellation holds a duplicate of this same connection, so a cancel also interrupts
        // the TLS handshake that follows.
        Poco::Net::StreamSocket plain = ConnectCancellable(address, settings_, cancellation_);
        // The handshake verifies the chain and the host name against the context.
        attachSocket(Poco::Net::SecureStreamSocket::attach(plain, getHost(), settings_.tls));
    }

private:
    const ExchangeSettings& settings_;
    Cancellation& cancellation_;
};

}  // namespace

HttpExchange::HttpExchange(const ExchangeSettings& settings, std::shared_ptr<Cancellation> cancellation)
    : settings_(settings), cancellation_(std::move(cancellation)) {
    // The sessions keep references, so they must be given the members and not the constructor's
    // parameter. Both members are declared before session_ and so outlive it.
    if (settings_.secure)
        session_ = std::make_unique<SecureSession>(settings_, *cancellation_);
    else
        session_ = std::make_unique<PlainSession>(settings_, *cancellation_);
    // Must be set before the first request, because connect chooses its route by the proxy host.
    if (settings_.useEnvironmentProxy)
        session_->setProxyConfig(EnvironmentProxy(settings_.secure, settings_.host));
    session_->setTimeout(settings_.connectTimeout, settings_.sendTimeout, settings_.receiveTimeout);
    session_->setKeepAlive(false);
}

HttpExchange::~HttpExchange() {
    // The cancellation is shared and may outlive this exchange, so its duplicate descriptor is
    // released here, before the session is destroyed.
    cancellation_->Detach();
}

void HttpExchange::SendHead(Poco::Net::HTTPRequest& request) {
    // Poco connects on demand inside this call, through the overridden connect. The stream belongs
    // to the session.
    body_ = &session_->sendRequest(request);
    if (cancellation_->Cancelled())
        throw CancelledException();
}

void HttpExchange::WriteBody(const char* data, size_t length) {
    // Null before SendHead and again after ReceiveResponse has begun.
    if (!body_)
        throw Poco::IllegalStateException("no request body is open");
    body_->write(data, static_cast<std::streamsize>(length));
    // Flushed at once so that a send error shows in this call and not in a later one.
    body_->flush();
    if (cancellation_->Cancelled())
        throw CancelledException();
    if (!body_->good()) {
        // An output stream turns exceptions into a bad state; Poco keeps the original, which tells
        // more than the general error below.
        if (const Poco::Exception* cause = NetworkException())
            cause->rethrow();
        throw Poco::Net::ConnectionResetException("the body could not be sent");
    }
}

void HttpExchange::ReceiveResponse() {
    if (body_) {
        body_->flush();
        // Cleared first, so a later WriteBody throws instead of using a finished request stream.
        body_ = nullptr;
    }
    content_ = &session_->receiveResponse(response_);
    if (cancellation_->Cancelled())
        throw CancelledException();
}

size_t HttpExchange::ReadBuffered(char* out, size_t capacity) {
    if (!content_ || atEnd_ || capacity == 0)
        return 0;
    std::streamsize available = content_->rdbuf()->in_avail();
    // Zero means only that nothing is buffered now; the end of the body is found by ReadSome.
    if (available <= 0)
        return 0;
    auto wanted = std::min<std::streamsize>(available, static_cast<std::streamsize>(capacity));
    return static_cast<size_t>(content_->rdbuf()->sgetn(out, wanted));
}

size_t HttpExchange::ReadSome(char* out, size_t capacity) {
    if (!content_ || atEnd_ || capacity == 0)
        return 0;
    std::streambuf* buffer = content_->rdbuf();
    // sgetc waits for the next block from the network (or the end); what it brought is then
    // taken without waiting again. Errors of the stream arrive here as exceptions.
    if (buffer->sgetc() == std::char_traits<char>::eof()) {
        // A shut-down socket can look like a normal end of the body, and a cut-off response would
        // then pass for a complete one.
        if (cancellation_->Cancelled())
            throw CancelledException();
        atEnd_ = true;
        return 0;
    }
    // sgetc has shown that one byte is there, so at least 1 is requested even if in_avail reports
    // less. With 3000 bytes buffered and a capacity of 1024, this call returns 1024 and
    // ReadBuffered can fetch the rest.
    std::streamsize available = std::max<std::streamsize>(buffer->in_avail(), 1);
    auto wanted = std::min<std::streamsize>(available, static_cast<std::streamsize>(capacity));
    return static_cast<size_t>(buffer->sgetn(out, wanted));
}

const Poco::Exception* HttpExchange::NetworkException() const {
    // The exception belongs to the session, so the pointer must not be kept beyond this exchange.
    return session_->networkException();
}

}  // namespace wininet
