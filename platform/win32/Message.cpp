// Posting, sending and retrieving messages.

#include "win32/Message.h"

#include <algorithm>
#include <chrono>

#include "win32/Error.h"
#include "win32/RemoteWindows.h"
#include "win32/Thread.h"
#include "win32/detail/ScreenModel.h"
#include "win32/detail/ThreadQueue.h"
#include "win32/detail/WindowTable.h"

using namespace win32::detail;

namespace {

// Puts a posted message at the end of the queue. Both refusals are tested under the same lock as
// the push, so a queue closed under that lock gets no message after its closing.
BOOL Enqueue(ThreadQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
             const Window* target = nullptr) {
    MSG posted;
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.pt = CursorPosition();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.closed || (target && !target->acceptsPosts)) {
        // A null window marks a thread post, so the same refusal reports a bad thread there and a
        // bad window otherwise.
        SetLastError(window ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue.posted.push_back(posted);
    queue.NotifyLocked();
    return TRUE;
}

// A send to a window of another thread: queued on its thread; the caller waits, handling
// what is sent to it meanwhile unless SMTO_BLOCK. False on time-out or a closed receiver.
bool SendAcross(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                UINT timeout, LRESULT* result) {
    // The shared reference goes into the message as its sender, which keeps this queue alive for a
    // receiver that finishes after the sender has given up.
    std::shared_ptr<ThreadQueue> self = CurrentQueueShared();
    auto sent = std::make_shared<SentMessage>();
    sent->target = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    // The data is copied into the message itself, so the pointers passed on stay valid even when
    // the sender times out and returns while the receiver is still reading. With cbData 5 and a
    // 4-byte wchar_t the buffer has 9 bytes, but the receiver is still told 5.
    if (message == WM_COPYDATA && lParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->lpData && data->cbData) {
            // Zero padding after the copy: a receiver reading NUL-terminated text from a
            // byte count that does not include the terminator stops inside the buffer.
            const auto* bytes = static_cast<const unsigned char*>(data->lpData);
            sent->copyBytes.assign(bytes, bytes + data->cbData);
            sent->copyBytes.resize(data->cbData + sizeof(wchar_t), 0);
        }
        sent->copyData.dwData = data->dwData;
        sent->copyData.cbData = data->cbData;
        // Taken after the resize, which may move the buffer. An empty payload is passed on as a
        // null lpData.
        sent->copyData.lpData = sent->copyBytes.empty() ? nullptr : sent->copyBytes.data();
        sent->lParam = reinterpret_cast<LPARAM>(&sent->copyData);
    }
    ThreadQueue& receiver = *window->queue;
    {
        // This lock ends with the push. The sender must not hold the receiver's queue while it
        // waits, or the receiver could not take the message out.
        std::lock_guard<std::mutex> lock(receiver.mutex);
        if (receiver.closed) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        receiver.PushSentLocked(sent);
    }

    const bool block = (flags & SMTO_BLOCK) != 0;
    // Fixed once, before the loop, so that handling incoming sends does not extend the wait: a
    // timeout of 250 at RealNow() 1000 ends at 1250 however often the loop turns.
    const int64_t deadline = timeout == INFINITE ? kForever : RealNow() + timeout;
    for (;;) {
        // Runs before this thread's queue is locked, because the procedures called here may send
        // or post messages themselves.
        if (!block)
            RunIncomingSends(*self);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (sent->done) {
            *result = sent->result;
            return true;
        }
        // Something was sent here between the call above and the lock. Going round again releases
        // the lock and handles it before sleeping.
        if (!block && !self->sent.empty())
            continue;
        // Tested with the lock held before each sleep, so an answer that came in just before the
        // wait is not missed.
        auto ready = [&] { return sent->done || (!block && !self->sent.empty()); };
        self->waiting = true;
        bool woke = true;
        if (deadline == kForever)
            self->wake.wait(lock, ready);
        else
            woke = self->wake.wait_until(
                lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline)), ready);
        self->waiting = false;
        if (woke)
            continue;
        // The own queue is unlocked before the receiver's is locked. Two threads timing out on
        // sends to each other would otherwise take the two mutexes in opposite order and deadlock.
        lock.unlock();
        // Timed out: a message the receiver has not started is withdrawn.
        {
            std::lock_guard<std::mutex> receiverLock(receiver.mutex);
            auto& queued = receiver.sent;
            queued.erase(std::remove(queued.begin(), queued.end(), sent), queued.end());
            // Repeats the length of the sent list outside the mutex, so it has to be updated with
            // every change to the list.
            receiver.sentWaiting.store(queued.size(), std::memory_order_relaxed);
        }
        lock.lock();
        // The answer may have arrived between the time-out and the withdrawal, and then counts as
        // a success. If the procedure is still running, the send fails here and its later result
        // goes unread.
        if (sent->done) {
            *result = sent->result;
            return true;
        }
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
}

