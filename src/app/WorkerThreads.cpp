#include "app/WorkerThreads.h"

#include "core/BackgroundThreads.h"
#include "core/Log.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/NetworkDetectioTool.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

bool WaitForWorkerThreads(std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    // A background thread may still start a request, and a request's reply a background
    // thread: the counts are asked until they are idle together or the time is up. The
    // network tool's probes outlive its window the same way.
    while (true) {
        bool idle = WaitForBackgroundThreads(Left(deadline)) && net::WaitForIdleRequests(Left(deadline)) &&
                    CNetworkDetectioTool::WaitForIdleThreads(Left(deadline)) &&
                    WaitForBackgroundThreads(std::chrono::milliseconds(0));
        if (idle)
            return true;
        if (Left(deadline).count() == 0) {
            LOGW << "shut-down: worker threads still running after " << bound.count()
                 << " ms; they end with the process";
            return false;
        }
    }
}

bool WorkerThreadsRunning() {
    return !WaitForBackgroundThreads(std::chrono::milliseconds(0)) ||
           !net::WaitForIdleRequests(std::chrono::milliseconds(0)) ||
           !CNetworkDetectioTool::WaitForIdleThreads(std::chrono::milliseconds(0));
}
