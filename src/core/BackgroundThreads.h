#pragma once
// Detached threads for work that may outlive the window that started it: the log uploads, the
// data-point upload, building the TLS context. Each is counted while it runs, so that the
// shut-down can wait for them, bounded, before the stores close. A body's exceptions are
// caught and logged. Thread-safe; the count is never destroyed, so a thread may still end
// while the process exits.

#include <chrono>
#include <functional>

// Runs `body` on a new detached thread; `what` names the work in the log. False, with
// nothing run, when no thread could be started.
bool StartBackgroundThread(const char* what, std::function<void()> body);

// True once no background thread runs; false when `timeout` passed first.
bool WaitForBackgroundThreads(std::chrono::milliseconds timeout);
