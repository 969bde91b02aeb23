#pragma once
// A SubtitleClock that moves only when the test advances it, and that tells the test who is
// asleep: the subtitle sender paces itself with 28 ms sleeps, the connection thread waits out
// its back-off with sleeps of a second and more. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "meeting/SubtitleClock.h"

namespace meetingtest {

class ManualSubtitleClock : public SubtitleClock {
public:
    using ms = std::chrono::milliseconds;

    bool Sleep(ms delay, const std::function<bool()>& stop) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const ms deadline = now_ + delay;
        ++asleep_[delay];
        requested_.push_back(delay);
        changed_.notify_all();
        changed_.wait(lock, [&] { return stop() || now_ >= deadline; });
        --asleep_[delay];
        ++finished_[delay];
        changed_.notify_all();
        return now_ >= deadline;
    }

    void Wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }

    void Advance(ms step) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += step;
        changed_.notify_all();
    }

    // How many threads sleep now for `delay`, and how many such sleeps have ended.
    int Asleep(ms delay) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = asleep_.find(delay);
        return it == asleep_.end() ? 0 : it->second;
    }
    int Finished(ms delay) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = finished_.find(delay);
        return it == finished_.end() ? 0 : it->second;
    }
    // Every delay asked for, in order.
    std::vector<ms> Requested() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }
    // The delays of a second or more: the connection thread's back-off.
    std::vector<ms> BackOffs() const {
        std::vector<ms> backOffs;
        for (ms delay : Requested())
            if (delay >= std::chrono::seconds(1))
                backOffs.push_back(delay);
        return backOffs;
    }

    // Waits (in real time, up to `bound`) until the condition on the clock holds.
    bool WaitUntil(const std::function<bool()>& condition, ms bound = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (true) {
            lock.unlock();
            bool holds = condition();
            lock.lock();
            if (holds)
                return true;
            if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + ms(50))) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    ms now_{0};
    std::map<ms, int> asleep_;
    std::map<ms, int> finished_;
    std::vector<ms> requested_;
};

}  // namespace meetingtest
