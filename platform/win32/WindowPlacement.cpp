// Window rectangles, Z order and show states.

#include "win32/WindowPlacement.h"

#include <algorithm>

#include "win32/Error.h"
#include "win32/Message.h"
#include "win32/RemoteWindows.h"
#include "win32/detail/Activation.h"
#include "win32/detail/ScreenModel.h"
#include "win32/detail/WindowTable.h"

using namespace win32::detail;

namespace {

// Works out as (-32000, -32000, -31840, -31972). The window's real place has to be in restoreRect
// before this overwrites its rectangle.
constexpr RECT kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

LONG Width(const RECT& rect) {
    return rect.right - rect.left;
}

LONG Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// Reads the rectangle back from the table, so the message carries what was stored rather than what
// was asked for. The mutex is released before sending, because the receiving procedure may call
// functions here that lock it again, and std::mutex is not recursive. The structure can live on
// the stack since SendMessageW returns only after the message was handled.
void ReportPositionChanged(HWND handle, HWND insertAfter, UINT flags) {
    WINDOWPOS position;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        Window* window = FindLocked(handle);
        if (!window)
            return;
        position.x = window->rect.left;
        position.y = window->rect.top;
        position.cx = Width(window->rect);
        position.cy = Height(window->rect);
    }
    position.hwnd = handle;
    position.hwndInsertAfter = insertAfter;
    position.flags = flags;
    SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

// The rectangle a maximised window takes: its monitor's work area, or its parent's client area.
RECT MaximizedRectLocked(const Window& window) {
    // A child fills its parent's client area, whose origin is (0, 0) in the child's coordinates.
    // If the parent is gone, the child keeps the rectangle it has.
    if (window.parent) {
        Window* parent = FindLocked(window.parent);
        return parent ? RECT{0, 0, Width(parent->rect), Height(parent->rect)} : window.rect;
    }
    // The monitor is chosen by restoreRect because a minimised window's current rectangle lies far
    // off screen at -32000.
    return WorkAreaNearest(window.restoreRect);
}

}  // namespace

BOOL GetWindowRect(HWND handle, RECT* rect) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ScreenRectLocked(*window);
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->style & WS_MINIMIZE)
        *rect = RECT{};
    else
        *rect = RECT{0, 0, Width(window->rect), Height(window->rect)};
    return TRUE;
}

namespace {

// With no frame, the client origin is the window's top left corner on screen. For a child at (10,
// 20) in a top-level window at (100, 50) that is (110, 70): sign 1 turns client (5, 5) into (115,
// 75), and sign -1 turns it back.
BOOL OffsetByClientOrigin(HWND handle, POINT* point, int sign) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    if (!window || !point) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT screen = ScreenRectLocked(*window);
    point->x += sign * screen.left;
    point->y += sign * screen.top;
    return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND window, POINT* point) {
    return OffsetByClientOrigin(window, point, 1);
}

BOOL ScreenToClient(HWND window, POINT* point) {
    return OffsetByClientOrigin(window, point, -1);
}

