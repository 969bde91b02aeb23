#pragma once
// A count of the detached worker threads of one kind that are still running, so that an
// orderly shut-down or a test can wait until none is left. Keep it where the threads can
// reach it until they end (a heap object that is never destroyed). Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

class RunningThreads {
public:
    // Before the thread starts (Leave again when it does not), and as its last step.
    void Enter();
    void Leave();
    // False when `timeout` passed with threads still running.
    bool WaitForIdle(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
};
