/*
 * Runs a Poco HTTP server whose pool threads check and record upgrade requests, then stay with an
 * accepted websocket until it ends. Those threads fill one shared State, which the test's threads
 * read while they send on a connection of their own accord. State's mutex guards the records, and
 * a connection's io guards its socket. A receiving thread takes mutex while it holds io, so code
 * that holds mutex must not take io. Stop() shuts the sockets down and waits for the handlers.
 */
#include "support/SpeechEndpoint.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <Poco/Buffer.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/WebSocket.h>
#include <Poco/ThreadPool.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "support/TestCertificates.h"

namespace testsupport {
namespace {

using Poco::Net::WebSocket;

// Sends to a client that has gone fail instead of ending the test program.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() {
        timespec none{0, 0};
        // A failed send leaves SIGPIPE pending while it is blocked. It is taken off here first,
        // because restoring the mask would otherwise deliver it and end the program.
        while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

RecordedRequest Record(const Poco::Net::HTTPServerRequest& request, bool secure) {
    RecordedRequest record;
    record.method = request.getMethod();
    record.target = request.getURI();
    size_t query = record.target.find('?');
    record.path = record.target.substr(0, query);
    // "/a?b=1" gives path "/a" and query "b=1". Without a '?' npos + 1 would wrap to 0 and make
    // the whole target the query, hence the separate case.
    record.query = query == std::string::npos ? "" : record.target.substr(query + 1);
    record.version = request.getVersion();
    for (const auto& header : request)
        record.headers.emplace_back(header.first, header.second);
    record.secure = secure;
    return record;
}

// An empty text fails, though std::all_of alone would accept it.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

// Held by the endpoint and by each handler, so it outlives a request still running. credentials
// and transport are set before the server starts; mutex guards the fields from refuseStatus to
// connections.
struct SpeechEndpoint::State {
    struct Connection {
        std::size_t index = 0;
        WebSocket socket;
        // One call on the socket at a time: over TLS not even a send may run during a
        // receive. The handler waits for data without it.
        std::mutex io;
        std::atomic<bool> open{true};  // set false under io, once the handler closes the socket
        explicit Connection(const WebSocket& ws) : socket(ws) {}

        // Runs `call` on the socket unless it is closed; false when it is.
        template <class Call>
        bool WhileOpen(Call call) {
            // Held across both the check and the call, so Ended() cannot close the socket between
            // them.
            std::lock_guard<std::mutex> lock(io);
            if (!open)
                return false;
            call(socket);
            return true;
        }
    };

    Credentials credentials;
    Transport transport = Plain;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int refuseStatus = 0;
    bool stopping = false;
    std::vector<Handshake> handshakes;
    std::vector<Frame> frames;
    std::vector<std::shared_ptr<Connection>> connections;

    Poco::ThreadPool pool{2, 32};
    std::unique_ptr<Poco::Net::ServerSocket> listener;
    // Declared last so that it is destroyed first, while the pool it runs on still exists.
    std::unique_ptr<Poco::Net::HTTPServer> server;

    // The status that refuses the upgrade, or 0 to accept it.
    int Admit(const RecordedRequest& request) const {
        // The order decides which status wins: stopping, Refuse()'s status, the path, then the
        // headers. After Refuse(500) a request for a wrong path gets 500, not 404.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return 503;
        if (refuseStatus)
            return refuseStatus;
        if (request.path != kPath)
            return 404;
        const std::string appUser = request.Header("x-app-user-id");
        const std::string timestamp = request.Header("x-timestamp");
        const std::string secretId = request.Header("secret-id");
        if (secretId != credentials.secretId ||
            request.Header("TransactionID") != credentials.transactionId ||
            appUser.rfind("halvodesk,", 0) != 0 || !AllDigits(timestamp))
            return 401;
        // With secret-id "id1", user "halvodesk,bob" and timestamp "1700" the signed text is
        // "id1,halvodesk,bob,1700,/ws/recognition/st/v1/ist".
        const std::string signature =
            Sign(secretId + "," + appUser + "," + timestamp + "," + kPath, credentials.signingKey);
        if (request.Header("Authorization") != "app-hmac secretid=" + secretId + ",signature=" + signature)
            return 401;
        return 0;
    }

    void Note(const RecordedRequest& request, int status) {
        std::lock_guard<std::mutex> lock(mutex);
        handshakes.push_back({request, status});
        changed.notify_all();
    }

    std::shared_ptr<Connection> Accept(const RecordedRequest& request, const WebSocket& socket) {
        auto connection = std::make_shared<Connection>(socket);
        std::lock_guard<std::mutex> lock(mutex);
        // Taken under the same lock as the push, and entries are never removed, so an index stays
        // the connection's position and Connections() also counts ended ones.
        connection->index = connections.size();
        connections.push_back(connection);
        handshakes.push_back({request, 101});
        changed.notify_all();
        return connection;
    }

    void Received(const Connection& connection, int flags, std::string payload) {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back({connection.index, flags, std::move(payload)});
        changed.notify_all();
    }

