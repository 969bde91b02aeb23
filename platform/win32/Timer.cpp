/*
 * Sets and removes timers by editing the timer list of a thread's queue under that queue's mutex.
 * Nothing fires here: the thread's message loop finds due entries in the list and builds WM_TIMER
 * from them. Due times come from the queue's clock, which may be the manual one.
 */
#include "win32/Timer.h"

#include <algorithm>

#include "win32/Error.h"
#include "win32/Thread.h"
#include "win32/detail/ThreadQueue.h"
#include "win32/detail/WindowTable.h"

using namespace win32::detail;

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<Window> window;
    if (handle) {
        window = Resolve(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (window->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // An elapse of 0 becomes 10 ms, and 0xFFFFFFFF becomes 0x7FFFFFFF.
    const int64_t period = std::clamp<int64_t>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    const int64_t now = queue.NowLocked();
    // Id 0 without a window matches nothing, so such a call adds a new timer instead of replacing
    // one.
    auto existing = std::find_if(queue.timers.begin(), queue.timers.end(), [&](const Timer& timer) {
        return timer.window == handle && timer.id == id && (handle || id != 0);
    });
    if (existing != queue.timers.end()) {
        existing->proc = proc;
        existing->period = period;
        existing->due = now + period;
    } else {
        Timer timer;
        timer.target = std::move(window);
        timer.window = handle;
        if (handle) {
            timer.id = id;
        } else {
            // A thread timer whose id is not in use gets a fresh one, as on the real system.
            auto inUse = [&](UINT_PTR candidate) {
                return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& other) {
                    return !other.window && other.id == candidate;
                });
            };
            // The counter may reach an id that is still set, so it advances until a free one turns
            // up.
            do {
                timer.id = queue.nextThreadTimerId++;
            } while (inUse(timer.id));
        }
        timer.proc = proc;
        timer.period = period;
        timer.due = now + period;
        id = timer.id;
        queue.timers.push_back(std::move(timer));
    }
    queue.NotifyLocked();
    // Id 0 of a window is reported as 1 because 0 means failure, yet the timer remains stored
    // under 0, and KillTimer finds it by that id.
    return handle && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (handle) {
        std::shared_ptr<Window> window = Resolve(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The window's queue may belong to another thread; unlike SetTimer, this function does not
        // compare thread ids.
        queue = window->queue;
    } else {
        queue = CurrentQueueShared();
    }
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& timers = queue->timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == handle && timer.id == id; });
    if (found == timers.end())
        return FALSE;
    // Since WM_TIMER is built at retrieval, no message of a removed timer is left behind in the
    // queue.
    timers.erase(found);
    return TRUE;
}
