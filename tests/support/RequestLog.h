#pragma once
// The requests a module of the test service received, kept per path, which the service's
// threads add to while a test reads them or waits until enough arrived. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"

namespace testsupport {

class RequestLog {
public:
    void Add(const std::string& path, const RecordedRequest& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_[path].push_back(request);
        changed_.notify_all();
    }
    std::vector<RecordedRequest> Requests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = requests_.find(path);
        return found != requests_.end() ? found->second : std::vector<RecordedRequest>();
    }
    std::size_t Count(const std::string& path) const { return Requests(path).size(); }
    // True once `count` requests of `path` arrived; false after `timeout`.
    bool WaitFor(const std::string& path, std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            auto found = requests_.find(path);
            return found != requests_.end() && found->second.size() >= count;
        });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, std::vector<RecordedRequest>> requests_;
};

}  // namespace testsupport
