#pragma once
// Work for the runtime's threads. CefPostTask queues a task on the user-interface thread or
// the renderer thread; tasks of one thread run one after the other in the order they were
// posted. Safe on every thread. Posting fails (false, the task is dropped unrun) while the
// runtime is not initialised or is shutting down.

#include <functional>

#include "cef/RefCounting.h"
#include "cef/Types.h"

class CefTask : public virtual CefBaseRefCounted {
public:
    virtual void Execute() = 0;
};

bool CefPostTask(cef_thread_id_t threadId, CefRefPtr<CefTask> task);

// True on the named thread of the runtime.
bool CefCurrentlyOn(cef_thread_id_t threadId);

// A task that runs `closure`.
CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure);
