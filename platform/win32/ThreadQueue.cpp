// The per-thread message queues: creation and clean-up with the thread, incoming sends,
// and the retrieval order every loop shares (sent, posted in FIFO order, quit, timers).

#include "win32/detail/ThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "win32/Thread.h"
#include "win32/detail/WindowTable.h"

namespace win32::detail {

namespace {

// Finds queues by thread id. The weak pointers keep the registry from prolonging a queue's life
// beyond its thread and its other holders.
struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

// Never destroyed: detached threads may still end after static destructors ran.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// Owns the thread's queue; at the thread's end its windows vanish and waiting senders are
// released with 0, as when a receiving thread ends on the real system.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;

    ~QueueHolder() {
        if (!queue)
            return;
        ForgetThreadWindows(queue->threadId);
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            // The pending sends are moved out under this lock and completed after it is released.
            // CompleteSend locks the sender's mutex, and holding both could deadlock two threads
            // that are ending while they wait on each other.
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->closed = true;
            pending.swap(queue->sent);
            queue->sentWaiting.store(0, std::memory_order_relaxed);
            queue->posted.clear();
            queue->timers.clear();
        }
        // The drained batch is used by the owner thread without the mutex, so it is cleared
        // outside the lock.
        queue->drained.clear();
        queue->drainedNext = 0;
        for (auto& sent : pending)
            CompleteSend(*sent, 0);
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.queues.erase(queue->threadId);
    }
};

// Creates and registers the queue on the thread's first use. The thread_local holder's destructor
// then does the clean-up when the thread ends.
QueueHolder& Holder() {
    thread_local QueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.queues[holder.queue->threadId] = holder.queue;
    }
    return holder;
}

// Completes a sent message even when its handler throws.
struct CompletionGuard {
    // The result stays 0 unless the window procedure returned normally, so a sender is answered
    // with 0 when the target is dead or the handler throws.
    SentMessage& sent;
    LRESULT result = 0;
    ~CompletionGuard() { CompleteSend(sent, result); }
};

}  // namespace

// Uses steady_clock because NextMessage turns these milliseconds back into a time point of the
// same clock.
int64_t RealNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// As with the other Locked functions, the caller must already hold the queue's mutex.
int64_t ThreadQueue::NowLocked() const {
    return manualClock ? manualNow : RealNow();
}

// The counter is raised even when nobody waits; a sleeping loop compares it with the value it saw,
// which filters out spurious wake-ups.
void ThreadQueue::NotifyLocked() {
    ++changes;
    if (waiting)
        wake.notify_one();
}

void ThreadQueue::PushSentLocked(std::shared_ptr<SentMessage> message) {
    sent.push_back(std::move(message));
    // Mirrors the queue length in an atomic so that NextMessage can look for sends without taking
    // the mutex.
    sentWaiting.store(sent.size(), std::memory_order_release);
    NotifyLocked();
}

ThreadQueue& CurrentQueue() {
    return *Holder().queue;
}

std::shared_ptr<ThreadQueue> CurrentQueueShared() {
    return Holder().queue;
}

// Gives null both for an unknown thread and for one whose queue has already been freed.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.queues.find(threadId);
    return found == registry.queues.end() ? nullptr : found->second.lock();
}

// Without a sender nobody waits and the result is dropped. Otherwise result and done are written
// under the sender's mutex, and the change counter is raised so that a sender asleep in
// NextMessage looks again.
void CompleteSend(SentMessage& sent, LRESULT result) {
    if (!sent.sender)
        return;
    std::lock_guard<std::mutex> lock(sent.sender->mutex);
    sent.result = result;
    sent.done = true;
    ++sent.sender->changes;
    sent.sender->wake.notify_one();
}

