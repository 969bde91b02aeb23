#pragma once
// Accepts TCP connections on 127.0.0.1 at an ephemeral port and runs each on a thread of its
// own. Stop() (also run by the destructor) closes the listening socket, shuts every open
// connection down, so that blocked reads return, and joins all threads; the connection
// function must return once its socket fails. Start and Stop from one thread.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

namespace testsupport {

class TcpListener {
public:
    using ConnectionFunction = std::function<void(Poco::Net::StreamSocket&)>;

    explicit TcpListener(ConnectionFunction onConnection);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1 at `port`, or at an ephemeral port for 0.
    void Start(std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return port_; }

private:
    struct Connection {
        Poco::Net::StreamSocket socket;
        std::thread thread;
        int wakeDescriptor = -1;
        bool done = false;
    };

    void AcceptLoop();
    void ReapFinished();

    ConnectionFunction onConnection_;
    Poco::Net::ServerSocket listener_;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::list<std::unique_ptr<Connection>> connections_;
};

// A port on 127.0.0.1 that nobody listens on (one a listener just gave up), for connections
// that must be refused.
std::uint16_t RefusingPort();

}  // namespace testsupport
