/*
 * Binds a C++ object to a native window and wraps the calls made on it. Create passes the object's
 * address with the creation call; WindowProc stores it in the window's user data at WM_NCCREATE,
 * sends later messages to HandleMessage, and cuts the tie at WM_NCDESTROY before calling
 * OnFinalMessage. m_hWnd is therefore valid between those two messages and null outside them,
 * which is what most of the wrappers test first. ShowModal reports to an optional observer and
 * then runs a modal loop that Close ends by posting WM_CLOSE.
 */
#include "duilib/WindowWnd.h"

#include <spdlog/spdlog.h>

#include "duilib/PaintManager.h"
#include "duilib/detail/Utf8.h"
#include "duilib/detail/WindowEvents.h"
#include "win32/Error.h"
#include "win32/Message.h"
#include "win32/ModalLoop.h"
#include "win32/Screen.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"

namespace DuiLib {

namespace detail {

namespace {
// One observer for the whole process: setting another replaces it, and null turns the reports off.
ModalRunObserver g_modalRunObserver = nullptr;
}  // namespace

void SetModalRunObserver(ModalRunObserver observer) {
    g_modalRunObserver = observer;
}

void NotifyModalRun(HWND window) {
    if (g_modalRunObserver != nullptr) {
        g_modalRunObserver(window);
    }
}

}  // namespace detail

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() = default;

UINT CWindowWnd::GetClassStyle() const {
    return 0;
}

void CWindowWnd::OnFinalMessage(HWND hWnd) {
    (void)hWnd;
}

bool CWindowWnd::RegisterWindowClass() {
    WNDCLASSEXW wc;
    wc.style = GetClassStyle();
    // The same procedure serves every window type, since it finds the object through the window.
    // That is why types may share a class name; the class style is then the one registered first.
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = GetWindowClassName();
    if (RegisterClassExW(&wc) != 0) {
        return true;
    }
    // Another window type of the same class name registered it first.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu) {
    // Turns edges into a size: left 10, top 20, right 210, bottom 120 gives 200 by 100 at (10,
    // 20).
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                        int cx, int cy, HMENU hMenu) {
    if (!RegisterWindowClass()) {
        spdlog::error("duilib: cannot register the window class {}", detail::ToUtf8(GetWindowClassName()));
        return nullptr;
    }
    // The last argument comes back as lpCreateParams in WM_NCCREATE. WindowProc sets m_hWnd there,
    // so handlers that run during creation, such as one for WM_CREATE, can already use it.
    HWND hwnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent,
                                hMenu, CPaintManagerUI::GetInstance(), this);
    if (hwnd == nullptr) {
        // WindowProc may have stored the handle before the creation failed.
        m_hWnd = nullptr;
    }
    return m_hWnd;
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle, DWORD dwExStyle) {
    return Create(hwndParent, pstrWindowName, dwStyle, dwExStyle, 0, 0, 0, 0, nullptr);
}

LRESULT CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        if (self != nullptr) {
            // Windows can send messages before WM_NCCREATE; they find no object and go to the
            // default processing at the end.
            self->m_hWnd = hWnd;
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && self != nullptr) {
            // WM_NCDESTROY is the window's last message and does not reach HandleMessage. The tie
            // is cut before OnFinalMessage, and the object is not touched after it, so an override
            // may delete the object.
            LRESULT result = DefWindowProcW(hWnd, uMsg, wParam, lParam);
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return result;
        }
    }
    if (self != nullptr) {
        return self->HandleMessage(uMsg, wParam, lParam);
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

// bTakeFocus matters only when showing: without it the window appears but the active window stays
// active.
void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (m_hWnd == nullptr) {
        return;
    }
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    if (m_hWnd == nullptr) {
        // There is no window to run, so the caller gets 4294967295, the largest UINT.
        return static_cast<UINT>(-1);
    }
    // Copied because m_hWnd turns null when the window is destroyed inside the loop.
    HWND window = m_hWnd;
    detail::NotifyModalRun(window);
    INT_PTR code =
        win32::RunModalLoop(window, [](MSG& msg) { return CPaintManagerUI::TranslateMessage(&msg); });
    return static_cast<UINT>(code);
}

void CWindowWnd::Close(UINT nRet) {
    if (m_hWnd == nullptr || !IsWindow(m_hWnd)) {
        return;
    }
    // Posted, not sent, so a handler may close its own window and still finish. The code travels
    // in wParam, and a WM_CLOSE handler can still refuse.
    PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
    if (m_hWnd == nullptr) {
        return;
    }
    RECT dialog;
    GetWindowRect(m_hWnd, &dialog);
    int width = dialog.right - dialog.left;
    int height = dialog.bottom - dialog.top;
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor;
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    RECT center = area;
    // A minimised owner still picks the monitor, but its rectangle says nothing useful about the
    // screen, so the work area remains the centre.
    if (owner != nullptr && !IsIconic(owner)) {
        GetWindowRect(owner, &center);
    }
    int left = (center.left + center.right) / 2 - width / 2;
    int top = (center.top + center.bottom) / 2 - height / 2;
    // With a work area from 0 to 1920, an owner from 1700 to 1900 and a width of 400, the centred
    // left is 1600; its right edge of 2000 would stick out, so left becomes 1520.
    if (left < area.left) {
        left = area.left;
    } else if (left + width > area.right) {
        left = area.right - width;
    }
    if (top < area.top) {
        top = area.top;
    } else if (top + height > area.bottom) {
        top = area.bottom - height;
    }
    // SWP_NOSIZE makes the call ignore the two -1 sizes.
    SetWindowPos(m_hWnd, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
    if (m_hWnd == nullptr) {
        return;
    }
    // No icon resources exist in this build: the handle stands for the resource id.
    auto icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(nRes));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (m_hWnd == nullptr) {
        return;
    }
    RECT rc;
    if (!GetClientRect(m_hWnd, &rc)) {
        return;
    }
    // A client rectangle starts at (0, 0), so right and bottom are the width and height. From 300
    // by 200, a call with -1 and 500 gives 300 by 500.
    if (cx != -1) {
        rc.right = cx;
    }
    if (cy != -1) {
        rc.bottom = cy;
    }
    // Headless windows have no frame: the window is its client area.
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// Returns only after the window has processed the message, so a WM_CLOSE sent this way may have
// destroyed the window by then. PostMessage just queues it, and its result tells whether that
// worked.
LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

}  // namespace DuiLib
