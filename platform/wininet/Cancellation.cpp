/*
 * One mutex guards a one-way flag and a duplicated descriptor, so attaching and cancelling cannot
 * interleave: a socket is either attached first and shut down by the cancel, or refused after it.
 */
#include "wininet/Cancellation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wininet {

Cancellation::~Cancellation() {
    Detach();
}

bool Cancellation::Attach(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return false;
    // A retry attaches a new socket, so the previous duplicate must be closed or it would leak.
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    return true;
}

void Cancellation::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

void Cancellation::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    wake_.notify_all();
}

bool Cancellation::Cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

bool Cancellation::WaitFor(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches a cancel made before the wait began.
    return wake_.wait_for(lock, duration, [&] { return cancelled_; });
}

}  // namespace wininet