int RunIncomingSends(ThreadQueue& queue) {
    int handled = 0;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            // One send is taken per lock, and the mutex is free while the window procedure runs.
            // The procedure may itself set timers or enter another message loop, which need the
            // same mutex.
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty())
                break;
            sent = std::move(queue.sent.front());
            queue.sent.pop_front();
            queue.sentWaiting.store(queue.sent.size(), std::memory_order_relaxed);
        }
        CompletionGuard guard{*sent};
        // A send to a destroyed window skips the procedure but is still completed and counted.
        if (sent->target->alive.load(std::memory_order_acquire))
            guard.result = CallProcedure(*sent->target, sent->message, sent->wParam, sent->lParam);
        ++handled;
    }
    return handled;
}

namespace {

// The oldest posted message the filter accepts, from the owner's batch; messages to
// windows destroyed since they were posted are dropped on the way.
bool TakePosted(ThreadQueue& queue, MSG* out, const MessageFilter& filter, bool remove) {
    // drainedNext marks the first message not yet taken, so taking from the front moves an index
    // instead of shifting the batch. With A, B, C and a filter that accepts just B, i reaches 1, B
    // is erased, and A, C remain with drainedNext still 0.
    auto& drained = queue.drained;
    size_t i = queue.drainedNext;
    while (i < drained.size()) {
        // A message without a window belongs to the thread and is not dropped here.
        const bool dropped = drained[i].hwnd && !ResolveCached(drained[i].hwnd);
        if (!dropped && !filter.Accepts(drained[i])) {
            ++i;
            continue;
        }
        if (!dropped)
            *out = drained[i];
        if (dropped || remove) {
            if (i == queue.drainedNext)
                i = ++queue.drainedNext;
            else
                drained.erase(drained.begin() + static_cast<std::ptrdiff_t>(i));
            // Once the batch is used up it is reset, so that NextMessage can swap in the next one
            // instead of appending.
            if (queue.drainedNext == drained.size()) {
                drained.clear();
                queue.drainedNext = 0;
                i = 0;
            }
        }
        if (!dropped)
            return true;
    }
    return false;
}

// With the queue's mutex held: the quit request, then the earliest due timer.
Taken TakeQuitOrTimerLocked(ThreadQueue& queue, MSG* out, const MessageFilter& filter, bool remove,
                            bool takeQuit) {
    // Quit is a flag rather than a queue entry, so it can wait until the posted messages are gone.
    // The filter is not asked, and without remove the flag stays set for the next call.
    if (takeQuit && queue.quitPosted) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(queue.quitCode);
        out->time = GetTickCount();
        if (remove)
            queue.quitPosted = false;
        return Taken::Quit;
    }
    if (queue.timers.empty())
        return Taken::Nothing;
    // One reading serves both the due test and the restart: a timer of period 100 due at 1000 but
    // taken at 1350 is next due at 1450, not 1100.
    const int64_t now = queue.NowLocked();
    Timer* next = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due > now || (timer.target && !timer.target->alive.load(std::memory_order_acquire)))
            continue;
        // No WM_TIMER message is stored anywhere, so the filter is shown a probe with the window
        // and message it would have.
        MSG probe{};
        probe.hwnd = timer.window;
        probe.message = WM_TIMER;
        // The strict comparison lets the timer earlier in the list win when two are due at the
        // same moment.
        if (filter.Accepts(probe) && (!next || timer.due < next->due))
            next = &timer;
    }
    if (!next)
        return Taken::Nothing;
    *out = MSG{};
    out->hwnd = next->window;
    out->message = WM_TIMER;
    out->wParam = next->id;
    out->lParam = reinterpret_cast<LPARAM>(next->proc);
    out->time = GetTickCount();
    // Like the real timers, a late timer fires once and then runs on from now.
    if (remove)
        next->due = now + next->period;
    return Taken::Message;
}

int64_t NextTimerDueLocked(const ThreadQueue& queue) {
    int64_t due = kForever;
    for (const Timer& timer : queue.timers)
        due = std::min(due, timer.due);
    return due;
}

}  // namespace

