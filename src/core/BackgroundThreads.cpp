/*
 * Counts each detached thread in one shared counter from just before its start until its body has
 * ended, so that the shut-down can wait on that counter alone.
 */
#include "core/BackgroundThreads.h"

#include <exception>
#include <thread>

#include "core/Log.h"
#include "core/ThreadCount.h"

namespace {

ThreadCount& Running() {
    static auto* running = new ThreadCount;  // outlives the detached threads at exit
    return *running;
}

}  // namespace

bool StartBackgroundThread(const char* what, std::function<void()> body) {
    // Counted before the thread exists; counting inside it would let a wait that begins in between
    // see none.
    Running().Enter();
    try {
        std::thread([what, body = std::move(body)] {
            try {
                body();
            } catch (const std::exception& error) {
                LOGE << what << " ended by an error: " << error.what();
            } catch (...) {
                LOGE << what << " ended by an unknown error";
            }
            Running().Leave();
        }).detach();
        return true;
    } catch (const std::exception& error) {
        LOGE << what << " could not start: " << error.what();
    }
    // Reached only when starting failed, to take back the Enter above.
    Running().Leave();
    return false;
}

bool WaitForBackgroundThreads(std::chrono::milliseconds timeout) {
    return Running().WaitForNone(timeout);
}
