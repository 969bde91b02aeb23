/*
 * Turns posted download messages into a progress display that ends by offering installation.
 * HandleCustomMessage only stores the percent and the finished flag; ProgressStep reads both at
 * the next timer tick and does the drawing, so several messages between two ticks cost one update.
 * The tick that sees the flag swaps the progress layout for the install button and stops the
 * timer.
 */
#include "ui/dialogs/UpdateLoadingWnd.h"

#include <algorithm>
#include <string>

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "duilib/Progress.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Timer.h"

namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressElapse = 100;
constexpr wchar_t kBlinkImage[] = L"file='image\\progress_bk.png'";
constexpr wchar_t kForeImage[] = L"file='image\\progress_fore.png'";

int ClampPercent(int64_t percent) {
    return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

}  // namespace

int DownloadPercent(uint64_t received, uint64_t total) {
    if (total == 0)
        return 0;
    // Catches a count beyond the announced size too. Below it the division rounds down, so 999 of
    // 1000 gives 99 and 100 appears only when everything has arrived.
    if (received >= total)
        return 100;
    // Below the total, received * 100 fits in 128 bits whatever the sizes.
    const unsigned __int128 percent = static_cast<unsigned __int128>(received) * 100 / total;
    return ClampPercent(static_cast<int64_t>(percent));
}

CUpdateLoadingWnd::CUpdateLoadingWnd() = default;

CUpdateLoadingWnd::~CUpdateLoadingWnd() = default;

LPCTSTR CUpdateLoadingWnd::GetWindowClassName() const {
    return L"UpdateLoadingWnd";
}

std::wstring CUpdateLoadingWnd::GetSkinFile() {
    return L"UpdateloadingWnd.xml";
}

void CUpdateLoadingWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    ::SetTimer(m_hWnd, kProgressTimer, kProgressElapse, nullptr);
    SetControlText(L"lbl_tip", GetLangString("DownloadProgress", L"下载进度"), m_pm);
    SetControlText(L"setupbtn", GetLangString("StartSetup", L"开始安装"), m_pm);
    if (auto* bar = FindControlAs<DuiLib::CProgressUI>(m_pm, L"updateProgress", L"Progress")) {
        bar->SetStretchForeImage(false);
        bar->SetValue(0);
    }
    CenterWindow();
}

LRESULT CUpdateLoadingWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        case WM_TIMER:
            ProgressStep();
            break;
        case WM_UPDATE_PROGRESS:
            // Read as a signed number and then clamped: 250 becomes 100, and a value past the
            // signed range turns negative and becomes 0.
            m_nPercent = ClampPercent(static_cast<int64_t>(wParam));
            break;
        case WM_CLOSE_DONE:
            // Only marks the end; the install button appears at the next tick, about 100 ms later
            // at most.
            m_bFinished = true;
            break;
        default:
            break;
    }
    return 0;
}

void CUpdateLoadingWnd::ProgressStep() {
    auto* bar = FindControlAs<DuiLib::CProgressUI>(m_pm, L"updateProgress", L"Progress");
    if (bar == nullptr)
        return;
    // The image is chosen before the flag flips, so successive ticks alternate between the two.
    bar->SetForeImage(m_bBlink ? kBlinkImage : kForeImage);
    m_bBlink = !m_bBlink;
    bar->SetValue(m_nPercent);
    SetControlText(L"lbl_Percent", std::to_wstring(m_nPercent) + L"%", m_pm);
    if (m_bFinished) {
        SetControlText(L"lbl_tip", GetLangString("DownloadOver", L"下载完成"), m_pm);
        SetControlVisible(L"progress_layout", false, m_pm);
        SetControlVisible(L"setupbtn", true, m_pm);
        ::KillTimer(m_hWnd, kProgressTimer);
    }
    bar->Invalidate();
}

void CUpdateLoadingWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"btn_close") {
            // Before the end the window is only hidden: it still exists, so its timer and the
            // download messages keep updating it.
            if (m_bFinished)
                Close(kClosedAfterDownload);
            else
                ShowWindow(false);
        } else if (name == L"setupbtn") {
            Close(CLOSE_CODE_ACCEPT);
        }
    }
    WindowImplBase::Notify(msg);
}
