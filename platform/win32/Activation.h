#pragma once
// Enabled state, activation, the foreground window and keyboard focus. Process-wide (all of
// the client's windows live on one thread): one active window, which is also the foreground
// window, and one focus window. Callable from any thread.
//
// Activating a window sends WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the one that was
// active, WM_ACTIVATEAPP to every top-level window when the application gains or loses
// activation, then WM_NCACTIVATE and WM_ACTIVATE (WA_ACTIVE) to the new one, whose default
// handling gives it the focus. Moving the focus sends WM_KILLFOCUS (wParam = the new focus)
// to the old focus and WM_SETFOCUS to the new one.

#include "win32/Types.h"

// Returns whether the window was disabled before; sends WM_ENABLE when the state changes.
// A window being disabled loses the focus.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

HWND SetActiveWindow(HWND window);  // returns the previously active window
HWND GetActiveWindow();
// Brings the window's top-level window to the front and activates it. Fails while tests
// hold the foreground lock (see win32/testing/Activation.h).
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

// Activates the window's top-level window when needed; returns the previous focus.
HWND SetFocus(HWND window);
HWND GetFocus();
