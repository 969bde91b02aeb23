/*
 * Switches one thread's message queue to manual time and back, looking the queue up again by
 * thread id on each use instead of holding on to it.
 */
#include "win32/testing/ManualClock.h"

#include <stdexcept>

#include "win32/Thread.h"
#include "win32/detail/ThreadQueue.h"

namespace win32::testing {

namespace {

// The calling thread's queue comes from CurrentQueueShared(), while another thread's must be found
// by id, which fails with the exception.
std::shared_ptr<detail::ThreadQueue> QueueOf(DWORD threadId) {
    if (threadId == GetCurrentThreadId())
        return detail::CurrentQueueShared();
    auto queue = detail::FindQueue(threadId);
    if (!queue)
        throw std::invalid_argument("ManualClock: the thread has no message queue");
    return queue;
}

}  // namespace

ManualClock::ManualClock(DWORD threadId) : threadId_(threadId ? threadId : GetCurrentThreadId()) {
    detail::SetManualClock(*QueueOf(threadId_), true);
}

// Unlike Advance and Now, this accepts a queue that is gone: a thread may end before its clock
// does, and a destructor must not throw.
ManualClock::~ManualClock() {
    if (auto queue =
            threadId_ == GetCurrentThreadId() ? detail::CurrentQueueShared() : detail::FindQueue(threadId_))
        detail::SetManualClock(*queue, false);
}

void ManualClock::Advance(std::chrono::milliseconds step) {
    detail::AdvanceManualClock(*QueueOf(threadId_), step.count());
}

std::chrono::milliseconds ManualClock::Now() const {
    return std::chrono::milliseconds(detail::ClockNow(*QueueOf(threadId_)));
}

}  // namespace win32::testing
