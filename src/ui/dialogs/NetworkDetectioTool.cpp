/*
 * Drives the network check window from the main thread and leaves the slow work to detached
 * threads. A click on the start or retest button cancels the running pass, makes a new one with
 * the next serial, and starts one thread for the basic facts and one for each probe target.
 * Results return as window messages, and HandleCustomMessage drops those whose serial is not the
 * current pass's. Each latency result is averaged, painted into its row and ticked off; once all
 * five rows are ticked, a timer turns the window to the result page.
 */
#include "ui/dialogs/NetworkDetectioTool.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "ui/dialogs/ControlTexts.h"
#include "ui/dialogs/NetworkDetectionPass.h"
#include "ui/dialogs/NetworkProbeTargets.h"
#include "ui/dialogs/WindowShape.h"
#include "win32/Timer.h"

namespace {

using network_detection::BasicInfo;

constexpr UINT_PTR kResultPageTimer = 1;
constexpr UINT kResultPageDelay = 1500;  // after the fifth row is painted

constexpr ControlText kTexts[] = {
    {L"frame_title_label", "ND_title", L"网络检测工具"},
    {L"label_check_tips", "ND_check_tips",
     L"如果您在会议中感受到了卡顿、延迟等现象，可以使用本工具来检测您的 网络状态。"},
    {L"btn_start_check", "ND_start_check", L"开始检测"},
    {L"label_checking_tips", "ND_checking_tips", L"正在检测，整个过程大约需要xxs，请稍后…"},
    {L"label_network_basic_info", "ND_basic_info", L"基本信息"},
    {L"label_network_name", "ND_network_name", L"网络名称"},
    {L"label_intranet_ip_name", "ND_intranet_ip_name", L"内网IP"},
    {L"label_outside_ip_name", "ND_outside_ip_name", L"外网IP"},
    {L"label_interface_connectivity", "ND_interface_connectivity", L"接口连通性"},
};

// The default probe time-out is 3000 ms, so answered requests can also land here: five answers of
// 1200 ms average 1200 and are shown as a time-out.
constexpr int64_t kTimedOut = 999;  // an average from here on reads as a time-out
constexpr int64_t kGood = 100;      // up to here it is green

}  // namespace

CNetworkDetectioTool::CNetworkDetectioTool() = default;

// The pass's threads may still run; they hold the pass, not the tool, and post nothing more.
CNetworkDetectioTool::~CNetworkDetectioTool() {
    CancelPass();
}

LPCTSTR CNetworkDetectioTool::GetWindowClassName() const {
    return L"CNetworkDetectioTool";
}

std::wstring CNetworkDetectioTool::GetSkinFile() {
    return L"NetworkDetectionTool.xml";
}

void CNetworkDetectioTool::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlTexts(kTexts, m_pm);
    for (const NetworkProbeTarget& target : kNetworkProbeTargets)
        SetControlText(target.nameLabel, GetLangString(target.nameKey, target.nameDefault), m_pm);
    SetControlText(L"btn_retest_check", GetLangString("ND_retest_check", L"重新检测"), m_pm);
    SetControlAttribute(L"label_network_value", L"text", L"-", m_pm);
    SetControlText(L"label_outside_ip_value", L"-", m_pm);
    SetControlAttribute(L"tabLayout", L"selectedid", L"0", m_pm);
    CenterWindow();
}

void CNetworkDetectioTool::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"btn_start_check" || name == L"btn_retest_check") {
            SetControlAttribute(L"tabLayout", L"selectedid", L"1", m_pm);
            StartDetection();
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CNetworkDetectioTool::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        case WM_NETDETECT_RESULT:
            // The serial check also protects the samples: a late result from a replaced pass would
            // otherwise make ShowLatencyResult read a vector that the new pass's thread may still
            // be filling.
            if (m_pass && lParam == m_pass->Serial())
                ShowLatencyResult(static_cast<int>(wParam));
            break;
        case network_detection::WM_NETDETECT_BASIC_INFO: {
            // Takes ownership before the serial is compared, so a payload from an outdated pass is
            // freed as well. The sender released it once the post succeeded, which leaves this
            // handler as its only owner.
            std::unique_ptr<BasicInfo> info(reinterpret_cast<BasicInfo*>(wParam));
            if (info && m_pass && lParam == m_pass->Serial()) {
                if (info->hasNetworkName)
                    SetControlAttribute(L"label_network_value", L"text", info->networkName, m_pm);
                SetControlText(L"label_intranet_ip_value", info->intranetIp, m_pm);
            }
            break;
        }
        case network_detection::WM_NETDETECT_OUTSIDE_IP: {
            std::unique_ptr<std::wstring> address(reinterpret_cast<std::wstring*>(wParam));
            if (address && m_pass && lParam == m_pass->Serial())
                SetControlText(L"label_outside_ip_value", *address, m_pm);
            break;
        }
        case WM_TIMER:
            // A window timer repeats until it is killed, so it is stopped at its first tick;
            // otherwise the result page would be selected again every 1.5 seconds.
            if (wParam == kResultPageTimer) {
                ::KillTimer(m_hWnd, kResultPageTimer);
                SetControlAttribute(L"tabLayout", L"selectedid", L"2", m_pm);
            }
            break;
        case WM_DESTROY:
            CancelPass();
            break;
        default:
            break;
    }
    return 0;
}

