/*
 * Runs an HTTP or HTTPS server whose answers a test sets through routes. Each connection has its
 * own thread in Serve, which reads requests in a loop, records them, finds the newest matching
 * route, waits out any delay or gate and then sends the reply, or deliberately breaks the
 * connection. Routes, records, the gates in use and the stopping flag share mutex_; handlers and
 * gate waits run without it. Stop has to open the gates before it joins the connection threads.
 */
#include "support/TestService.h"

#include <sys/socket.h>

#include <Poco/Exception.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketStream.h>

#include <exception>
#include <optional>

#include "support/HttpWire.h"
#include "support/TestCertificates.h"

namespace testsupport {
namespace {

const KeyPair& ServerKeyPair(TestService::Certificate certificate) {
    const TestCertificates& certs = TestCertificates::Get();
    return certificate == TestService::Certificate::WrongHost   ? certs.wrongHost
           : certificate == TestService::Certificate::Untrusted ? certs.untrustedServer
                                                                : certs.server;
}

bool Matches(const std::string& pattern, const std::string& value) {
    if (pattern == "*")
        return true;
    if (!pattern.empty() && pattern.back() == '*')
        return value.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == value;
}

bool HasHeader(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    for (const auto& header : headers)
        if (wire::EqualsIgnoreCase(header.first, name))
            return true;
    return false;
}

// Sends nothing itself: lingering with a zero timeout makes the later close drop unsent data and
// send a reset instead of an orderly end.
void ResetConnection(Poco::Net::StreamSocket& socket) {
    ::linger abortive{1, 0};
    ::setsockopt(socket.impl()->sockfd(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

// Reads through Serve's stream, which may already have buffered bytes past the request, and writes
// straight to the socket. It holds only references to Serve's locals, so a raw handler must not
// keep it after returning.
class SocketExchange : public RawExchange {
public:
    SocketExchange(std::istream& in, Poco::Net::StreamSocket& socket) : in_(in), socket_(socket) {}
    std::istream& In() override { return in_; }
    void Send(std::string_view bytes) override { wire::SendAll(socket_, bytes); }

private:
    std::istream& in_;
    Poco::Net::StreamSocket& socket_;
};

}  // namespace

// The gate stays open for good: a Wait that starts later returns at once, and a second Release
// changes nothing.
void Gate::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

void Gate::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
}

Reply Reply::Json(std::string json, int status) {
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json;charset=utf-8"}};
    reply.body = std::move(json);
    return reply;
}

Reply Reply::Text(std::string text, int status, std::string contentType) {
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", std::move(contentType)}};
    reply.body = std::move(text);
    return reply;
}

Reply Reply::Status(int status, std::string reason) {
    Reply reply;
    reply.status = status;
    // When this is empty, Serve fills in the standard phrase for the status.
    reply.reason = std::move(reason);
    return reply;
}

TestService::TestService(Transport transport, Certificate certificate, std::uint16_t port)
    : transport_(transport), listener_([this](Poco::Net::StreamSocket& socket) { Serve(socket); }) {
    // The context must exist before the listener starts, because connection threads read it
    // without a lock. Plain HTTP ignores the certificate choice.
    if (transport_ == Https)
        serverContext_ = MakeServerContext(ServerKeyPair(certificate));
    listener_.Start(port);
}

TestService::~TestService() {
    Stop();
}

std::string TestService::BaseUrl(const std::string& host) const {
    return std::string(transport_ == Https ? "https" : "http") + "://" + host + ":" + std::to_string(Port()) +
           "/";
}

std::wstring TestService::WideBaseUrl(const std::string& host) const {
    std::string url = BaseUrl(host);
    // Widens byte by byte, which is right for ASCII URLs only.
    return std::wstring(url.begin(), url.end());
}

std::string TestService::Url(const std::string& path) const {
    const std::string base = BaseUrl();
    return base.substr(0, base.size() - 1) + path;
}

std::wstring TestService::WideUrl(const std::string& path) const {
    const std::string url = Url(path);
    return std::wstring(url.begin(), url.end());
}

void TestService::On(const std::string& method, const std::string& path, Reply reply) {
    // Each request gets a copy of the reply, but the copies share one gate, so releasing it frees
    // them all.
    On(method, path, [reply](const RecordedRequest&) { return reply; });
}

void TestService::On(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A route has either a handler or a raw handler, and Serve picks by testing raw. Routes are
    // only appended; replacing an answer means adding a newer route.
    routes_.push_back({method, path, std::move(handler), nullptr});
}

void TestService::OnRaw(const std::string& method, const std::string& path, RawHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_.push_back({method, path, nullptr, std::move(handler)});
}

std::vector<RecordedRequest> TestService::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t TestService::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool TestService::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void TestService::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// The order matters: a thread blocked in Gate::Wait notices neither stopping_ nor a closed socket,
// so joining before the gates open would hang. A repeated call finds no gates left, which lets the
// destructor follow an explicit Stop.
void TestService::Stop() {
    std::vector<std::shared_ptr<Gate>> gates;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        gates.swap(gatesInUse_);
        // Ends the delays in WaitBeforeReply early.
        changed_.notify_all();
    }
    for (auto& gate : gates)
        gate->Release();
    listener_.Stop();
}

bool TestService::FindRoute(const RecordedRequest& request, Route& route) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searches from the newest route back, so a later On overrides an earlier one for the same
    // request. The match is copied out so that its handler can run without the lock.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if (Matches(it->method, request.method) && Matches(it->path, request.path)) {
            route = *it;
            return true;
        }
    }
    return false;
}

