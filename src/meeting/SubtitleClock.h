#pragma once
// The time source of the subtitle client's threads: the sender's pace and the back-off
// between connection attempts wait on it. The program uses the steady clock; tests hand in
// one they advance themselves. Safe on every thread.

#include <chrono>
#include <functional>
#include <memory>

class SubtitleClock {
public:
    virtual ~SubtitleClock() = default;

    // Blocks the calling thread for `delay`, or less when `stop` holds (it is checked at
    // the start and after every Wake). True when the whole delay passed.
    virtual bool Sleep(std::chrono::milliseconds delay, const std::function<bool()>& stop) = 0;

    // Makes every sleeper check its stop condition again; call it after changing what a
    // condition reads.
    virtual void Wake() = 0;
};

std::shared_ptr<SubtitleClock> MakeSteadySubtitleClock();