// Compares procedure addresses only, not timer ids or windows. The lock is released on return, so
// the caller can run the procedure while it sets or kills timers.
bool IsTimerProcOfThisThread(TIMERPROC proc) {
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return std::any_of(queue.timers.begin(), queue.timers.end(),
                       [&](const Timer& timer) { return timer.proc == proc; });
}

}  // namespace

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // No reference is taken: posting must not write to anything the receiver reads.
    Window* window = ResolveCached(handle);
    if (!window) {
        // A handle that is not a window of this process is offered to the remote windows, if there
        // are any. A null handle goes straight to the error.
        auto remote = win32::GetRemoteWindows();
        if (handle && remote && remote->Post(handle, message, wParam, lParam))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window is passed along so that Enqueue can check acceptsPosts under the lock: it may
    // have stopped taking posts since the lookup.
    return Enqueue(*window->queue, handle, message, wParam, lParam, window);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> queue = FindQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // Without a window the message is for the thread's own loop to read, since DispatchMessageW
    // ignores it. WM_QUIT posted this way ends GetMessageW.
    return Enqueue(*queue, nullptr, message, wParam, lParam);
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared reference keeps the window's record valid during the call, even if the procedure
    // destroys the window.
    std::shared_ptr<Window> window = Resolve(handle);
    if (!window) {
        auto remote = win32::GetRemoteWindows();
        DWORD_PTR result = 0;
        if (handle && remote && remote->Send(handle, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result))
            return static_cast<LRESULT>(result);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->threadId == GetCurrentThreadId())
        return CallProcedure(*window, message, wParam, lParam);
    LRESULT result = 0;
    // The outcome is not checked: after a failure result is still 0, the same as a procedure that
    // answered 0. SendMessageTimeoutW tells the two apart.
    SendAcross(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return result;
}

LRESULT SendMessageTimeoutW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result) {
    std::shared_ptr<Window> window = Resolve(handle);
    if (!window) {
        auto remote = win32::GetRemoteWindows();
        DWORD_PTR remoteResult = 0;
        if (handle && remote &&
            remote->Send(handle, message, wParam, lParam, flags, timeout, &remoteResult)) {
            if (result)
                *result = remoteResult;
            return TRUE;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT value = 0;
    // On the window's own thread the procedure runs directly, so flags and timeout have no effect
    // there. On failure *result is left untouched.
    if (window->threadId == GetCurrentThreadId())
        value = CallProcedure(*window, message, wParam, lParam);
    else if (!SendAcross(window, message, wParam, lParam, flags, timeout, &value))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(value);
    return TRUE;
}

BOOL SendNotifyMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The lookup only decides the return value; Notify gets the handle and does the delivery.
    // Remote windows are not tried here.
    if (!Resolve(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Notify(handle, message, wParam, lParam);
    return TRUE;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Nonzero like TRUE, so a loop that tests only for zero does not stop on it.
        return -1;
    }
    Taken taken = NextMessage(CurrentQueue(), msg, MessageFilter{window, filterMin, filterMax}, true, true,
                              kForever, nullptr);
    // A WM_QUIT that carries a window falls through and is returned as an ordinary message.
    if (taken == Taken::Quit || (msg->message == WM_QUIT && !msg->hwnd))
        return FALSE;
    return TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg)
        return FALSE;
    // The zero deadline makes this a single look at the queue. A quit request counts as found, so
    // TRUE does not mean that the loop should go on.
    Taken taken = NextMessage(CurrentQueue(), msg, MessageFilter{window, filterMin, filterMax},
                              (removeFlags & PM_REMOVE) != 0, true, 0, nullptr);
    return taken == Taken::Nothing ? FALSE : TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg)
        return 0;
    // A timer message without a procedure in lParam goes on to the window procedure below. One
    // whose timer has been removed meanwhile is dropped.
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only procedures of this thread's own timers are called, never a pointer from elsewhere.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (IsTimerProcOfThisThread(proc))
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    Window* window = ResolveCached(msg->hwnd);
    // The message may name a window that is gone or belongs to another thread, and a procedure
    // must run on its window's thread.
    if (!window || window->threadId != GetCurrentThreadId())
        return 0;
    return CallProcedure(*window, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // A flag, not a queued message: a second call before the request is taken only replaces the
    // exit code.
    queue.quitPosted = true;
    queue.quitCode = exitCode;
    queue.NotifyLocked();
}
