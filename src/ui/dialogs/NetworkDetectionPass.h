#pragma once
// One pass of the network tool: what its worker threads share. Every thread of the pass
// holds the pass, never the tool: it writes its own target's samples, waits out its pauses
// here, and posts its result to the tool's window, which reads the samples only after that
// post arrived. A cancelled pass (the window went, or a new pass replaced it) posts nothing
// more and wakes its sleepers; a post to a window that is gone fails and frees its payload.
// Thread-safe.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/Types.h"

class NetworkDetectionPass {
public:
    static constexpr int kTargets = 5;

    NetworkDetectionPass(HWND window, int serial) : window_(window), serial_(serial) {}

    int Serial() const { return serial_; }
    // The samples of target 1 to 5; written by that target's thread only.
    std::vector<int64_t>& Samples(int target) { return samples_.at(static_cast<size_t>(target - 1)); }

    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // Sleeps for `pause` unless the pass is cancelled first; false when it was.
    bool Pause(std::chrono::milliseconds pause);

    // Posts to the window unless cancelled; false when nothing was posted.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    // The same with a heap payload in wParam, freed here when the post does not happen.
    template <typename T>
    bool PostOwned(UINT message, std::unique_ptr<T> payload) const {
        if (!Post(message, reinterpret_cast<WPARAM>(payload.get()), serial_))
            return false;
        payload.release();
        return true;
    }

private:
    const HWND window_;
    const int serial_;
    std::array<std::vector<int64_t>, kTargets> samples_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

// The worker threads of every pass, counted so that shut-down and tests can wait for them.
namespace network_detection {
void ThreadStarted();
void ThreadEnded();
bool WaitForIdleThreads(std::chrono::milliseconds timeout);
}  // namespace network_detection

// What the pass's threads post besides WM_NETDETECT_RESULT (wParam the target, lParam the
// pass's serial). These two carry a heap payload in wParam and the serial in lParam.
namespace network_detection {

constexpr UINT WM_NETDETECT_BASIC_INFO = WM_APP + 0x0488;  // wParam: BasicInfo
constexpr UINT WM_NETDETECT_OUTSIDE_IP = WM_APP + 0x0489;  // wParam: std::wstring

struct BasicInfo {
    bool hasNetworkName = false;  // false: the name stays as it is
    std::wstring networkName;
    std::wstring intranetIp;
};

}  // namespace network_detection
