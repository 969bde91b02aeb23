/*
 * Runs reference-counted tasks in order on a dedicated thread whose queue is a Windows-style
 * message queue. Start returns once that queue can take messages; Post then sends a task as a raw
 * pointer in a thread message, and Run's loop hands it to RunTask. The message owns one reference,
 * which RunTask releases. The mutex covers the accepting flag and the posting together, so Stop's
 * quit request lands behind every accepted task.
 */
#include "cef/detail/TaskThread.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <future>

#include "cef/detail/Log.h"
#include "win32/Message.h"
#include "win32/Thread.h"

namespace cef::detail {
namespace {

// A task in lParam of a thread message, holding one reference.
constexpr UINT kTaskMessage = WM_APP + 0x3CEF;

class ClosureTask : public CefTask {
public:
    explicit ClosureTask(std::function<void()> closure) : closure_(std::move(closure)) {}
    void Execute() override {
        if (closure_)
            closure_();
    }

private:
    std::function<void()> closure_;
    IMPLEMENT_REFCOUNTING(ClosureTask);
};

// An exception is logged and swallowed here, since one leaving the thread's function would
// terminate the process. The reference is dropped after success and failure alike.
void RunTask(CefTask* task, const std::string& thread) {
    try {
        task->Execute();
    } catch (const std::exception& error) {
        Log(LOGSEVERITY_ERROR, "a task on the " + thread + " thread failed: " + error.what());
    } catch (...) {
        Log(LOGSEVERITY_ERROR, "a task on the " + thread + " thread failed");
    }
    task->Release();
}

}  // namespace

TaskThread::TaskThread(std::string name) : name_(std::move(name)) {}

TaskThread::~TaskThread() {
    Stop();
}

void TaskThread::Start() {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    std::promise<void> finished;
    finished_ = finished.get_future();
    // `started` can be captured by reference because Start blocks on its future; `finished` is
    // moved in because it is set long after Start has returned.
    thread_ = std::thread([this, &started, finished = std::move(finished)]() mutable {
        // Linux allows 15 characters plus the terminator and rejects longer names.
        pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
        started.set_value(GetCurrentThreadId());
        Run();
        finished.set_value();
    });
    DWORD threadId = id.get();
    std::lock_guard<std::mutex> lock(mutex_);
    threadId_ = threadId;
    accepting_ = true;
}

bool TaskThread::Post(CefRefPtr<CefTask> task) {
    if (!task)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accepting_)
        return false;
    CefTask* raw = task.get();
    raw->AddRef();
    if (!PostThreadMessageW(threadId_, kTaskMessage, 0, reinterpret_cast<LPARAM>(raw))) {
        // No message carries the reference now, so it is taken back here.
        raw->Release();
        return false;
    }
    return true;
}

void TaskThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Covers a thread never started and a repeated Stop after the join.
        if (!thread_.joinable())
            return;
        if (accepting_) {
            accepting_ = false;
            // The quit request comes after every message already posted.
            CefRefPtr<CefTask> quit = CefCreateClosureTask([] { PostQuitMessage(0); });
            quit->AddRef();
            if (!PostThreadMessageW(threadId_, kTaskMessage, 0, reinterpret_cast<LPARAM>(quit.get())))
                quit->Release();
        }
    }
    // A thread cannot join itself; once detached, its loop still runs the queued tasks up to the
    // quit request. IsCurrent takes the mutex, so the lock above must have ended.
    if (IsCurrent()) {
        thread_.detach();
        return;
    }
    MSG msg;
    // A plain join could deadlock if a remaining task sends a message to this thread and waits for
    // the reply.
    while (finished_.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles messages sent to this thread
    thread_.join();
}

bool TaskThread::IsCurrent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threadId_ != 0 && threadId_ == GetCurrentThreadId();
}

void TaskThread::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.hwnd == nullptr && msg.message == kTaskMessage) {
            RunTask(reinterpret_cast<CefTask*>(msg.lParam), name_);
            continue;
        }
        DispatchMessageW(&msg);
    }
    // Tasks can no longer arrive (Stop refused them before the quit request); none is left.
}

}  // namespace cef::detail

CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure) {
    return new cef::detail::ClosureTask(std::move(closure));
}
