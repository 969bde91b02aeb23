// SubtitleHelper: the connection to the speech service. One connection thread makes the
// attempts, one at a time, and waits out the back-off between them; an open connection has a
// sender (at most one audio frame per 28 ms) and a receiver. Uninit marks the client stopped
// before anything is closed, so a close it causes never leads to a new attempt.

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <Poco/Buffer.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/WebSocket.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TimeHelpers.h"
#include "meeting/SubtitleHelper.h"
#include "net/TlsClientContext.h"

struct SubtitleHelper::Connection {
    std::unique_ptr<Poco::Net::WebSocket> socket;
    // One call on the socket at a time: over TLS not even a send may run during a receive.
    // The receiver waits for data without it and takes it only to read a frame that is there.
    std::mutex ioMutex;
    std::thread sender;
    std::thread receiver;
};

namespace {

using Poco::Net::WebSocket;

const Poco::Timespan kConnectTimeout(5, 0);    // Uninit ends a wait for the service at once
const Poco::Timespan kTransferTimeout(10, 0);  // a send the service does not take, a frame cut short
const Poco::Timespan kReceivePoll(0, 100000);  // how often the receiver looks at the connected flag

// A send to a peer that has gone fails with EPIPE instead of ending the process. The signal
// stays pending on the thread, which never unblocks it.
void BlockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Runs a thread's body; when it throws, logs it and runs `onThrow`, which must not throw.
void RunGuarded(const char* name, const std::function<void()>& body, const std::function<void()>& onThrow) {
    try {
        body();
        return;
    } catch (const std::exception& error) {
        LOGE << "the subtitle " << name << " thread failed: " << error.what();
    } catch (...) {
        LOGE << "the subtitle " << name << " thread failed";
    }
    try {
        onThrow();
    } catch (...) {
        LOGE << "the subtitle " << name << " thread could not recover";
    }
}

bool SubtitleSwitchOn() {
    return gdata::GlobalData::getInstance().getSubtitleStyle().isOpenSubtitles;
}

// Header values come from settings and the login: each may hold only its own characters,
// so that nothing can end a header line early.
bool OnlyOf(const std::string& text, const char* extra) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [extra](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               (ch != '\0' && std::strchr(extra, ch) != nullptr);
    });
}

bool IsUpperHex(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
    });
}

// Where and as whom to connect, from the settings.
struct Target {
    bool secure = false;
    std::string host;
    int port = 0;
    std::string secretId;
    std::string signingKey;
    std::string transactionId;
    std::string problem;  // the setting that is missing or malformed (never its value)
};

Target ReadTarget(const std::string& userId) {
    namespace key = settings::key;
    Target target;
    std::string scheme = settings::Get(key::kSpeechScheme);
    target.secure = scheme == "wss";
    target.host = settings::Get(key::kSpeechHost);
    target.port = settings::GetInt(key::kSpeechPort, 0);
    target.secretId = settings::Get(key::kSpeechSecretId);
    target.signingKey = settings::Get(key::kSpeechSigningKey);
    target.transactionId = settings::Get(key::kSpeechTransactionId);
    if (scheme != "ws" && scheme != "wss")
        target.problem = key::kSpeechScheme;
    else if (!OnlyOf(target.host, ".-"))
        target.problem = key::kSpeechHost;
    else if (target.port <= 0 || target.port > 65535)
        target.problem = key::kSpeechPort;
    else if (!OnlyOf(target.secretId, "_"))
        target.problem = key::kSpeechSecretId;
    else if (!OnlyOf(target.signingKey, ""))
        target.problem = key::kSpeechSigningKey;
    else if (!IsUpperHex(target.transactionId))
        target.problem = key::kSpeechTransactionId;
    else if (!OnlyOf(userId, "_-.@"))
        target.problem = "the user id";
    return target;
}

std::chrono::milliseconds NextRetryDelay(std::chrono::milliseconds last, bool connectionHadOpened) {
    if (connectionHadOpened || last.count() == 0)
        return SubtitleHelper::kFirstRetryDelay;
    return std::min(last * 2, SubtitleHelper::kLongestRetryDelay);
}

}  // namespace