    void Ended(Connection& connection) {
        {
            std::lock_guard<std::mutex> lock(connection.io);
            // Set before close(), so a connection whose close throws still counts as ended.
            // Holding io lets a send in progress finish first.
            connection.open = false;
            try {
                connection.socket.close();
            } catch (const Poco::Exception&) {
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
    }

    // Copying the list lets mutex go before an io is taken; holding both would deadlock with a
    // handler that is recording a frame. The connection may end right after the check, so callers
    // go through WhileOpen, which checks again.
    std::shared_ptr<Connection> Newest() const {
        std::vector<std::shared_ptr<Connection>> newestFirst;
        {
            std::lock_guard<std::mutex> lock(mutex);
            newestFirst.assign(connections.rbegin(), connections.rend());
        }
        for (const auto& connection : newestFirst) {
            std::lock_guard<std::mutex> lock(connection->io);
            if (connection->open)
                return connection;
        }
        return nullptr;
    }
};

class SpeechEndpoint::Handler : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);  // a pool thread of this server only

        RecordedRequest record = Record(request, state_->transport != Plain);
        if (int status = state_->Admit(record)) {
            // Recorded before the answer goes out, so once the client sees the refusal,
            // Handshakes() has it.
            state_->Note(record, status);
            response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
            response.setContentLength(0);
            response.send();
            return;
        }
        // Declared outside the try so that Ended() also runs after an exception. It stays null
        // when the upgrade itself throws, and then there is nothing to end.
        std::shared_ptr<State::Connection> connection;
        try {
            WebSocket socket(request, response);
            connection = state_->Accept(record, socket);
            ReceiveAll(*connection);
        } catch (const Poco::Exception&) {
            // the client went, or the test cut the connection
        }
        if (connection)
            state_->Ended(*connection);
    }

private:
    // Waits without io, which leaves room for sends, and receives one frame at a time with it. A
    // receive error or timeout leaves by exception to handleRequest.
    void ReceiveAll(State::Connection& connection) {
        connection.socket.setReceiveTimeout(Poco::Timespan(5, 0));  // a frame cut short
        for (;;) {
            bool ready = false;
            {
                std::lock_guard<std::mutex> lock(connection.io);
                // Data already buffered by the socket or TLS does not make the descriptor
                // readable. Without this check, a frame that came together with the previous one
                // could lie unread.
                ready = connection.socket.available() > 0;
            }
            if (!ready && !connection.socket.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ))
                continue;
            std::lock_guard<std::mutex> lock(connection.io);
            Poco::Buffer<char> payload(0);
            int flags = 0;
            int length = connection.socket.receiveFrame(payload, flags);
            // Poco reports a stream that ended without a close frame this way. An empty text frame
            // still has its opcode in the flags, so it is recorded.
            if (length == 0 && flags == 0)
                return;
            state_->Received(connection, flags, std::string(payload.begin(), static_cast<size_t>(length)));
            // The mask drops the FIN bit: 0x88 & 0x0F is 8, the close opcode. The client gets its
            // own payload back, and returning lets Ended() close the socket.
            if ((flags & WebSocket::FRAME_OP_BITMASK) == WebSocket::FRAME_OP_CLOSE) {
                connection.socket.sendFrame(payload.begin(), length,
                                            WebSocket::FRAME_FLAG_FIN | WebSocket::FRAME_OP_CLOSE);
                return;
            }
        }
    }

    std::shared_ptr<State> state_;
};

// State owns the server and the server owns this factory, so a shared_ptr here would form a cycle
// and keep State alive forever.
class SpeechEndpoint::Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        std::shared_ptr<State> state = state_.lock();
        return state ? new Handler(state) : nullptr;
    }

private:
    std::weak_ptr<State> state_;
};

SpeechEndpoint::SpeechEndpoint(Credentials credentials, Transport transport)
    : state_(std::make_shared<State>()) {
    state_->credentials = std::move(credentials);
    state_->transport = transport;
    Poco::Net::SocketAddress address("127.0.0.1", 0);
    if (transport != Plain) {
        const TestCertificates& certificates = TestCertificates::Get();
        state_->listener = std::make_unique<Poco::Net::SecureServerSocket>(
            address, 64, MakeServerContext(transport == Tls ? certificates.server : certificates.wrongHost));
    } else {
        state_->listener = std::make_unique<Poco::Net::ServerSocket>(address, 64);
    }
    auto params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(30);
    params->setKeepAlive(false);
    state_->server =
        std::make_unique<Poco::Net::HTTPServer>(new Factory(state_), state_->pool, *state_->listener, params);
    state_->server->start();
}

SpeechEndpoint::~SpeechEndpoint() {
    Stop();
}

std::uint16_t SpeechEndpoint::Port() const {
    return state_->listener->address().port();
}

void SpeechEndpoint::Stop() {
    std::vector<std::shared_ptr<State::Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stopping)
            return;
        state_->stopping = true;
        connections = state_->connections;
    }
    // shutdown wakes the handler but leaves closing the descriptor to it. WhileOpen skips closed
    // sockets, whose descriptor number may belong to something else by now.
    for (const auto& connection : connections)
        connection->WhileOpen([](WebSocket& socket) { ::shutdown(socket.impl()->sockfd(), SHUT_RDWR); });
    state_->server->stopAll(true);
    // Waits for the handlers, so the records no longer change afterwards.
    state_->pool.joinAll();
}