// Returns false when the service is stopping and the reply must be dropped.
bool TestService::WaitBeforeReply(const Reply& reply) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reply.delay.count() > 0)
        changed_.wait_for(lock, reply.delay, [this] { return stopping_; });
    if (reply.hold && !stopping_) {
        // Registered under the same lock as the stopping_ test, so Stop either finds this gate in
        // the list or has already set the flag seen here.
        gatesInUse_.push_back(reply.hold);
        // Holding the lock during the wait would block Stop, the other connections and the test's
        // own queries.
        lock.unlock();
        reply.hold->Wait();
        lock.lock();
    }
    // Checked again because Stop also opens gates; a released gate alone does not mean that the
    // reply is wanted.
    return !stopping_;
}

void TestService::Serve(Poco::Net::StreamSocket& accepted) {
    std::optional<Poco::Net::SecureStreamSocket> secure;
    if (transport_ == Https)
        secure.emplace(Poco::Net::SecureStreamSocket::attach(accepted, serverContext_));
    // Gives both transports one socket type, so the code below sends through TLS or plain TCP
    // without telling them apart.
    Poco::Net::StreamSocket& socket = secure ? static_cast<Poco::Net::StreamSocket&>(*secure) : accepted;
    Poco::Net::SocketStream stream(socket);

    while (true) {
        RecordedRequest request;
        if (!wire::ReadHead(stream, request))
            return;
        wire::ReadBody(stream, request);
        request.secure = secure.has_value();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            // Recorded before the answer goes out, so a test that has received a response also
            // finds its request here.
            requests_.push_back(request);
            changed_.notify_all();
        }

        Route route;
        Reply reply = Reply::Status(404);
        if (FindRoute(request, route)) {
            if (route.raw) {
                SocketExchange exchange(stream, socket);
                // A raw handler has the connection to itself: no delay, gate or automatic header
                // applies, and the connection ends when it returns.
                route.raw(request, exchange);
                return;
            }
            try {
                // Called without mutex_, so a handler may query this service or take its own lock.
                // A standard exception becomes a 500 reply that the test can see, rather than
                // escaping the connection's thread.
                reply = route.handler(request);
            } catch (const std::exception& error) {
                reply = Reply::Text(std::string("handler failed: ") + error.what(), 500, "text/plain");
            }
        }
        if (!WaitBeforeReply(reply))
            return;

        if (reply.cut == Cut::ResetBeforeReply) {
            // The linger option must be set while the descriptor is still open; abort then closes
            // it without a TLS goodbye.
            ResetConnection(socket);
            if (secure)
                secure->abort();
            return;
        }
        bool keepAlive =
            !wire::EqualsIgnoreCase(request.Header("Connection"), "close") && reply.cut == Cut::None;
        auto headers = reply.headers;
        // Headers set by the reply win, even a length that does not fit the body. With
        // Transfer-Encoding the body is sent as given, so it must already be framed.
        if (!HasHeader(headers, "Content-Length") && !HasHeader(headers, "Transfer-Encoding"))
            headers.emplace_back("Content-Length", std::to_string(reply.body.size()));
        if (!HasHeader(headers, "Connection"))
            headers.emplace_back("Connection", keepAlive ? "keep-alive" : "close");
        std::string reason = reply.reason.empty() ? wire::ReasonPhrase(reply.status) : reply.reason;
        std::string head = wire::FormatHead(reply.status, reason, headers);

        if (reply.cut == Cut::None) {
            wire::SendAll(socket, head + reply.body);  // one write: no wait for the peer's ACK
        } else {
            // The default length header still announces the full body: of 10 bytes 5 are sent, of
            // 1 byte none, and the client is left waiting for the rest.
            wire::SendAll(socket, head + reply.body.substr(0, reply.body.size() / 2));
            // One cut ends in a TCP reset. The other shuts the descriptor down directly, so the
            // peer sees the stream end, under TLS without a closing message.
            if (reply.cut == Cut::ResetMidBody) {
                ResetConnection(socket);
                if (secure)
                    secure->abort();
            } else {
                ::shutdown(socket.impl()->sockfd(), SHUT_RDWR);
            }
            return;
        }
        if (!keepAlive)
            return;
    }
}

}  // namespace testsupport
