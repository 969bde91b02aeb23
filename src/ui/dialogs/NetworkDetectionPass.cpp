/*
 * Carries cancellation from the main thread to a pass's workers, gates their posts to the window,
 * and keeps one count of running threads across all passes.
 */
#include "ui/dialogs/NetworkDetectionPass.h"

#include "core/ThreadCount.h"
#include "win32/Message.h"

void NetworkDetectionPass::Cancel() {
    {
        // The flag changes under the mutex so that a thread in Pause cannot miss the wake-up
        // between testing the flag and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
}

bool NetworkDetectionPass::Pause(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, pause, [this] { return cancelled_.load(); });
}

bool NetworkDetectionPass::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (cancelled_)
        return false;
    return PostMessageW(window_, message, wParam, lParam) != FALSE;
}

namespace network_detection {

namespace {

ThreadCount& Threads() {
    static auto* running = new ThreadCount;  // outlives detached threads at exit
    return *running;
}

}  // namespace

void ThreadStarted() {
    Threads().Enter();
}

void ThreadEnded() {
    Threads().Leave();
}

bool WaitForIdleThreads(std::chrono::milliseconds timeout) {
    return Threads().WaitForNone(timeout);
}

}  // namespace network_detection
