// The main window's dispatcher: the few Win32 messages and own numbers it keeps, and the
// blocks of one hundred that it hands, marked handled, to the handler of each block.

#include <memory>

#include "core/AutoJoinLink.h"
#include "core/CloseCodes.h"
#include "core/CopyDataLink.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Redact.h"
#include "core/WindowMessages.h"
#include "duilib/Control.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// The blocks of one hundred and the handler each is handed to.
struct Block {
    // A block covers `first` up to and including `first` + 99.
    UINT first;
    void (CFrameWnd::*handler)(UINT, WPARAM, LPARAM, BOOL&);
};

// The first matching row wins, so the ranges must not overlap. A new block of one hundred needs
// only a row here.
constexpr Block kBlocks[] = {
    {WM_WEB_BLOCK_FIRST, &CFrameWnd::HandleCEFMessage},
    {WM_IM_BLOCK_FIRST, &CFrameWnd::HandleIMMessage},
    {WM_CONTACT_BLOCK_FIRST, &CFrameWnd::HandleContactMessage},
    {WM_UI_BLOCK_FIRST, &CFrameWnd::HandleUIMessage},
};

}  // namespace

// `handled` decides whether the base window still processes the message. It starts as FALSE, so
// sizing, showing and activation keep their normal treatment after the work done here, while cases
// that set TRUE end it.
LRESULT CFrameWnd::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    handled = FALSE;
    for (const Block& block : kBlocks) {
        if (message >= block.first && message < block.first + 100) {
            // Set before the call, since the handler gets the flag by reference and can still take
            // it back.
            handled = TRUE;
            (this->*block.handler)(message, wParam, lParam, handled);
            return 0;
        }
    }
    // This range names its last message, which belongs to it, unlike the blocks above with their
    // fixed length of one hundred.
    if (message >= WM_SUBTITLE_FRAME_BLOCK_FIRST && message <= WM_SUBTITLE_FRAME_BLOCK_LAST) {
        handled = TRUE;
        HandleSubtitleFrameMessage(message, wParam, lParam);
        return 0;
    }
    if (message == WM_SUBTITLE_LINE) {
        handled = TRUE;
        HandleSubtitleLineMessage(message, wParam, lParam);
        return 0;
    }

    switch (message) {
        case WM_LOGOUT_REQUEST:
            Logout(CLOSE_CODE_RELOGIN);
            break;
        case WM_SIZE:
            // A minimised window keeps the flag, so it comes back from the tray as it was.
            if (wParam == SIZE_MAXIMIZED)
                m_bMaximized = true;
            else if (wParam == SIZE_RESTORED)
                m_bMaximized = false;
            break;
        case WM_SHOWWINDOW:
            if (wParam != 0)
                showChildWindows();
            InvalidateRect(m_hWnd, nullptr, TRUE);
            break;
        case WM_ACTIVATEAPP:
            if (wParam != 0)
                showChildWindows();
            break;
        // The sender waits inside SendMessage and its data is valid only during this call, so the
        // link is copied into a string first. The answer is TRUE even when the data held no launch
        // link.
        case WM_COPYDATA:
            if (std::wstring link; TakeCopiedLaunchLink(lParam, link))
                OnLaunchLinkReceived(link);
            handled = TRUE;
            return TRUE;
        case WM_TIMER:
            OnTimer(message, wParam, lParam, handled);
            break;
        case WM_SHOW_FORM:
            LOGI << "MainForm SHOW_WINDOW";
            ShowFromTray();
            break;
        // ShowAlert runs its toast modally, so the log-out starts only after the toast has closed
        // and the user could read the reason.
        case WM_SDK_IDENTITY_EXPIRED:
            ShowAlert(GetLangString("SDKIdentityExpired", L"SDK认证过期"), 2000);
            Logout(CLOSE_CODE_RELOGIN);
            break;
        case WM_DPICHANGED:
            OnDpiChanged(wParam, lParam);
            handled = TRUE;
            break;
        case WM_TRAY_NOTIFY:
            OnTrayNotify(lParam);
            handled = TRUE;
            break;
        // A zero wParam names no menu entry and stays unhandled.
        case WM_TRAY_MENU_CLICK:
            if (wParam != 0) {
                OnTrayMenuClick(wParam);
                handled = TRUE;
            }
            break;
        case WM_START_MEETING:
            // The sender's start record in lParam is not the main window's.
            if (wParam != 0)
                StartMeeting(static_cast<int64_t>(wParam));
            else
                StartMeeting();
            handled = TRUE;
            break;
        case WM_JOIN_MEETING:
            JoinMeeting();
            handled = TRUE;
            break;
        case WM_H323_CALLOUT:
            CallOutNextRoomSystem();
            break;
        // The smart pointer takes the step over at once, so it is freed when it is empty and also
        // when running it throws.
        case WM_FRAME_APPLY_REPLY: {
            std::unique_ptr<ReplyStep> step(reinterpret_cast<ReplyStep*>(lParam));
            if (step && *step)
                (*step)(*this);
            handled = TRUE;
            break;
        }
        default:
            break;
    }
    return 0;
}

// Hands a step to the window's thread, and can be called from any thread. False means that the
// message was not queued: the step is freed here and will not run.
bool CFrameWnd::PostToFrame(HWND frame, ReplyStep step) {
    auto payload = std::make_unique<ReplyStep>(std::move(step));
    if (frame == nullptr ||
        !PostMessageW(frame, WM_FRAME_APPLY_REPLY, 0, reinterpret_cast<LPARAM>(payload.get())))
        return false;
    // Ownership passes with the successful post. The window may already have run and freed the
    // step by now, which does no harm, as release() does not touch the object.
    payload.release();
    return true;
}

// The link goes into the session before the message that acts on it. That message is posted, not
// sent, so the program that delivered the link is not kept waiting for the join.
void CFrameWnd::OnLaunchLinkReceived(const std::wstring& link) {
    LOGI << "link join meeting param " << hlog::RedactLaunchLink(link);
    ApplyLaunchLinkToSession(link);
    PostMessage(WM_UI_JOIN_BY_LINK);
}

// The new DPI and its assets are set before the window is resized, so the layout that follows the
// resize already uses the new scale. Windows passes the DPI in the low word, 144 for 150 percent,
// and a suggested rectangle in lParam.
void CFrameWnd::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
    m_pm.SetDPI(LOWORD(wParam));
    m_pm.ResetDPIAssets();
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
        SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (DuiLib::CControlUI* root = m_pm.GetRoot())
        root->NeedUpdate();
}

// Restores the state noted at the last WM_SIZE, then brings the window forward, which needs it to
// be visible first.
void CFrameWnd::ShowFromTray() {
    ::ShowWindow(m_hWnd, m_bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(m_hWnd);
}
