#pragma once
// The worker threads of one session, on which blocking network operations run and from
// which their completions are delivered. A new thread starts whenever every worker is busy,
// so no operation waits behind another one's slow server. Thread-safe.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wininet {

class IoWorkers : public std::enable_shared_from_this<IoWorkers> {
public:
    IoWorkers() = default;
    ~IoWorkers();
    IoWorkers(const IoWorkers&) = delete;
    IoWorkers& operator=(const IoWorkers&) = delete;

    // Queues a job; false once stopped, or when no thread exists or can be made to run it.
    bool Run(std::function<void()> job);

    // Refuses new jobs, lets the queued ones run, and joins the threads (a worker that calls
    // this itself is left to finish on its own).
    void StopAndJoin();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace wininet