void SpeechEndpoint::Refuse(int status) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->refuseStatus = status;
}

std::vector<SpeechEndpoint::Handshake> SpeechEndpoint::Handshakes() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->handshakes;
}

std::size_t SpeechEndpoint::Connections() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connections.size();
}

std::size_t SpeechEndpoint::OpenConnections() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // open is atomic so that it can be read here without io, which must not be taken under mutex.
    return static_cast<std::size_t>(
        std::count_if(state_->connections.begin(), state_->connections.end(),
                      [](const auto& connection) { return connection->open.load(); }));
}

std::vector<SpeechEndpoint::Frame> SpeechEndpoint::Frames() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->frames;
}

std::vector<std::string> SpeechEndpoint::TextFrames() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> texts;
    // A continuation frame has opcode 0, so a fragmented message contributes just its first frame.
    for (const Frame& frame : state_->frames)
        if ((frame.flags & WebSocket::FRAME_OP_BITMASK) == WebSocket::FRAME_OP_TEXT)
            texts.push_back(frame.payload);
    return texts;
}

std::vector<int> SpeechEndpoint::ClientCloses() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<int> statuses;
    for (const Frame& frame : state_->frames) {
        if ((frame.flags & WebSocket::FRAME_OP_BITMASK) != WebSocket::FRAME_OP_CLOSE)
            continue;
        const std::string& payload = frame.payload;
        // High byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. Without the casts 0xE8 could be a
        // negative char and spoil the sum. A missing status counts as 0.
        statuses.push_back(payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) |
                                                     static_cast<unsigned char>(payload[1])
                                               : 0);
    }
    return statuses;
}

bool SpeechEndpoint::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) const {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition runs without mutex, because accessors it calls lock it themselves. A change
    // between check and wait can miss its notification; the 50 ms limit makes up for that. Even a
    // zero bound checks the condition once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

bool SpeechEndpoint::SendText(const std::string& text) {
    return SendFrame(text, WebSocket::FRAME_TEXT);
}

bool SpeechEndpoint::SendFrame(const std::string& payload, int flags) {
    std::shared_ptr<State::Connection> connection = state_->Newest();
    if (!connection)
        return false;
    SigpipeBlocked blocked;
    try {
        return connection->WhileOpen([&](WebSocket& socket) {
            socket.sendFrame(payload.data(), static_cast<int>(payload.size()), flags);
        });
    } catch (const Poco::Exception&) {
        return false;
    }
}

bool SpeechEndpoint::SendClose(int status) {
    // 1000 is 0x03E8 and goes out as 0x03 0xE8. The connection still counts as open until the
    // handler sees the client's close frame or the end of the stream.
    std::string payload{static_cast<char>((status >> 8) & 0xFF), static_cast<char>(status & 0xFF)};
    return SendFrame(payload, WebSocket::FRAME_FLAG_FIN | WebSocket::FRAME_OP_CLOSE);
}

// Shuts the descriptor down beneath the websocket and TLS. The handler then notices the end and
// calls Ended(), so OpenConnections() can lag behind this call.
bool SpeechEndpoint::Cut() {
    std::shared_ptr<State::Connection> connection = state_->Newest();
    return connection &&
           connection->WhileOpen([](WebSocket& socket) { ::shutdown(socket.impl()->sockfd(), SHUT_RDWR); });
}

std::string SpeechEndpoint::ResultFrame(const std::string& type, const std::vector<std::string>& words,
                                        const std::string& code) {
    Json::Value rt(Json::arrayValue);
    Json::Value part;
    part["ws"] = Json::Value(Json::arrayValue);
    for (const std::string& word : words) {
        Json::Value candidate;
        candidate["w"] = word;
        Json::Value segment;
        segment["cw"].append(candidate);
        part["ws"].append(segment);
    }
    rt.append(part);
    Json::Value result;
    result["cn"]["st"]["type"] = type;
    result["cn"]["st"]["rt"] = rt;

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    Json::Value root;
    root["code"] = code;
    root["data"]["endFlag"] = type == "0";
    // The result is a JSON text inside a JSON string, so a client has to parse twice.
    root["data"]["result"] = Json::writeString(writer, result);
    return Json::writeString(writer, root);
}

std::string SpeechEndpoint::Sign(const std::string& text, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    // SHA-256 gives 32 bytes: 4 * ((32 + 2) / 3) = 44 characters, plus one for the NUL that
    // EVP_EncodeBlock writes. Its return value excludes the NUL, so the resize drops it.
    std::string base64(4 * ((length + 2) / 3) + 1, '\0');
    int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest, static_cast<int>(length));
    base64.resize(static_cast<size_t>(written));
    // Switches to the URL-safe alphabet but keeps the '=' padding; a client's signature must do
    // the same to match.
    std::replace(base64.begin(), base64.end(), '/', '_');
    std::replace(base64.begin(), base64.end(), '+', '-');
    return base64;
}

}  // namespace testsupport
