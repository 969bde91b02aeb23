/*
 * Shows an invitation with a looping sound and turns the user's reaction into a close code.
 * InitWindow starts the timer and the sound, fills the labels from the invitation and places the
 * window; after that a button click, the timer or a matching cancel message calls Close. The sound
 * plays independently of the window, so both OnClose and WM_DESTROY stop it.
 */
#include "ui/dialogs/RingWnd.h"

#include <memory>

#include "core/Language.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/Label.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Activation.h"
#include "win32/Module.h"
#include "win32/Screen.h"
#include "win32/Timer.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"
#include "winmm/MmSystem.h"

namespace {

constexpr UINT_PTR kRingTimer = 1;
// In milliseconds, so 30 seconds of ringing.
constexpr UINT kRingElapse = 30000;
constexpr WORD kRingSoundResource = 104;  // the program's WAVE resource
constexpr size_t kStartTimeLength = 16;   // "yyyy-mm-dd hh:mm"

// SND_LOOP needs SND_ASYNC, which also makes the call return at once; the sound then repeats until
// StopRingSound. With SND_NODEFAULT a missing resource gives silence instead of the system's
// default sound.
void StartRingSound() {
    PlaySoundW(MAKEINTRESOURCEW(kRingSoundResource), GetModuleHandleW(nullptr),
               SND_RESOURCE | SND_ASYNC | SND_NODEFAULT | SND_LOOP);
}

// A null sound name stops whatever PlaySoundW is playing for this process, not just the ring; a
// second call finds nothing left to stop.
void StopRingSound() {
    PlaySoundW(nullptr, nullptr, SND_FILENAME);
}

}  // namespace

CRingWnd::CRingWnd(const MeetingInviteInfo* invite) : m_pInvite(invite) {}

CRingWnd::~CRingWnd() = default;

LPCTSTR CRingWnd::GetWindowClassName() const {
    return L"HLV_RingWnd";
}

std::wstring CRingWnd::GetSkinFile() {
    return L"RingWnd.xml";
}

void CRingWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    ::SetTimer(m_hWnd, kRingTimer, kRingElapse, nullptr);
    // Created with the common extended style, the window gains the tool-window bit and with
    // it loses its task-bar button.
    LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    // The exclusive or flips the bit rather than setting it, so this relies on the window being
    // created without WS_EX_TOOLWINDOW; run twice, it would undo itself.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle ^ WS_EX_TOOLWINDOW);
    StartRingSound();

    m_pLblName = FindControlAs<DuiLib::CLabelUI>(m_pm, L"lbl_name", L"Label");
    m_pLblTopic = FindControlAs<DuiLib::CLabelUI>(m_pm, L"lbl_topic", L"Label");
    m_pLblTime = FindControlAs<DuiLib::CLabelUI>(m_pm, L"lbl_time", L"Label");
    m_pBtnRefuse = FindControlAs<DuiLib::CButtonUI>(m_pm, L"btn_refuse", L"Button");
    m_pBtnAnswer = FindControlAs<DuiLib::CButtonUI>(m_pm, L"btn_answer", L"Button");
    if (m_pInvite != nullptr) {
        if (m_pLblName != nullptr)
            m_pLblName->SetText(m_pInvite->UserName.c_str());
        if (m_pLblTopic != nullptr)
            m_pLblTopic->SetText(m_pInvite->Topic.c_str());
        // Cuts off the seconds: a 19-character "yyyy-mm-dd hh:mm:ss" keeps its first 16. A shorter
        // or empty string is shown whole.
        if (m_pLblTime != nullptr)
            m_pLblTime->SetText(m_pInvite->StartTime.substr(0, kStartTimeLength).c_str());
    }
    if (m_pBtnRefuse != nullptr)
        m_pBtnRefuse->SetText(GetLangString("Reject", L"拒绝").c_str());
    if (m_pBtnAnswer != nullptr)
        m_pBtnAnswer->SetText(GetLangString("Accept", L"接受").c_str());

    PlaceInCorner();
}

// The corner is measured from the screen's origin: a task bar on the left or at the top
// moves the window by its own width or height, as the work area's size alone decides.
void CRingWnd::PlaceInCorner() {
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT window;
    GetWindowRect(m_hWnd, &window);
    // With a work area of 1920 by 1040 and a window of 360 by 200, x is 1560 and y is 840.
    const int x = (workArea.right - workArea.left) - (window.right - window.left);
    const int y = (workArea.bottom - workArea.top) - (window.bottom - window.top);
    SetForegroundWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

LRESULT CRingWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    StopRingSound();
    bHandled = FALSE;
    return 0;
}

LRESULT CRingWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    LOGI << "CRingWnd::OnCreate";
    return WindowImplBase::OnCreate(uMsg, wParam, lParam, bHandled);
}

LRESULT CRingWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        // Covers a window destroyed without a WM_CLOSE, where OnClose does not run.
        case WM_DESTROY:
            StopRingSound();
            break;
        case WM_TIMER:
            Close(CLOSE_CODE_DEFAULT);
            break;
        case WM_RING_CANCEL: {
            // Takes ownership first, so the string is freed for another meeting's cancellation
            // too; a null payload is ignored.
            std::unique_ptr<std::wstring> meetingId(reinterpret_cast<std::wstring*>(wParam));
            if (meetingId && m_pInvite != nullptr && *meetingId == m_pInvite->MeetingId)
                Close(CLOSE_CODE_DEFAULT);
            break;
        }
        default:
            break;
    }
    return 0;
}

void CRingWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"btn_refuse")
            Close(CLOSE_CODE_REFUSE_CALL);
        else if (name == L"btn_answer")
            Close(CLOSE_CODE_ANSWER_CALL);
    }
    WindowImplBase::Notify(msg);
}
