#pragma once
// The Windows thread pool's work objects: each submission runs the work's callback once on
// a pool thread; callbacks of one work object may run at the same time. Every function is
// thread-safe. The pool's threads start with the first work object and end (joined) when the
// last one is closed and idle, so that no thread runs the library's code after it unloads.

#include "winbase/Types.h"

struct TP_WORK;
struct TP_CALLBACK_INSTANCE;
struct TP_CALLBACK_ENVIRON;
using PTP_WORK = TP_WORK*;
using PTP_CALLBACK_INSTANCE = TP_CALLBACK_INSTANCE*;
using PTP_CALLBACK_ENVIRON = TP_CALLBACK_ENVIRON*;
using PTP_WORK_CALLBACK = void (*)(PTP_CALLBACK_INSTANCE instance, PVOID context, PTP_WORK work);

// A new work object; the environment must be null (the default pool).
PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, PVOID context, PTP_CALLBACK_ENVIRON environment);

// Queues one run of the callback.
void SubmitThreadpoolWork(PTP_WORK work);

// Waits until no callback of `work` runs. With `cancelPending`, runs that have not started
// are dropped first. Never call it from the work's own callback.
void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL cancelPending);

// Releases the work object: at once when it is idle, else after its queued and running
// callbacks have finished.
void CloseThreadpoolWork(PTP_WORK work);