// While it lives, Uninit may shut the attempt's socket down.
class SubtitleHelper::PublishedAttempt {
public:
    PublishedAttempt(SubtitleHelper& helper, int socket) : helper_(helper) {
        std::lock_guard<std::mutex> lock(helper_.attemptMutex_);
        helper_.attemptSocket_ = socket;
    }
    ~PublishedAttempt() { Withdraw(); }
    PublishedAttempt(const PublishedAttempt&) = delete;
    PublishedAttempt& operator=(const PublishedAttempt&) = delete;

    void Withdraw() {
        std::lock_guard<std::mutex> lock(helper_.attemptMutex_);
        helper_.attemptSocket_ = -1;
    }

private:
    SubtitleHelper& helper_;
};

SubtitleHelper::SubtitleHelper(std::shared_ptr<SubtitleClock> clock) : clock_(std::move(clock)) {}

SubtitleHelper::~SubtitleHelper() {
    Close();
}

void SubtitleHelper::InitWebsocket() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    wanted_ = true;
    if (connectThreadRunning_)
        return;  // an attempt runs, or a connection is open: nothing more to do
    if (connectThread_.joinable())
        connectThread_.join();  // it has made its last decision and only returns
    connectThreadRunning_ = true;
    unsigned stopsSeen = stops_;
    connectThread_ = std::thread([this, stopsSeen] {
        RunGuarded(
            "connection", [this, stopsSeen] { ConnectLoop(stopsSeen); },
            [this] {
                if (connection_)
                    CloseConnection(false);  // its sender and receiver end before it goes
                std::lock_guard<std::mutex> lock(stateMutex_);
                connectThreadRunning_ = false;
            });
    });
}

void SubtitleHelper::Uninit() {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        wanted_ = false;
        ++stops_;
        connected_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(attemptMutex_);
        if (attemptSocket_ >= 0)
            ::shutdown(attemptSocket_, SHUT_RDWR);
    }
    stateChanged_.notify_all();
    clock_->Wake();
}

void SubtitleHelper::Close() {
    Uninit();
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        finished = std::move(connectThread_);
    }
    if (finished.joinable())
        finished.join();
}

void SubtitleHelper::Reconnect() {
    // The connection thread decides: it waits out the back-off while the switch is on.
    { std::lock_guard<std::mutex> lock(stateMutex_); }
    stateChanged_.notify_all();
    clock_->Wake();
}

void SubtitleHelper::ConnectLoop(unsigned stopsSeen) {
    BlockSigpipe();
    std::chrono::milliseconds delay{0};
    for (;;) {
        const bool opened = ConnectOnce(stopsSeen);
        if (opened) {
            WaitWhileConnected(stopsSeen);
            CloseConnection(stops_ != stopsSeen);
        }
        Next next = Decide(stopsSeen);
        if (next == Next::End)
            return;
        if (next == Next::Restart) {
            delay = std::chrono::milliseconds(0);
            continue;
        }
        LOGI << "Web Socket Create Reconnect";
        delay = NextRetryDelay(delay, opened);
        clock_->Sleep(delay, [this, stopsSeen] { return stops_ != stopsSeen; });
        next = Decide(stopsSeen);
        if (next == Next::End)
            return;
        if (next == Next::Restart)
            delay = std::chrono::milliseconds(0);
    }
}

SubtitleHelper::Next SubtitleHelper::Decide(unsigned& stopsSeen) {
    const bool switchOn = SubtitleSwitchOn();
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (stops_ != stopsSeen) {
        stopsSeen = stops_;
        if (wanted_)
            return Next::Restart;
    } else if (switchOn) {
        return Next::Retry;
    }
    connectThreadRunning_ = false;  // under the lock: a Start from now on starts a new thread
    return Next::End;
}

