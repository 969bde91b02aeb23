#pragma once
// The cancellation of one request's network work. The worker attaches the socket it is
// about to use; the closer trips the cancellation from any thread, which shuts that socket
// down (waking a blocked connect, read or write) and ends back-off waits at once.
// The socket is held through its own duplicate descriptor, so that a shutdown can never hit
// a descriptor the transfer has already closed and the system has reused.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wininet {

class Cancellation {
public:
    Cancellation() = default;
    ~Cancellation();
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    // Keeps a duplicate of `socket`; false (nothing kept) when already cancelled.
    bool Attach(int socket);
    // Lets go of the attached socket; call before the transfer is destroyed.
    void Detach();

    void Cancel();
    bool Cancelled() const;

    // Waits `duration` or until cancelled; true when cancelled.
    bool WaitFor(std::chrono::milliseconds duration);

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    int socket_ = -1;
    bool cancelled_ = false;
};

}  // namespace wininet
