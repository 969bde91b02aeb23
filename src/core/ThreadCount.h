#pragma once
// Counts the running threads of one kind, so that shut-down (and a test) can wait until none
// runs. Thread-safe. Detached threads reach their count until their very end: allocate an
// instance they use on the heap and never delete it.

#include <chrono>
#include <condition_variable>
#include <mutex>

class ThreadCount {
public:
    void Enter();
    void Leave();
    // True once none runs; false when `timeout` passed first.
    bool WaitForNone(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
};