// Works in two phases: geometry, Z order and visibility change together under the lock, then
// activation and the position message follow with the lock released. What the second phase needs
// is carried over in the four flags.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    bool moved = false;
    bool sized = false;
    bool hidden = false;
    bool canActivate = false;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        Window* window = FindLocked(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT next = window->rect;
        // Moving keeps the current size and sizing keeps the corner chosen just before, so either
        // can be left out. A window at (10, 10, 110, 60) moved to (0, 0) with SWP_NOSIZE becomes
        // (0, 0, 100, 50). Negative sizes count as 0.
        if (!(flags & SWP_NOMOVE))
            next = RECT{x, y, x + Width(next), y + Height(next)};
        if (!(flags & SWP_NOSIZE))
            next = RECT{next.left, next.top, next.left + std::max(width, 0), next.top + std::max(height, 0)};
        // Both comparisons need the old rectangle, so they must come before it is overwritten.
        moved = next.left != window->rect.left || next.top != window->rect.top;
        sized = Width(next) != Width(window->rect) || Height(next) != Height(window->rect);
        window->rect = next;
        // While minimised or maximised, restoreRect must keep the last normal place, or restoring
        // would have nowhere to return to.
        if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            window->restoreRect = next;
        if (!(flags & SWP_NOZORDER))
            PlaceInZOrderLocked(*window, insertAfter);
        if ((flags & SWP_SHOWWINDOW) && !(window->style & WS_VISIBLE))
            window->style |= WS_VISIBLE;
        // Comes after the show step, so hiding wins when both flags are given. A window that was
        // already hidden does not set the flag and so does not hand activation on.
        if ((flags & SWP_HIDEWINDOW) && (window->style & WS_VISIBLE)) {
            window->style &= ~WS_VISIBLE;
            hidden = true;
        }
        // Evaluated after the visibility changes, so a window shown by this very call can be
        // activated.
        canActivate = !window->parent && !window->messageOnly && (window->style & WS_VISIBLE) &&
                      !(window->style & WS_DISABLED);
    }
    if (hidden)
        PassActivationOn(handle);
    else if (!(flags & SWP_NOACTIVATE) && canActivate)
        ChangeActivation(handle);
    // Adds SWP_NOMOVE or SWP_NOSIZE when nothing really changed: resizing a window to the size it
    // already has is reported with SWP_NOSIZE.
    ReportPositionChanged(handle, insertAfter, flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out on purpose of the flags' meaning: a visible, enabled top-level window
// is activated as well as raised.
BOOL BringWindowToTop(HWND window) {
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Translates the command into a shape, an activation wish and a visibility, then runs in steps:
// read the old visibility, send WM_SHOWWINDOW, change the state, report the position, settle
// activation. The lock is dropped around each message.
BOOL ShowWindow(HWND handle, int command) {
    enum class Shape { Keep, Normal, Minimized, Maximized };
    Shape shape = Shape::Keep;
    bool activate = true;
    switch (command) {
        case SW_HIDE:
            activate = false;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            shape = Shape::Normal;
            break;
        case SW_SHOWNOACTIVATE:
            shape = Shape::Normal;
            activate = false;
            break;
        case SW_SHOWNA:
            activate = false;
            break;
        case SW_SHOWMAXIMIZED:
            shape = Shape::Maximized;
            break;
        case SW_SHOWMINIMIZED:
            shape = Shape::Minimized;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            shape = Shape::Minimized;
            activate = false;
            break;
        // SW_SHOW ends up here: the shape is kept and the window is activated.
        default:
            break;
    }
    const bool show = command != SW_HIDE;

    bool wasVisible = false;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        Window* window = FindLocked(handle);
        if (!window) {
            // A handle without a live local window is offered to the remote provider, whose answer
            // becomes the result. Null is not passed on.
            auto remote = win32::GetRemoteWindows();
            if (remote && handle)
                return remote->Show(handle, command) ? TRUE : FALSE;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->messageOnly)
            return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
    }
    // Sent before WS_VISIBLE changes, so the procedure still sees the old state. A command that
    // leaves visibility as it was sends nothing.
    if (wasVisible != show)
        SendMessageW(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);

    bool reshaped = false;
    bool topLevel = false;
    bool enabled = false;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        // Looked up again because the WM_SHOWWINDOW handler may have destroyed the window while
        // the lock was free.
        Window* window = FindLocked(handle);
        if (!window)
            return wasVisible;
        if (show)
            window->style |= WS_VISIBLE;
        else
            window->style &= ~WS_VISIBLE;
        // Taken before the style changes, so that restoreRect is saved only when leaving the
        // normal shape. A window at (100, 100, 500, 400) that is maximised and then minimised
        // saves its rectangle once, and SW_RESTORE brings exactly that one back.
        const DWORD shapeBits = window->style & (WS_MINIMIZE | WS_MAXIMIZE);
        if (shape == Shape::Normal && shapeBits) {
            window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            window->rect = window->restoreRect;
            reshaped = true;
        } else if (shape == Shape::Minimized && !(window->style & WS_MINIMIZE)) {
            if (!shapeBits)
                window->restoreRect = window->rect;
            window->style = (window->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            window->rect = kMinimizedRect;
            reshaped = true;
        } else if (shape == Shape::Maximized && !(window->style & WS_MAXIMIZE)) {
            // Has to precede MaximizedRectLocked, which picks the monitor from restoreRect.
            if (!shapeBits)
                window->restoreRect = window->rect;
            window->style = (window->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            window->rect = MaximizedRectLocked(*window);
            reshaped = true;
        }
        topLevel = !window->parent;
        enabled = !(window->style & WS_DISABLED);
    }
    // As SetWindowPos would report it: a change of shape moves and sizes, a change of
    // visibility only shows or hides.
    if (reshaped || wasVisible != show) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (reshaped ? 0 : SWP_NOMOVE | SWP_NOSIZE);
        if (wasVisible != show)
            flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
        ReportPositionChanged(handle, nullptr, flags);
    }
    // Child windows take no part in activation. A disabled window can still hand activation on,
    // but does not receive it.
    if (topLevel) {
        if (!show || (shape == Shape::Minimized && !activate))
            PassActivationOn(handle);
        else if (activate && enabled)
            ChangeActivation(handle);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    if (!window)
        return FALSE;
    // Climbs from the window to its top-level ancestor; one hidden ancestor is enough to answer
    // FALSE.
    for (; window; window = window->parent ? FindLocked(window->parent) : nullptr) {
        if (!(window->style & WS_VISIBLE))
            return FALSE;
    }
    return TRUE;
}

// The condition groups as (window && minimised), so an unknown handle simply gives FALSE, without
// setting an error.
BOOL IsIconic(HWND handle) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
