/*
 * Shows one text in a window that a timer closes. InitWindow sets the text, starts the timer and
 * raises the window; the timer's message then passes through HandleCustomMessage to OnTimeout,
 * which closes it.
 */
#include "ui/dialogs/AlertWnd.h"

#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Timer.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace {
constexpr UINT_PTR kTimeoutTimer = 1;
}  // namespace

AlertWnd::AlertWnd(std::wstring text, int elapse) : m_strText(std::move(text)), m_nElapse(elapse) {}

AlertWnd::~AlertWnd() = default;

LPCTSTR AlertWnd::GetWindowClassName() const {
    return L"AlertWnd";
}

std::wstring AlertWnd::GetSkinFile() {
    return L"AlertWnd.xml";
}

void AlertWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    CenterWindow();
    // Created with the common extended style, the toast gains the tool-window bit and with
    // it loses its task-bar button.
    LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    // The exclusive or flips the bit, so it adds the style only as long as the window is created
    // without it.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle ^ WS_EX_TOOLWINDOW);
    if (DuiLib::CControlUI* message = m_pm.FindControl(L"lbl_msg")) {
        message->SetText(m_strText.c_str());
    }
    ::SetTimer(m_hWnd, kTimeoutTimer, static_cast<UINT>(m_nElapse), nullptr);
    // The zeros are ignored under these flags, which keeps the centred position, and the focus
    // stays where it was.
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT AlertWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_TIMER) {
        // OnTimeout sets its flag to TRUE; a separate variable keeps that from reaching bHandled.
        BOOL timeoutHandled = FALSE;
        OnTimeout(uMsg, wParam, lParam, timeoutHandled);
    }
    return 0;
}

LRESULT AlertWnd::OnTimeout(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;
    Close(CLOSE_CODE_DEFAULT);
    return 0;
}