void CNetworkDetectioTool::CancelPass() {
    if (m_pass)
        m_pass->Cancel();
}

void CNetworkDetectioTool::StartDetection() {
    CancelPass();
    ::KillTimer(m_hWnd, kResultPageTimer);
    // A new object rather than a reset one: threads of the old pass may still be writing to its
    // samples, and their copies of the pointer keep it alive until they finish.
    m_pass = std::make_shared<NetworkDetectionPass>(m_hWnd, ++m_nPassSerial);
    try {
        // Counted here and not inside the thread, so that WaitForIdleThreads cannot see zero
        // between the thread's creation and its first instruction.
        network_detection::ThreadStarted();
        std::thread([pass = m_pass] {
            CollectBasicInfo(pass);
            network_detection::ThreadEnded();
        }).detach();
    } catch (const std::exception& error) {
        // The thread never ran, so the count taken for it is given back here; otherwise
        // WaitForIdleThreads would keep waiting for it.
        network_detection::ThreadEnded();
        LOGE << "CNetworkDetectioTool::StartDetection basic information thread not started: " << error.what();
    }
    GetNetworkLatency();
}

void CNetworkDetectioTool::GetNetworkLatency() {
    // Without this reset a retest would still hold five ticks from the previous run, and its first
    // painted row would already start the result page timer.
    m_done.fill(0);
    for (int target = 1; target <= NetworkDetectionPass::kTargets; ++target) {
        m_pass->Samples(target).clear();
        try {
            network_detection::ThreadStarted();
            std::thread([pass = m_pass, target] {
                ProbeTarget(pass, target);
                network_detection::ThreadEnded();
            }).detach();
        } catch (const std::exception& error) {
            network_detection::ThreadEnded();
            LOGE << "CNetworkDetectioTool::GetNetworkLatency probe thread not started: " << error.what();
            // The row still ends, as five failed measurements.
            m_pass->Samples(target).assign(5, -1);
            // Takes the same way as a probe thread's result, so the row is painted from the
            // message loop: five samples of -1 average to -1, which gives the time-out text in
            // red.
            m_pass->Post(WM_NETDETECT_RESULT, static_cast<WPARAM>(target), m_pass->Serial());
        }
    }
}

void CNetworkDetectioTool::ShowLatencyResult(int target) {
    if (target < 1 || target > NetworkDetectionPass::kTargets)
        return;
    const int64_t average = CalcAverageLatency(m_pass->Samples(target));
    const NetworkProbeTarget& row = kNetworkProbeTargets[target - 1];
    m_done[static_cast<size_t>(target - 1)] = 1;
    SetControlText(row.resultLabel, LatencyText(average), m_pm);
    SetControlAttribute(row.resultLabel, L"textcolor", LatencyColor(average), m_pm);
    if (std::all_of(m_done.begin(), m_done.end(), [](int done) { return done == 1; }))
        ::SetTimer(m_hWnd, kResultPageTimer, kResultPageDelay, nullptr);
}

// For example 30, -1, 50, -1, 40 has two failures, so the result is 120 / 5 = 24. One more failure
// makes it -1, whatever the remaining samples are.
int64_t CNetworkDetectioTool::CalcAverageLatency(const std::vector<int64_t>& samples) {
    const auto failures = std::count(samples.begin(), samples.end(), -1);
    if (failures >= 3)
        return -1;
    int64_t sum = 0;
    for (int64_t sample : samples)
        if (sample != -1)
            sum += sample;
    // A failed sample counts as 0 ms: the sum is always shared by the five measurements.
    return sum / 5;
}

std::wstring CNetworkDetectioTool::LatencyText(int64_t average) {
    if (average < 0 || average >= kTimedOut)
        return GetLangString("ND_timeout", L"超时");
    return std::to_wstring(average) + L" ms";
}

// Uses the same time-out limits as LatencyText, so the red colour and the time-out text go
// together: 100 is green, 101 and 998 are orange, 999 and -1 are red.
std::wstring CNetworkDetectioTool::LatencyColor(int64_t average) {
    if (average < 0 || average >= kTimedOut)
        return L"0xFFE82D2D";
    return average <= kGood ? L"0xFF8EC220" : L"0xFFF4941A";
}

bool CNetworkDetectioTool::WaitForIdleThreads(std::chrono::milliseconds timeout) {
    return network_detection::WaitForIdleThreads(timeout);
}
