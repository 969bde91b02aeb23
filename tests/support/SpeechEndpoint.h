#pragma once
// The speech-recognition service as a module of the test service: a websocket server on
// 127.0.0.1 at an ephemeral port, plain or TLS (a certificate of the test CA). Poco's
// websocket takes its connection over from Poco's own HTTP server, so the module runs that
// server itself instead of routes of TestService.
//
// Every upgrade request is recorded. One that is not for the service's path, or whose
// signature headers do not match the credentials (secret-id, TransactionID, x-timestamp,
// x-app-user-id "halvodesk,<user>", Authorization "app-hmac secretid=<id>,signature=<HMAC>"),
// is refused with 401; Refuse() makes it refuse every upgrade with a status of the test's
// choice. Frames that the client sends are recorded with the connection they came on. The
// test answers on the newest open connection: result frames, a close, an oversized frame,
// bytes that are no UTF-8, or a cut without a close. Thread-safe; the destructor stops it.
//
//   testsupport::SpeechEndpoint speech(credentials);
//   ... Speech.Host 127.0.0.1, Speech.Port speech.Port() in the client's settings ...
//   ASSERT_TRUE(speech.WaitFor([&] { return speech.Connections() == 1; }));
//   speech.SendText(testsupport::SpeechEndpoint::ResultFrame("1", {"hello", " world"}));

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"

namespace testsupport {

class SpeechEndpoint {
public:
    static constexpr const char* kPath = "/ws/recognition/st/v1/ist";

    struct Credentials {
        std::string secretId;
        std::string signingKey;
        std::string transactionId;
    };
    // TLS presents the test CA's certificate for 127.0.0.1; TlsWrongHost one of the same CA
    // for another host.
    enum Transport { Plain, Tls, TlsWrongHost };

    struct Handshake {
        RecordedRequest request;
        int status = 0;  // 101 when the upgrade was accepted
    };
    struct Frame {
        std::size_t connection = 0;  // 0 for the first accepted connection
        int flags = 0;               // FIN and opcode as Poco reports them
        std::string payload;
    };

    explicit SpeechEndpoint(Credentials credentials, Transport transport = Plain);
    ~SpeechEndpoint();
    SpeechEndpoint(const SpeechEndpoint&) = delete;
    SpeechEndpoint& operator=(const SpeechEndpoint&) = delete;

    std::uint16_t Port() const;
    // Closes every connection and the listener.
    void Stop();

    // From now on every upgrade is refused with `status`; 0 accepts them again.
    void Refuse(int status);

    std::vector<Handshake> Handshakes() const;
    std::size_t Connections() const;      // accepted so far
    std::size_t OpenConnections() const;  // not yet ended by either side
    std::vector<Frame> Frames() const;
    // The text frames (the audio frames) of every connection, in arrival order.
    std::vector<std::string> TextFrames() const;
    // The status of each close frame the client sent, in arrival order.
    std::vector<int> ClientCloses() const;

    // Waits until the condition holds (true) or the bound passes; it is checked whenever
    // something arrives and at least every 50 ms.
    bool WaitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

    // To the newest open connection; false when there is none or the send failed.
    bool SendText(const std::string& text);
    bool SendFrame(const std::string& payload, int flags);
    bool SendClose(int status = 1000);
    // Ends the newest open connection without a close frame.
    bool Cut();

    // A result frame of the service: code "00000" and a result text of the given type whose
    // words are one "ws" entry each.
    static std::string ResultFrame(const std::string& type, const std::vector<std::string>& words,
                                   const std::string& code = "00000");
    // The signature the service expects for a text.
    static std::string Sign(const std::string& text, const std::string& key);

private:
    struct State;
    class Handler;
    class Factory;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
