// The window half of CPaintManagerUI: client size, DPI, control timers, and the
// translation of window messages into control events.

#include <algorithm>

#include "duilib/Container.h"
#include "duilib/Control.h"
#include "duilib/PaintManager.h"
#include "win32/Message.h"
#include "win32/Screen.h"
#include "win32/Timer.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace DuiLib {

namespace {

// Control timers use ids far from those windows give their own timers.
constexpr UINT_PTR kFirstControlTimerId = 0x5D000000;

// Each half is a signed 16-bit number. The cast to short keeps positions left of or above the
// origin negative: a low word of 0xFFFB becomes -5, not 65531.
POINT PointFromLParam(LPARAM lParam) {
    POINT pt;
    pt.x = static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
    pt.y = static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam)));
    return pt;
}

// The range holds WM_KEYDOWN, WM_KEYUP and WM_CHAR, whose numbers follow each other; the
// system-key messages lie above it.
bool IsKeyMessage(UINT message) {
    return message >= WM_KEYDOWN && message <= WM_CHAR;
}

}  // namespace

HDC CPaintManagerUI::GetPaintDC() const {
    return hwnd_ != nullptr ? GetDC(hwnd_) : nullptr;
}

SIZE CPaintManagerUI::GetClientSize() const {
    SIZE size;
    RECT rc;
    if (hwnd_ != nullptr && GetClientRect(hwnd_, &rc)) {
        size.cx = rc.right - rc.left;
        size.cy = rc.bottom - rc.top;
        return size;
    }
    // Without a window, or when its size cannot be read, the initial size stands in, so a layout
    // can be computed before the window exists.
    return GetInitSize();
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    initSize_.cx = cx;
    initSize_.cy = cy;
    if (hwnd_ != nullptr) {
        SIZE size = GetInitSize();
        // The size applies to the whole window, frame included. SWP_NOMOVE makes the two zeros for
        // the position count for nothing.
        SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

void CPaintManagerUI::SetDPI(int dpi) {
    // Must be read before SetScale overwrites it, since it is the divisor of the resize below.
    // Going from 96 to 144 turns a window of 800 by 600 into 1200 by 900.
    int old = dpi_.GetDPI();
    dpi_.SetScale(dpi);
    if (hwnd_ != nullptr && old != dpi_.GetDPI()) {
        // The window keeps its place and grows or shrinks with the DPI.
        RECT rc;
        GetWindowRect(hwnd_, &rc);
        int width = MulDivRound(rc.right - rc.left, dpi_.GetDPI(), old);
        int height = MulDivRound(rc.bottom - rc.top, dpi_.GetDPI(), old);
        SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    ResetDPIAssets();
}

// Only marks the tree and the manager as changed. The new layout is computed by the next
// UpdateLayout, which WM_SIZE and WM_PAINT trigger.
void CPaintManagerUI::ResetDPIAssets() {
    if (root_ != nullptr) {
        root_->NeedUpdate();
    }
    NeedUpdate();
}

void CPaintManagerUI::UpdateLayout() {
    if (root_ == nullptr || !layoutNeeded_) {
        return;
    }
    // Cleared before SetPos, so a control that asks for another layout while being placed sets the
    // flag again and the next call honours it. Clearing it afterwards would lose that request.
    layoutNeeded_ = false;
    SIZE client = GetClientSize();
    RECT rc;
    rc.right = client.cx;
    rc.bottom = client.cy;
    root_->SetPos(rc, false);
}

// ---- Control timers -------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
    if (control == nullptr || hwnd_ == nullptr) {
        return false;
    }
    // A control that sets a timer id it already uses keeps its native timer; only the interval
    // restarts. This keeps one entry per control and id, which KillTimer relies on when it stops
    // at the first match.
    for (ControlTimer& timer : timers_) {
        if (timer.control == control && timer.localId == timerId) {
            return ::SetTimer(hwnd_, timer.nativeId, elapse, nullptr) != 0;
        }
    }
    // Controls choose their ids independently, so two may both use 1. Each gets the lowest free
    // native id from the base up: with base and base + 1 taken, the next is base + 2, and an id
    // freed by KillTimer is used again.
    UINT_PTR nativeId = kFirstControlTimerId;
    while (std::any_of(timers_.begin(), timers_.end(),
                       [&](const ControlTimer& timer) { return timer.nativeId == nativeId; })) {
        ++nativeId;
    }
    if (::SetTimer(hwnd_, nativeId, elapse, nullptr) == 0) {
        return false;
    }
    // Recorded only once the native timer runs, so a failed start leaves no entry behind.
    timers_.push_back(ControlTimer{control, timerId, nativeId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->control == control && it->localId == timerId) {
            if (hwnd_ != nullptr) {
                ::KillTimer(hwnd_, it->nativeId);
            }
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

// Drops every timer of one control. No entry may outlive its control, because HandleTimer calls
// the control through the stored pointer.
void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->control == control) {
            if (hwnd_ != nullptr) {
                ::KillTimer(hwnd_, it->nativeId);
            }
            // Erasing shifts the later entries down, so the loop goes on from the iterator erase
            // returns and does not advance it.
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (const ControlTimer& timer : timers_) {
        // The window may already be destroyed at this point, in which case only the list is left
        // to clear.
        if (hwnd_ != nullptr && IsWindow(hwnd_)) {
            ::KillTimer(hwnd_, timer.nativeId);
        }
    }
    timers_.clear();
}

// Maps the native id back to the control and the id it chose. An unknown id belongs to a timer of
// the window itself, so false lets the message go on.
bool CPaintManagerUI::HandleTimer(WPARAM wParam) {
    for (const ControlTimer& timer : timers_) {
        if (timer.nativeId == wParam) {
            TEventUI event;
            event.Type = UIEVENT_TIMER;
            event.pSender = timer.control;
            event.wParam = timer.localId;
            // The handler may set or kill timers, which changes timers_ and can invalidate `timer`
            // and the loop. Nothing may touch either after this call, hence the immediate return.
            timer.control->Event(event);
            return true;
        }
    }
    return false;
}

// ---- Input ------------------------------------------------------------------------

void CPaintManagerUI::SetHover(CControlUI* control, POINT pt) {
    if (control == hover_) {
        return;
    }
    TEventUI event;
    event.ptMouse = pt;
    if (CControlUI* old = hover_) {
        // Cleared before the leave event, so the handler does not find the control it is leaving
        // still reported by GetHover.
        hover_ = nullptr;
        event.Type = UIEVENT_MOUSELEAVE;
        event.pSender = old;
        old->Event(event);
    }
    // Set before the enter event, so the handler already sees itself as hovered. A null control
    // gets no enter event and just ends the hover.
    hover_ = control;
    if (control != nullptr) {
        event.Type = UIEVENT_MOUSEENTER;
        event.pSender = control;
        control->Event(event);
    }
}

// Finds the control under the pointer and sends it the matching event. Every path returns false,
// so the window still processes the mouse message itself.
bool CPaintManagerUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    POINT pt = PointFromLParam(lParam);
    if (uMsg == WM_MOUSEWHEEL) {
        // The wheel reports screen coordinates.
        ScreenToClient(hwnd_, &pt);
    }
    lastMouse_ = pt;
    TEventUI event;
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    // The low word of wParam holds the key and button flags. For the wheel the high word is the
    // distance turned, which handlers get through event.wParam.
    event.wKeyState = static_cast<WORD>(wParam);
    switch (uMsg) {
        case WM_MOUSEMOVE: {
            CControlUI* control = FindControl(pt);
            SetHover(control, pt);
            // While a button is held, moves go to the pressed control even when the pointer has
            // left it, which is what dragging needs. hover_ is read again instead of using
            // `control`, as the hover handlers may have changed it.
            CControlUI* target = pressed_ != nullptr ? pressed_ : hover_;
            if (target != nullptr) {
                event.Type = UIEVENT_MOUSEMOVE;
                event.pSender = target;
                target->Event(event);
            }
            return false;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            CControlUI* control = FindControl(pt);
            if (control == nullptr) {
                return false;
            }
            // Set before SetFocus, so that pressed_ can show afterwards whether the control is
            // still there. A double click sets it too, so the release that follows finds its
            // control.
            pressed_ = control;
            control->SetFocus();
            if (pressed_ == nullptr) {
                // Focus handling removed the control.
                return false;
            }
            event.Type = uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK;
            event.pSender = control;
            control->Event(event);
            return false;
        }
        case WM_LBUTTONUP: {
            // The release goes to the control that was pressed, wherever the pointer is now.
            // pressed_ is cleared first, so the handler runs with the press already over.
            CControlUI* control = pressed_;
            pressed_ = nullptr;
            if (control == nullptr) {
                return false;
            }
            event.Type = UIEVENT_BUTTONUP;
            event.pSender = control;
            control->Event(event);
            return false;
        }
        case WM_RBUTTONDOWN: {
            CControlUI* control = FindControl(pt);
            if (control == nullptr) {
                return false;
            }
            control->SetFocus();
            event.Type = UIEVENT_RBUTTONDOWN;
            event.pSender = control;
            control->Event(event);
            return false;
        }
        case WM_RBUTTONUP: {
            CControlUI* control = FindControl(pt);
            if (control == nullptr) {
                return false;
            }
            event.Type = UIEVENT_RBUTTONUP;
            event.pSender = control;
            control->Event(event);
            // The button-up handler may have removed, hidden or disabled the control. The pointer
            // is only compared here, and used again only if the lookup still finds it, so a
            // control that is gone gets no context menu event.
            if (FindControl(pt) == control) {
                event.Type = UIEVENT_CONTEXTMENU;
                control->Event(event);
            }
            return false;
        }
        case WM_MOUSEWHEEL: {
            CControlUI* control = FindControl(pt);
            if (control == nullptr) {
                return false;
            }
            event.Type = UIEVENT_SCROLLWHEEL;
            event.pSender = control;
            control->Event(event);
            return false;
        }
        default:
            return false;
    }
}

// Keys go to the focused control, not to the one under the pointer; without a focus they reach no
// control. The false result leaves the message to the window as well.
bool CPaintManagerUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (focus_ == nullptr) {
        return false;
    }
    TEventUI event;
    event.Type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
    event.pSender = focus_;
    event.chKey = static_cast<TCHAR>(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    focus_->Event(event);
    return false;
}

void CPaintManagerUI::SendWindowInitOnce() {
    if (windowInitSent_ || root_ == nullptr) {
        return;
    }
    // Set before the layout and the notification, so a show message that arrives during either
    // cannot send it twice. Without a root the flag stays clear and a later show sends it.
    windowInitSent_ = true;
    // Laid out first, so that notifiers handling the window's start find controls with their final
    // positions.
    UpdateLayout();
    SendNotify(root_, DUI_MSGTYPE_WINDOWINIT);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (hwnd_ == nullptr) {
        return false;
    }
    // Works on a copy, because a filter may add or remove filters while it runs. The check against
    // filters_ skips those removed meanwhile; added ones start with the next message.
    std::vector<IMessageFilterUI*> filters = filters_;
    for (IMessageFilterUI* filter : filters) {
        if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) {
            continue;
        }
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    switch (uMsg) {
        case WM_SIZE:
            // The tree itself has not changed when the window is resized, so without this
            // UpdateLayout would return at once.
            NeedUpdate();
            UpdateLayout();
            return false;
        case WM_SHOWWINDOW:
            // Nonzero means the window is being shown; hiding it must not count as its start.
            if (wParam != 0) {
                SendWindowInitOnce();
            }
            return false;
        case WM_PAINT:
            UpdateLayout();
            return false;
        case WM_TIMER:
            if (HandleTimer(wParam)) {
                lRes = 0;
                return true;
            }
            return false;
        case WM_CLOSE:
            // A window that goes away ends every press and hover in it.
            pressed_ = nullptr;
            SetHover(nullptr, POINT());
            return false;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
            return HandleMouse(uMsg, wParam, lParam);
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return HandleKey(uMsg, wParam, lParam);
        default:
            return false;
    }
}

bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) {
        return false;
    }
    // The pre-message filters of the target window; a child window's keys also go to the
    // windows it lies in. A pop-up's keys are its own: its owner sees none of them.
    for (HWND window = msg->hwnd; window != nullptr; window = GetParent(window)) {
        if (CPaintManagerUI* manager = FromWindow(window)) {
            std::vector<IMessageFilterUI*> filters = manager->preFilters_;
            for (IMessageFilterUI* filter : filters) {
                bool handled = false;
                filter->MessageHandler(msg->message, msg->wParam, msg->lParam, handled);
                if (handled) {
                    return true;
                }
            }
        }
        // Tested after the filters, so the target window has its turn with any message. GetParent
        // also returns the owner of a pop-up, so the WS_CHILD test is what stops its keys there.
        if (!IsKeyMessage(msg->message) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) {
            break;
        }
    }
    return false;
}

void CPaintManagerUI::MessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        // The unqualified name is the static member with the filters; the global function below
        // makes WM_CHAR from key presses. A key press taken by a filter therefore yields no
        // character either.
        if (!TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace DuiLib