bool SubtitleHelper::ConnectOnce(unsigned stopsSeen) {
    LOGI << "Web Socket start connect";
    std::string userId;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        userId = userId_;
    }
    const Target target = ReadTarget(userId);
    if (!target.problem.empty()) {
        LOGI << "Web Socket settings are not usable: " << target.problem;
        audio_.Clear();
        return false;
    }
    const std::string appUserId = AppUserId(userId);
    const std::string timestamp = std::to_string(NowEpochMs() / 1000);
    const std::string signature =
        MakeSignature(SigningText(target.secretId, appUserId, timestamp), target.signingKey);

    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, kRequestPath,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.setContentType("application/json;charset=utf-8");
    request.set("TransactionID", target.transactionId);
    request.set("x-app-user-id", appUserId);
    request.set("secret-id", target.secretId);
    request.set("x-timestamp", timestamp);
    request.set("Authorization", "app-hmac secretid=" + target.secretId + ",signature=" + signature);
    LOGI << "WebSocket Requst: \n"
         << "IP: \t\t" << target.host << "\n"
         << "Port: \t\t" << target.port << "\n"
         << "URI: \t\t" << kRequestPath << "\n";

    try {
        // The attempt's own socket, published so that Uninit can end a connect or a handshake
        // that hangs: a socket that is shut down fails at once.
        const Poco::Net::SocketAddress address(target.host, static_cast<Poco::UInt16>(target.port));
        Poco::Net::StreamSocket plain(address.family());
        PublishedAttempt published(*this, plain.impl()->sockfd());
        if (stops_ != stopsSeen)
            throw Poco::Net::NetException("stopped");
        plain.connect(address, kConnectTimeout);
        plain.setSendTimeout(kTransferTimeout);
        plain.setReceiveTimeout(kTransferTimeout);
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        if (target.secure) {
            // The handshake checks the chain and the host name; the session then speaks
            // HTTP over the TLS socket as the HTTPS session class would.
            Poco::Net::Context::Ptr context = net::ClientTlsContext();
            if (!context)
                throw Poco::Net::SSLException("no TLS context that verifies the service");
            session = std::make_unique<Poco::Net::HTTPClientSession>(
                Poco::Net::SecureStreamSocket::attach(plain, target.host, context));
        } else {
            session = std::make_unique<Poco::Net::HTTPClientSession>(plain);
        }
        request.setHost(target.host, static_cast<Poco::UInt16>(target.port));
        Poco::Net::HTTPResponse response;
        auto socket = std::make_unique<WebSocket>(*session, request, response);
        published.Withdraw();
        socket->setMaxPayloadSize(kMaxFramePayload);
        LOGI << "Web Socket connect success!";

        audio_.Clear();  // before the flag: no audio from before the connection goes out
        connection_ = std::make_unique<Connection>();
        connection_->socket = std::move(socket);
        connected_ = true;
        StartSendThread();
        StartRecvThread();
        return true;
    } catch (const Poco::Exception& error) {
        LOGI << error.displayText() << " " << error.code();
    } catch (const std::exception& error) {
        LOGI << error.what() << " " << 0;
    }
    audio_.Clear();
    return false;
}

void SubtitleHelper::WaitWhileConnected(unsigned stopsSeen) {
    std::unique_lock<std::mutex> lock(stateMutex_);
    stateChanged_.wait(lock, [this, stopsSeen] { return !connected_ || stops_ != stopsSeen; });
}

void SubtitleHelper::CloseConnection(bool stopping) {
    connected_ = false;
    clock_->Wake();
    Connection& connection = *connection_;
    if (connection.sender.joinable())
        connection.sender.join();
    if (connection.receiver.joinable())
        connection.receiver.join();
    if (stopping) {
        try {
            std::lock_guard<std::mutex> lock(connection.ioMutex);
            connection.socket->shutdown(WebSocket::WS_NORMAL_CLOSE);
        } catch (const Poco::Exception& error) {
            LOGI << "Web Socket shutdown Error: " << error.displayText();
        }
    }
    try {
        connection.socket->close();
    } catch (const Poco::Exception&) {
        // already gone
    }
    connection_.reset();
}

