#pragma once
// Test helpers that run the calling thread's message loop: sent messages, posted ones and
// timers are handled as GetMessageW/DispatchMessageW would. For tests only.

#include <chrono>
#include <functional>

namespace win32::testing {

// Pumps until `condition` holds (true) or `bound` of real time passed (false). The
// condition is checked before each message and at least every few milliseconds, so it may
// watch state that other threads change. A quit request is left for the thread's own loop.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(10));

// Handles everything that is ready now without waiting; returns how many messages ran.
int PumpPending();

}  // namespace win32::testing
