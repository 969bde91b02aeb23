#pragma once
// SIGINT and SIGTERM end the program the way its own quit does: the window that runs at
// the time is closed with the quit code, and the start-up loop then shuts down in its usual
// order. While an instance exists the two signals are blocked in the thread that created it
// (and in every thread it starts afterwards) and are taken by a watcher thread of its own.
// The window is set and cleared on the main thread; the watcher only posts to it.

#include <atomic>
#include <mutex>
#include <thread>

#include <signal.h>

#include "win32/Types.h"

class ShutdownSignals {
public:
    ShutdownSignals();
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // The window that a signal closes; null while none runs.
    void SetCurrentWindow(HWND window);
    // A signal came: no further window should open.
    bool QuitRequested() const { return quitRequested_.load(); }

private:
    void Watch();
    void CloseCurrentWindow();

    sigset_t signals_;
    sigset_t previousMask_;
    int signalFd_ = -1;
    int wakeFd_ = -1;
    std::thread watcher_;
    std::mutex mutex_;
    HWND currentWindow_ = nullptr;
    std::atomic<bool> quitRequested_{false};
};
