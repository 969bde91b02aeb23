#pragma once
// Records the completions of HTTP client requests: how often each ran, with what, and on
// which thread. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "telemetry/HttpRequest.h"

namespace telemetry_test {

class Completion {
public:
    HL::HttpCompletion Callback() {
        return [this](const char* data, int length) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++calls_;
            thread_ = std::this_thread::get_id();
            body_ = data ? std::optional<std::string>(std::string(data, static_cast<size_t>(length)))
                         : std::nullopt;
            if (!data)
                failedLength_ = length;
            changed_.notify_all();
        };
    }

    bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return calls_ > 0; });
    }

    int calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The body on success; nothing when the completion had a null pointer (and length 0).
    std::optional<std::string> body() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return body_;
    }
    int failedLength() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return failedLength_;
    }
    std::thread::id thread() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return thread_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    std::optional<std::string> body_;
    int failedLength_ = 0;
    std::thread::id thread_;
};

}  // namespace telemetry_test
