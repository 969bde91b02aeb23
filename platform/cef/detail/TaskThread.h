#pragma once
// One thread of the runtime: a thread with a window-message queue that runs posted tasks in
// order and dispatches the messages of the windows it owns (the browsers' windows live on
// the user-interface thread). Post is thread-safe; Start and Stop belong to the thread that
// starts the runtime.

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "cef/Task.h"
#include "win32/Types.h"

namespace cef::detail {

class TaskThread {
public:
    explicit TaskThread(std::string name);
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Starts the thread and returns once it takes tasks.
    void Start();
    // False (the task dropped) before Start or once Stop began.
    bool Post(CefRefPtr<CefTask> task);
    bool Post(std::function<void()> work) { return Post(CefCreateClosureTask(std::move(work))); }
    // Runs what was posted before, refuses what comes after, and ends the thread. While it
    // waits, the calling thread still handles messages sent to it, so a task that sends to
    // one of its windows cannot deadlock the stop.
    void Stop();

    bool IsCurrent() const;
    const std::string& Name() const { return name_; }

private:
    void Run();

    const std::string name_;
    std::thread thread_;
    std::future<void> finished_;
    mutable std::mutex mutex_;
    DWORD threadId_ = 0;
    bool accepting_ = false;
};

}  // namespace cef::detail
