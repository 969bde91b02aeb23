/*
 * Routes a window's messages through overridable slots and ties the window to its paint manager.
 * HandleMessage offers each message to its slot, to HandleCustomMessage, to the default keys, to
 * the paint manager and last to CWindowWnd, stopping at the first that takes it. OnCreate builds
 * the control tree and registers the object with m_pm; OnFinalMessage undoes the registrations.
 * Clicks come back from the controls through Notify to OnClick, which answers the caption buttons
 * by closing or by sending system commands.
 */
#include "duilib/WindowImplBase.h"

#include <spdlog/spdlog.h>

#include "duilib/Control.h"
#include "duilib/DialogBuilder.h"
#include "duilib/detail/Utf8.h"
#include "win32/Window.h"

namespace DuiLib {

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

UINT WindowImplBase::GetClassStyle() const {
    // Without this style Windows sends two plain presses instead of a double-click message.
    return CS_DBLCLKS;
}

// Runs from WindowProc once m_hWnd is null, so nothing here may rely on the handle. An override
// has to call this version, or the registrations made in OnCreate and the timers stay in m_pm.
void WindowImplBase::OnFinalMessage(HWND hWnd) {
    CWindowWnd::OnFinalMessage(hWnd);
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
    m_pm.RemoveAllTimers();
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Clearing the flag passes the message on; here that lets WM_CLOSE reach the default
    // processing, which destroys the window. An override that sets it TRUE keeps the window open.
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;
    // The builder is given m_pm, so the paint manager is bound to the window before any control is
    // made.
    m_pm.Init(m_hWnd);
    m_pm.AddPreMessageFilter(this);
    std::wstring skin = GetSkinFolder() + GetSkinFile();
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin.c_str(), nullptr, this, &m_pm);
    if (root == nullptr) {
        spdlog::error("duilib: window {} cannot load its skin {}: {}", detail::ToUtf8(GetWindowClassName()),
                      detail::ToUtf8(skin), detail::ToUtf8(builder.GetLastErrorMessage()));
        m_pm.RemovePreMessageFilter(this);
        // A result of -1 for WM_CREATE makes Windows abandon the window, so Create returns null.
        // It gets there only because bHandled is TRUE.
        return -1;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    // Comes last, so that an override finds the tree attached and its notifications already
    // arriving.
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE, 0xF060.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        SendMessage(WM_CLOSE);
        return 0;
    }
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Starts as TRUE, so a slot override that never touches bHandled has taken the message. The
    // base slots clear it to pass the message on.
    BOOL handled = TRUE;
    switch (uMsg) {
        case WM_CREATE:
            result = OnCreate(uMsg, wParam, lParam, handled);
            break;
        case WM_CLOSE:
            result = OnClose(uMsg, wParam, lParam, handled);
            break;
        case WM_DESTROY:
            result = OnDestroy(uMsg, wParam, lParam, handled);
            break;
        case WM_SIZE:
            result = OnSize(uMsg, wParam, lParam, handled);
            break;
        case WM_MOUSEWHEEL:
            result = OnMouseWheel(uMsg, wParam, lParam, handled);
            break;
        case WM_KEYDOWN:
            result = OnKeyDown(uMsg, wParam, lParam, handled);
            break;
        case WM_CHAR:
            result = OnChar(uMsg, wParam, lParam, handled);
            break;
        case WM_SYSCOMMAND:
            result = OnSysCommand(uMsg, wParam, lParam, handled);
            break;
        case WM_KILLFOCUS:
            result = OnKillFocus(uMsg, wParam, lParam, handled);
            break;
        case WM_SETFOCUS:
            result = OnSetFocus(uMsg, wParam, lParam, handled);
            break;
        case WM_LBUTTONDOWN:
            result = OnLButtonDown(uMsg, wParam, lParam, handled);
            break;
        case WM_LBUTTONUP:
            result = OnLButtonUp(uMsg, wParam, lParam, handled);
            break;
        case WM_MOUSEMOVE:
            result = OnMouseMove(uMsg, wParam, lParam, handled);
            break;
        default:
            handled = FALSE;
            break;
    }
    if (handled) {
        return result;
    }
    // Here the flag goes in as FALSE, the reverse of the slots: an override has to set it TRUE to
    // take the message.
    result = HandleCustomMessage(uMsg, wParam, lParam, handled);
    if (handled) {
        return result;
    }
    // The library's own keys come after the window's handlers, so that a window can take
    // Escape or Return itself (or swallow every key) before the default close.
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) &&
        ResponseDefaultKeyEvent(wParam)) {
        return 0;
    }
    // Return gets here too, since ResponseDefaultKeyEvent refuses it; a used Escape does not.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
    if (wParam == VK_ESCAPE) {
        // Close only posts WM_CLOSE, so the window still exists while this key message is
        // finished.
        Close(0);
        return true;
    }
    return false;
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    // A notification without a sender gets the empty name, which matches no button.
    std::wstring name = msg.pSender != nullptr ? msg.pSender->GetName() : L"";
    if (name == L"closebtn") {
        Close(0);
    } else if (name == L"minbtn") {
        // Sent as a system command, so an OnSysCommand override sees the button just as it sees
        // the system menu.
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // A true result ends the routing, so OnClick does not see a click that the pump has taken.
    if (NotifyPump(msg)) {
        return;
    }
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        OnClick(msg);
    }
}

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool&) {
    return 0;
}

CControlUI* WindowImplBase::CreateControl(LPCTSTR) {
    // Null tells the builder that this window has no control for the tag.
    return nullptr;
}

LPCTSTR WindowImplBase::QueryControlText(LPCTSTR, LPCTSTR) {
    return nullptr;
}

}  // namespace DuiLib
