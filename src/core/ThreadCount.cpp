/*
 * Keeps a mutex-guarded count; the Leave that reaches zero wakes the waiters, whose predicate
 * rechecks the count under the lock.
 */
#include "core/ThreadCount.h"

void ThreadCount::Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
}

void ThreadCount::Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--running_ == 0)
        idle_.notify_all();
}

bool ThreadCount::WaitForNone(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}
