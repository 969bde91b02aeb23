#pragma once
// Internal to the win32 stand-in: the message queue of one thread. Every thread that
// creates a window or calls a message function gets one on first use; it lives as long as
// the thread. Posted messages, sends from other threads, the quit flag and the thread's
// timers are all guarded by the queue's mutex; only the owning thread waits on `wake`.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "win32/Types.h"

namespace win32::detail {

struct Window;
class ThreadQueue;

// A message sent from another thread, waiting to be handled by the target's thread.
struct SentMessage {
    std::shared_ptr<Window> target;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The waiting sender; null for a notification nobody waits for.
    std::shared_ptr<ThreadQueue> sender;
    // Guarded by sender->mutex.
    bool done = false;
    LRESULT result = 0;
    // A cross-thread WM_COPYDATA carries a private copy of its data, as the system marshals
    // it, so a sender that timed out never leaves the receiver with a dangling pointer.
    COPYDATASTRUCT copyData;
    std::vector<unsigned char> copyBytes;
};

struct Timer {
    std::shared_ptr<Window> target;  // null for a thread timer
    HWND window = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    int64_t period = 0;
    int64_t due = 0;
};

// Which messages a GetMessageW/PeekMessageW call accepts: one window (null: any) and a
// range of message numbers (0, 0: all).
struct MessageFilter {
    HWND window = nullptr;
    UINT first = 0;
    UINT last = 0;
    bool Accepts(const MSG& msg) const {
        if (window && msg.hwnd != window)
            return false;
        return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
    }
};

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD thread) : threadId(thread) {}

    const DWORD threadId;

    // Messages the owning thread already took over from `posted` in one batch, older than
    // everything in `posted`; the next one is at drainedNext. Owner thread only, no lock:
    // posters and the receiver meet on the mutex once per batch, not once per message.
    // Kept on cache lines of their own, away from what posters write.
    alignas(64) std::vector<MSG> drained;
    size_t drainedNext = 0;
    // How many messages wait in `sent`; changed under the mutex, read without it.
    alignas(64) std::atomic<size_t> sentWaiting{0};

    alignas(64) std::mutex mutex;
    std::condition_variable wake;

    // Everything below is guarded by mutex.
    std::vector<MSG> posted;  // swapped with the empty `drained`, so both keep their capacity
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    bool closed = false;   // the thread has ended: nothing more is accepted
    bool waiting = false;  // the owning thread sleeps on `wake`
    uint64_t changes = 0;  // bumped by everything that can end a wait
    bool manualClock = false;
    int64_t manualNow = 0;
    UINT_PTR nextThreadTimerId = 1;

    // The time the thread's timers run on: the monotonic clock, or the manual one.
    int64_t NowLocked() const;
    // Records a change and wakes the owning thread when it waits.
    void NotifyLocked();
    void PushSentLocked(std::shared_ptr<SentMessage> message);
};

int64_t RealNow();

// The calling thread's queue, created on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();
// The queue of a live thread that has one, or null.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);

// Handles the messages other threads sent to the calling thread's windows. Returns how many ran.
int RunIncomingSends(ThreadQueue& queue);

// Hands a sent message back to its sender with the handler's result.
void CompleteSend(SentMessage& sent, LRESULT result);

enum class Taken { Message, Quit, Nothing };

// The message loop's core: handles incoming sends, then takes the next posted message,
// the quit request (when takeQuit), or a due timer, in that order. Waits until `deadline`
// (RealNow() milliseconds; kForever or 0 for no wait). Returns Nothing when the deadline
// passed or `stop` (checked after each round of sends) holds.
Taken NextMessage(ThreadQueue& queue, MSG* out, const MessageFilter& filter, bool remove, bool takeQuit,
                  int64_t deadline, const std::function<bool()>* stop);

// Switches the thread's timers to a manual clock (starting at the current time) or back.
void SetManualClock(ThreadQueue& queue, bool manual);
void AdvanceManualClock(ThreadQueue& queue, int64_t milliseconds);
int64_t ClockNow(ThreadQueue& queue);

// Drops every timer of a window (it is being destroyed).
void RemoveWindowTimers(Window& window);

}  // namespace win32::detail
