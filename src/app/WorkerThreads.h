#pragma once
// The threads that may outlive the windows: the HTTP request workers, the background
// threads (log uploads, data-point upload, TLS set-up) and the network tool's probes. The shut-down waits for them, bounded,
// before the stores close. Threads that did not end in time keep running while the process
// ends, so the process then leaves without running the static destructors, which would pull
// the libraries' state from under them (see main.cpp). Main thread.

#include <chrono>

// How long the shut-down waits for them.
inline constexpr std::chrono::milliseconds kWorkerThreadsShutdownWait{2000};

// True once none runs; false, with a log line, when `bound` passed first.
bool WaitForWorkerThreads(std::chrono::milliseconds bound);

// True while any of them still runs.
bool WorkerThreadsRunning();
