// Enabled state, activation, foreground and focus.

#include "win32/Activation.h"

#include "win32/Error.h"
#include "win32/RemoteWindows.h"
#include "win32/detail/Activation.h"
#include "win32/detail/WindowTable.h"

using namespace win32::detail;

namespace {

// Follows the owner chain by handle, so indirect ownership counts: if C is owned by B and B by A,
// C is owned by A. The walk ends at a window without an owner or at an owner no longer in the
// table. The caller holds the table mutex.
bool OwnedByLocked(const Window& window, HWND owner) {
    for (const Window* up = &window; up && up->owner; up = FindLocked(up->owner)) {
        if (up->owner == owner)
            return true;
    }
    return false;
}

// Accepts null so that a FindLocked result can be passed straight in. Windows owned by the leaving
// one are refused along with it, however long the chain.
bool CanTakeActivationLocked(const Window* window, HWND leaving) {
    return window && !window->destroying && !window->parent && !window->messageOnly &&
           (window->style & WS_VISIBLE) && !(window->style & (WS_DISABLED | WS_MINIMIZE)) &&
           window->handle != leaving && !OwnedByLocked(*window, leaving);
}

}  // namespace

namespace win32::detail {

// Switches the state under the lock, then sends the messages after releasing it, because handlers
// may call back into functions that take the same mutex. The old window hears first, then the
// top-level windows if needed, then the new one. A null `next` leaves nothing active.
void ChangeActivation(HWND next) {
    Table& table = TheTable();
    HWND previous = nullptr;
    std::vector<HWND> everyone;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        Window* window = next ? FindLocked(next) : nullptr;
        if (next && (!window || window->parent || window->messageOnly))
            return;
        // Done before the equality check, so activating the already active window still raises it.
        if (window)
            BringToFrontLocked(*window);
        previous = table.active;
        if (previous == next)
            return;
        table.active = next;
        // True when exactly one side is null, that is, when activation enters or leaves the
        // program as a whole: null to A tells everyone, A to B does not. The list is copied
        // because it is walked without the lock.
        if (!previous != !next)
            everyone = table.topLevel;
    }
    if (previous) {
        Notify(previous, WM_NCACTIVATE, FALSE, 0);
        Notify(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
    }
    for (HWND window : everyone)
        Notify(window, WM_ACTIVATEAPP, next ? TRUE : FALSE, 0);
    if (next) {
        Notify(next, WM_NCACTIVATE, TRUE, 0);
        Notify(next, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    }
    // The focus never stays behind in a window that lost activation, even when the new
    // window's procedure did not take it.
    bool focusLeftBehind = false;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // Read afresh because the handlers above may have moved focus or activation. Focus is
        // dropped only if it still sits under the old window and that window was not activated
        // again meanwhile.
        focusLeftBehind =
            table.focus && previous && table.active != previous && RootLocked(table.focus) == previous;
    }
    if (focusLeftBehind || !next)
        SetFocus(nullptr);
}

// Does nothing unless the active window is the leaving one or owned by it. The leaving window's
// owner is preferred, then the first eligible window in table order; with no candidate, `next`
// stays null and activation is cleared.
void PassActivationOn(HWND leaving) {
    Table& table = TheTable();
    HWND next = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        Window* active = FindLocked(table.active);
        if (!active || (active->handle != leaving && !OwnedByLocked(*active, leaving)))
            return;
        Window* window = FindLocked(leaving);
        Window* owner = window && window->owner ? FindLocked(window->owner) : nullptr;
        if (CanTakeActivationLocked(owner, leaving)) {
            next = owner->handle;
        } else {
            for (HWND candidate : table.topLevel) {
                if (CanTakeActivationLocked(FindLocked(candidate), leaving)) {
                    next = candidate;
                    break;
                }
            }
        }
    }
    ChangeActivation(next);
}

}  // namespace win32::detail

// The result is the earlier state, not success: TRUE means the window was disabled before the
// call. An unknown handle gives FALSE with the last error set.
BOOL EnableWindow(HWND handle, BOOL enable) {
    Table& table = TheTable();
    bool wasDisabled = false;
    bool focusInside = false;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        Window* window = FindLocked(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // Already in the requested state, so no message is sent: disabling a disabled window
        // compares true with true and returns TRUE.
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable) {
            window->style &= ~WS_DISABLED;
        } else {
            window->style |= WS_DISABLED;
            // Focus on a descendant counts too. It is only noted here, since SetFocus takes the
            // mutex itself and must wait until the lock is released.
            focusInside = table.focus && IsSelfOrDescendantLocked(table.focus, handle);
        }
    }
    if (focusInside)
        SetFocus(nullptr);
    Notify(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND handle) {
    HWND root = nullptr;
    HWND previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        // A child handle activates its root window.
        root = RootLocked(handle);
        previous = TheTable().active;
    }
    if (!root) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ChangeActivation(root);
    return previous;
}

HWND GetActiveWindow() {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    return TheTable().active;
}

BOOL SetForegroundWindow(HWND handle) {
    HWND root = nullptr;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        // The lock is checked before the handle is resolved, so it also blocks requests for
        // windows outside this table.
        if (TheTable().foregroundLocked)
            return FALSE;
        root = RootLocked(handle);
    }
    if (!root) {
        auto remote = win32::GetRemoteWindows();
        return remote && handle && remote->SetForeground(handle) ? TRUE : FALSE;
    }
    ChangeActivation(root);
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// Activates the root window first, then moves the focus and tells both windows. A null handle
// clears the focus without touching activation, which lets ChangeActivation call this without
// looping.
HWND SetFocus(HWND handle) {
    Table& table = TheTable();
    if (handle) {
        HWND root = nullptr;
        bool activate = false;
        {
            std::lock_guard<std::mutex> lock(table.mutex);
            if (!FindLocked(handle)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            root = RootLocked(handle);
            activate = table.active != root;
        }
        if (activate)
            ChangeActivation(root);
    }
    HWND previous = nullptr;
    {
        // The handle is checked again because activation ran handlers that may have destroyed the
        // window or moved the focus. If one already focused it, no further messages go out.
        std::lock_guard<std::mutex> lock(table.mutex);
        previous = table.focus;
        if (previous == handle)
            return previous;
        if (handle && !FindLocked(handle))
            return nullptr;
        table.focus = handle;
    }
    if (previous)
        Notify(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle)
        Notify(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    return TheTable().focus;
}
