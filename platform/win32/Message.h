#pragma once
// Messages between windows and threads. Each thread has one queue, made on first use.
//
// PostMessageW is thread-safe and never blocks: messages reach the target thread in the
// order each was posted (FIFO per target thread). It fails (FALSE, ERROR_INVALID_WINDOW_HANDLE)
// for a null, destroyed or unknown handle: the poster keeps ownership of any payload. A
// message to a window destroyed before it was retrieved is dropped.
// SendMessageW calls the procedure directly on the window's own thread (re-entrant). From
// another thread it queues the call and blocks until the owner handled it; while blocked,
// the sender still handles messages sent to it (so two threads sending to each other do not
// deadlock), but no posted messages or timers. Sent messages reach a thread in every wait:
// GetMessageW, PeekMessageW, modal runs, and a send of its own.
// Retrieval order: sent messages, then posted ones (FIFO), then the quit request of
// PostQuitMessage, then due timers.
// MSG.time of a posted message is the tick count when its thread took it from the queue.
// WM_QUIT posted to a window is an ordinary message for that window. GetMessageW returns
// FALSE only for the quit request (PostQuitMessage, or WM_QUIT posted to the thread).

#include "win32/Types.h"

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID for a thread without a queue.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// 0 for a null or destroyed window, or when the receiving thread ends before handling it.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Like SendMessageW, but a cross-thread send gives up after `timeout` ms: returns 0 with
// ERROR_TIMEOUT and withdraws the message when it has not started; 0 with
// ERROR_INVALID_WINDOW_HANDLE for a gone window; otherwise nonzero, with the result in
// *result (when not null). SMTO_BLOCK: the sender handles nothing while it waits.
// A cross-thread WM_COPYDATA hands the receiver a copy of the data, valid during its call.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result);
// Direct on the window's thread; from another thread, queued as a send nobody waits for.
BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for the next message (see the order above). Returns FALSE for the quit request.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Does not wait. PM_REMOVE takes the message; PM_NOREMOVE leaves it.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Calls the target's procedure (its own thread only), or a WM_TIMER's TIMERPROC.
LRESULT DispatchMessageW(const MSG* msg);
// No keyboard translation in the headless model: returns FALSE.
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
