/*
 * Sets the window up, then lets a one-second timer or a click end it. InitWindow fills the
 * controls, shows the window topmost and starts the timer; each tick passes through
 * HandleCustomMessage to the countdown, which rewrites the button's caption. The last tick and
 * both buttons only post WM_CLOSE, so the Close call sits in one place, the message handler.
 */
#include "ui/dialogs/EndMeetingByHostWnd.h"

#include "core/LangNumber.h"
#include "core/Language.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/Label.h"
#include "ui/dialogs/ControlLookup.h"
#include "win32/Message.h"
#include "win32/Screen.h"
#include "win32/Timer.h"
#include "win32/WindowPlacement.h"

namespace {
constexpr UINT kTickMs = 1000;
// The button's text was formatted into a buffer of 128 characters.
constexpr size_t kMaxButtonText = 127;
}  // namespace

CEndMeetingByHostWnd::CEndMeetingByHostWnd() = default;

CEndMeetingByHostWnd::~CEndMeetingByHostWnd() = default;

LPCTSTR CEndMeetingByHostWnd::GetWindowClassName() const {
    return L"EndMeetingByHostWnd";
}

void CEndMeetingByHostWnd::OnFinalMessage(HWND) {}

std::wstring CEndMeetingByHostWnd::GetSkinFile() {
    return L"EndMeetingByHostWnd.xml";
}

void CEndMeetingByHostWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    m_pCloseBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"close_btn", L"Button");
    m_pYesBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"yes_btn", L"Button");
    m_pContentLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"content_label", L"Label");
    if (m_pContentLabel != nullptr)
        m_pContentLabel->SetAttribute(L"text",
                                      GetLangString("EndMeetingByHost", L"会议已被主持人结束").c_str());
    // Writes the starting 5 before the window appears; the first tick, a second later, turns it
    // into 4.
    ShowCountdown();

    RECT own{};
    GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // The measured size is passed back unchanged because this call sets size as well as position.
    // A 400 pixel wide window on a 1920 pixel screen gets x = 760.
    SetWindowPos(m_hWnd, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_SHOWWINDOW);
    ::SetTimer(m_hWnd, kCountdownTimer, kTickMs, nullptr);
}

void CEndMeetingByHostWnd::ShowCountdown() {
    // Without the button the count still runs and closes the window, only unseen.
    if (m_pYesBtn == nullptr)
        return;
    std::wstring text =
        ReplaceFirstNumber(GetLangString("IGotIt", L"我知道了（%d）"), m_nCountdown, kMaxButtonText);
    m_pYesBtn->SetAttribute(L"text", text.c_str());
}

void CEndMeetingByHostWnd::CountDown() {
    // Four ticks take the count from 5 to 1; the fifth finds 1 and closes, so 0 is never
    // displayed.
    if (m_nCountdown > 1) {
        --m_nCountdown;
        ShowCountdown();
        return;
    }
    ::KillTimer(m_hWnd, kCountdownTimer);
    // The timer is stopped first, so no further tick can post a second close while this one waits
    // in the queue.
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CEndMeetingByHostWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_TIMER && wParam == kCountdownTimer) {
        CountDown();
    } else if (uMsg == WM_CLOSE) {
        Close(0);
    }
    return 0;
}

void CEndMeetingByHostWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType != DuiLib::DUI_MSGTYPE_CLICK || msg.pSender == nullptr)
        return;
    const std::wstring name = msg.pSender->GetName();
    if (name == L"yes_btn" || name == L"close_btn")
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}
