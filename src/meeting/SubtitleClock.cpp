/*
 * Builds the clock on a condition variable so that Wake can cut a Sleep short; all sleepers share
 * one mutex.
 */
#include "meeting/SubtitleClock.h"

#include <condition_variable>
#include <mutex>

namespace {

class SteadySubtitleClock : public SubtitleClock {
public:
    bool Sleep(std::chrono::milliseconds delay, const std::function<bool()>& stop) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns the final value of stop, hence the negation. stop runs with mutex_
        // held, so it must not call Wake.
        return !wake_.wait_for(lock, delay, stop);
    }

    void Wake() override {
        // Taking the lock orders the caller's change before a sleeper's next check.
        { std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace

std::shared_ptr<SubtitleClock> MakeSteadySubtitleClock() {
    return std::make_shared<SteadySubtitleClock>();
}
