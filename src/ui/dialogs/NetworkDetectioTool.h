#pragma once
// CNetworkDetectioTool: checks the network for a user who suffers lag in meetings. It shows
// the connection's basic facts (the network's name, the intranet and the outside address)
// and measures the latency to five of the service's endpoints, five times each in parallel,
// painting each row green, orange or red, then turns to its result page.
//
// The window, its controls and its timers are the main thread's. The probes and the
// basic-information collection run on detached threads that share only the pass
// (NetworkDetectionPass.h) and post their results to the window's handle; closing the
// window or destroying the tool cancels the pass, and late posts are dropped. Nothing here
// waits for those threads.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "duilib/WindowImplBase.h"

class NetworkDetectionPass;

// One connected network adapter: its id as StringFromGUID2 writes it, and its kind.
struct NetworkConnectionEntry {
    std::wstring adapterId;
    int type = 0;  // 1 wired, 2 wireless, 0 other
};

class CNetworkDetectioTool : public DuiLib::WindowImplBase {
public:
    CNetworkDetectioTool();

    LPCTSTR GetWindowClassName() const override;
    ~CNetworkDetectioTool() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // WM_NETDETECT_RESULT (wParam the target 1 to 5) paints a row; the pass's own messages
    // bring the basic facts and the turn to the result page. Nothing is marked handled.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // A new pass: the basic facts and the five probes.
    void StartDetection();

    // The latency of one request (sending it and receiving the response header) in
    // milliseconds; -1 when it failed, timed out or answered 502 or 504. Any thread.
    static int64_t SendingtestRequest(const std::wstring& baseUrl, const std::wstring& path);
    // -1 with three or more failed samples, else the sum of the others divided by five.
    static int64_t CalcAverageLatency(const std::vector<int64_t>& samples);
    // The row's text and "textcolor" for an average.
    static std::wstring LatencyText(int64_t average);
    static std::wstring LatencyColor(int64_t average);

    // The connected adapters that reach the Internet, wired first, then the other known
    // kinds, then the rest. The calling thread must have initialised COM.
    static std::vector<NetworkConnectionEntry> GetNetworkConnections();
    // The SSID of the connected Wi-Fi network, raw bytes; "" when there is none.
    static std::string GetWifiSsid();
    // The first IPv4 address of the adapter, "-" when there is no such adapter.
    static std::wstring GetIntranetIp(const std::wstring& adapterId);

    // The measurement's time-out: 3 seconds unless changed (tests shorten it).
    static void SetProbeTimeout(std::chrono::milliseconds timeout);
    // Waits until no thread of any pass is running (shut-down, tests); false on time-out.
    static bool WaitForIdleThreads(std::chrono::milliseconds timeout);

private:
    void GetNetworkLatency();
    void ShowLatencyResult(int target);
    void ShowBasicInfo(LPARAM payload);
    void ShowOutsideIp(LPARAM payload);
    void CancelPass();
    static void CollectBasicInfo(const std::shared_ptr<NetworkDetectionPass>& pass);
    static void RequestOutsideIP(const std::shared_ptr<NetworkDetectionPass>& pass);
    static void ProbeTarget(const std::shared_ptr<NetworkDetectionPass>& pass, int target);

    std::array<int, 5> m_done{};
    std::shared_ptr<NetworkDetectionPass> m_pass;
    int m_nPassSerial = 0;
};
