/*
 * Runs the calling thread's message loop on a test's behalf, either until a condition holds or
 * until nothing is ready. Both loops take messages through NextMessage and dispatch them here, so
 * window procedures run inside the call.
 */
#include "win32/testing/Pump.h"

#include <algorithm>

#include "win32/Message.h"
#include "win32/detail/ThreadQueue.h"

namespace win32::testing {

namespace {

// How often a pump that waits looks at its condition again.
constexpr int64_t kRecheckMs = 2;

}  // namespace

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    detail::ThreadQueue& queue = detail::CurrentQueue();
    // Measured on the real clock, so a ManualClock on this thread neither shortens nor stretches
    // the bound.
    const int64_t end = detail::RealNow() + bound.count();
    for (;;) {
        // Tested before the time, so a condition that already holds succeeds even with a bound of
        // zero.
        if (condition())
            return true;
        const int64_t now = detail::RealNow();
        if (now >= end)
            return false;
        MSG msg;
        // With 1 ms left the wait ends at `end`, not after the full 2 ms.
        detail::Taken taken = detail::NextMessage(queue, &msg, detail::MessageFilter{}, true, false,
                                                  std::min(end, now + kRecheckMs), &condition);
        if (taken == detail::Taken::Message) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

int PumpPending() {
    detail::ThreadQueue& queue = detail::CurrentQueue();
    int handled = 0;
    for (;;) {
        handled += detail::RunIncomingSends(queue);
        MSG msg;
        if (detail::NextMessage(queue, &msg, detail::MessageFilter{}, true, false, 0, nullptr) !=
            detail::Taken::Message)
            return handled;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++handled;
    }
}

}  // namespace win32::testing
