#pragma once
// A manual clock for one thread's timers, for tests: while it lives, that thread's timers
// see only the time the test advances, so a 30-minute timer fires at once when the test
// moves the clock by 30 minutes. Advance from any thread; the timers fire when the thread's
// loop runs (pump it). Back to the real clock, with the time each timer had left, when the
// object is destroyed.

#include <chrono>

#include "win32/Types.h"

namespace win32::testing {

class ManualClock {
public:
    // The thread must already have a queue (it created a window or called a message
    // function); the calling thread always qualifies. Throws std::invalid_argument otherwise.
    explicit ManualClock(DWORD threadId = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::chrono::milliseconds step);
    std::chrono::milliseconds Now() const;

private:
    DWORD threadId_;
};

}  // namespace win32::testing