Taken NextMessage(ThreadQueue& queue, MSG* out, const MessageFilter& filter, bool remove, bool takeQuit,
                  int64_t deadline, const std::function<bool()>* stop) {
    for (;;) {
        // A quick look without the mutex; a send that slips in afterwards is caught by the locked
        // test below.
        if (queue.sentWaiting.load(std::memory_order_acquire) > 0)
            RunIncomingSends(queue);
        // Asked after the sends, because their handlers may have just fulfilled the condition, and
        // before a posted message is taken, so that none is lost to a loop that is ending.
        if (stop && (*stop)())
            return Taken::Nothing;
        if (TakePosted(queue, out, filter, remove))
            return Taken::Message;
        std::unique_lock<std::mutex> lock(queue.mutex);
        // Leaving the scope releases the mutex, which RunIncomingSends has to take again.
        if (!queue.sent.empty())
            continue;
        if (!queue.posted.empty()) {
            // Take over the whole batch; it is newer than anything left in `drained`. The
            // messages get their time stamp here, one clock reading per batch.
            const DWORD now = GetTickCount();
            for (MSG& msg : queue.posted)
                msg.time = now;
            if (queue.drained.empty())
                queue.drained.swap(queue.posted);
            else
                queue.drained.insert(queue.drained.end(), queue.posted.begin(), queue.posted.end());
            queue.posted.clear();
            // The next pass applies the filter in TakePosted. If it accepts nothing, posted is now
            // empty and the pass goes on to quit and timers.
            continue;
        }
        Taken taken = TakeQuitOrTimerLocked(queue, out, filter, remove, takeQuit);
        if (taken != Taken::Nothing)
            return taken;
        const int64_t now = RealNow();
        // A deadline already reached makes the call a poll that does not sleep. Deadlines follow
        // the real clock even while timers run on the manual one.
        if (deadline <= now)
            return Taken::Nothing;
        int64_t wakeAt = deadline;
        // Manual due times cannot be compared with the real clock; AdvanceManualClock wakes the
        // loop instead.
        if (!queue.manualClock)
            wakeAt = std::min(wakeAt, NextTimerDueLocked(queue));
        // Read under the mutex that waiting releases, so a change made between this line and the
        // sleep is not missed.
        const uint64_t seen = queue.changes;
        auto changed = [&] { return queue.changes != seen; };
        queue.waiting = true;
        if (wakeAt == kForever) {
            queue.wake.wait(lock, changed);
        } else {
            std::chrono::steady_clock::time_point until{std::chrono::milliseconds(wakeAt)};
            queue.wake.wait_until(lock, until, changed);
        }
        queue.waiting = false;
    }
}

void SetManualClock(ThreadQueue& queue, bool manual) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Switching on twice must not reset the manual time that has already been advanced.
    if (queue.manualClock == manual)
        return;
    const int64_t real = RealNow();
    // Going manual starts at the real time, so due times stay valid. Going back shifts them: due
    // 5000 at manual 4800 and real 9000 becomes 9200, still 200 away.
    if (manual) {
        queue.manualNow = real;
    } else {
        // Timers keep the time they had left on the manual clock.
        for (Timer& timer : queue.timers)
            timer.due += real - queue.manualNow;
    }
    queue.manualClock = manual;
    queue.NotifyLocked();
}

void AdvanceManualClock(ThreadQueue& queue, int64_t milliseconds) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.manualNow += milliseconds;
    queue.NotifyLocked();
}

int64_t ClockNow(ThreadQueue& queue) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.NowLocked();
}

void RemoveWindowTimers(Window& window) {
    // Takes the window's own queue, not the caller's, so the timers are found whichever thread
    // calls.
    ThreadQueue& queue = *window.queue;
    std::lock_guard<std::mutex> lock(queue.mutex);
    auto& timers = queue.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& timer) { return timer.window == window.handle; }),
                 timers.end());
}

}  // namespace win32::detail
