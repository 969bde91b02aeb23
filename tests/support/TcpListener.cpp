#include "support/TcpListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

namespace testsupport {

TcpListener::TcpListener(ConnectionFunction onConnection) : onConnection_(std::move(onConnection)) {}

TcpListener::~TcpListener() {
    Stop();
}

void TcpListener::Start(std::uint16_t port) {
    listener_.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    listener_.listen(128);
    port_ = listener_.address().port();
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

void TcpListener::AcceptLoop() {
    while (true) {
        Poco::Net::StreamSocket socket;
        try {
            socket = listener_.acceptConnection();
        } catch (const Poco::Exception&) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            continue;  // a client that gave up before the accept
        }
        // Held until the connection is in the list, so a thread that finishes at once cannot set
        // done before its thread member is assigned.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        ReapFinished();
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // A second descriptor of the same socket lets Stop() wake a blocked read without ever
        // touching a descriptor number that the connection may have closed already.
        connection->wakeDescriptor = ::dup(socket.impl()->sockfd());
        Connection* raw = connection.get();
        connection->thread = std::thread([this, raw] {
            try {
                onConnection_(raw->socket);
            } catch (...) {
                // a connection's failure ends only that connection
            }
            try {
                raw->socket.close();
            } catch (...) {
            }
            // Closing under the lock keeps Stop() from shutting down a number that has been
            // reused.
            std::lock_guard<std::mutex> lock(mutex_);
            if (raw->wakeDescriptor >= 0)
                ::close(raw->wakeDescriptor);
            raw->wakeDescriptor = -1;
            raw->done = true;
        });
        connections_.push_back(std::move(connection));
    }
}

// The caller holds mutex_. Joining under it cannot deadlock, because a thread sets done as its
// last step under the same lock.
void TcpListener::ReapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void TcpListener::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || !acceptor_.joinable())
            return;
        stopping_ = true;
        // Wakes the blocked accept; the descriptor stays valid until close below.
        ::shutdown(listener_.impl()->sockfd(), SHUT_RDWR);
    }
    // Once the acceptor has ended, no connection can be added to the list taken below.
    acceptor_.join();
    listener_.close();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& connection : connections_)
            if (!connection->done && connection->wakeDescriptor >= 0)
                ::shutdown(connection->wakeDescriptor, SHUT_RDWR);
        // Moved out so that the joins run without mutex_, which the threads need to finish.
        connections.swap(connections_);
    }
    for (auto& connection : connections)
        connection->thread.join();
}

// The listener is destroyed on return, so the port refuses connections unless something else binds
// it.
std::uint16_t RefusingPort() {
    TcpListener listener([](Poco::Net::StreamSocket&) {});
    listener.Start();
    return listener.Port();
}

}  // namespace testsupport