void SubtitleHelper::ConnectionFailed(const std::string& what) {
    connected_ = false;
    LOGI << what;
    Reconnect();
}

void SubtitleHelper::StartSendThread() {
    connection_->sender = std::thread([this] {
        RunGuarded(
            "sender", [this] { SendLoop(); }, [this] { ConnectionFailed("Web Socket send Error"); });
    });
}

void SubtitleHelper::StartRecvThread() {
    connection_->receiver = std::thread([this] {
        RunGuarded(
            "receiver", [this] { RecvLoop(); }, [this] { ConnectionFailed("Web Socket receive Error"); });
    });
}

void SubtitleHelper::SendLoop() {
    BlockSigpipe();
    std::string block;
    while (connected_) {
        if (audio_.TakeFrame(block))
            SendFrame(BuildAudioFrame(EncodeAudioBase64(block)));
        clock_->Sleep(kSendPace, [this] { return !connected_; });
    }
}

void SubtitleHelper::SendFrame(const std::string& frame) {
    try {
        std::lock_guard<std::mutex> lock(connection_->ioMutex);
        connection_->socket->sendFrame(frame.data(), static_cast<int>(frame.size()), WebSocket::FRAME_TEXT);
    } catch (const Poco::Exception& error) {
        ConnectionFailed("Web Socket send Error: " + error.displayText());
    }
}

void SubtitleHelper::RecvLoop() {
    BlockSigpipe();
    while (connected_) {
        try {
            WebSocket& socket = *connection_->socket;
            bool ready = false;
            {
                std::lock_guard<std::mutex> lock(connection_->ioMutex);
                ready = socket.available() > 0;  // already decrypted
            }
            if (!ready && !socket.poll(kReceivePoll, Poco::Net::Socket::SELECT_READ))
                continue;
        } catch (const Poco::Exception& error) {
            ConnectionFailed("Web Socket receive Error: " + error.displayText());
            return;
        }
        RecvFrame();
    }
}

void SubtitleHelper::RecvFrame() {
    if (!connection_ || !connected_)
        return;
    WebSocket& socket = *connection_->socket;
    Poco::Buffer<char> payload(0);
    int flags = 0;
    int length = 0;
    std::string failure;
    {
        std::lock_guard<std::mutex> io(connection_->ioMutex);
        try {
            length = socket.receiveFrame(payload, flags);
        } catch (const Poco::Exception& error) {
            failure = "Web Socket receive Error: " + error.displayText();
        }
        const int opcode = flags & WebSocket::FRAME_OP_BITMASK;
        if (failure.empty() && length == 0 && flags == 0) {
            failure = "Web Socket receive Error: the service ended the connection";
        } else if (failure.empty() &&
                   (opcode == WebSocket::FRAME_OP_CLOSE || opcode == WebSocket::FRAME_OP_PING)) {
            // Answered as RFC 6455 asks: the close frame with its status, a ping with a pong.
            const int answer =
                opcode == WebSocket::FRAME_OP_CLOSE ? WebSocket::FRAME_OP_CLOSE : WebSocket::FRAME_OP_PONG;
            try {
                socket.sendFrame(payload.begin(), length, WebSocket::FRAME_FLAG_FIN | answer);
            } catch (const Poco::Exception&) {
                // the close below, or the next send, reports it
            }
            if (opcode == WebSocket::FRAME_OP_CLOSE)
                failure = "Web Socket receive Error: the service closed the connection";
        }
    }
    if (!failure.empty()) {
        ConnectionFailed(failure);
        return;
    }
    const int opcode = flags & WebSocket::FRAME_OP_BITMASK;
    if (opcode == WebSocket::FRAME_OP_PING || opcode == WebSocket::FRAME_OP_PONG)
        return;
    const char* text = payload.begin();
    OnRecognitionFrame(std::string(text, strnlen(text, static_cast<size_t>(length))));
}
