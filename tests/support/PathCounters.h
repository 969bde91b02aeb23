#pragma once
// Numbers kept per request path (how often a path was asked for, how many bytes went out for
// it) that the service's threads add to while a test reads them or waits until one reaches a
// value. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace testsupport {

class PathCounters {
public:
    void Add(const std::string& path, uint64_t amount = 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        counts_[path] += amount;
        changed_.notify_all();
    }
    uint64_t Get(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    // True once the path's number is at least `value`; false after `timeout`.
    bool WaitFor(const std::string& path, uint64_t value, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            auto it = counts_.find(path);
            return it != counts_.end() && it->second >= value;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, uint64_t> counts_;
};

}  // namespace testsupport
