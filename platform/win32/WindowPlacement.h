#pragma once
// Where windows are and whether they show: rectangles, moves, Z order, show states.
// Callable from any thread; messages the change produces (WM_SHOWWINDOW,
// WM_WINDOWPOSCHANGED -> WM_MOVE / WM_SIZE) reach the window on its own thread.
//
// Geometry model: screen coordinates for top-level windows, parent-client coordinates for
// child windows; no frame, so the client rectangle is (0, 0, width, height). A minimised
// window sits at (-32000, -32000) with a 160x28 rectangle and an empty client area; a
// maximised one fills the work area of its monitor. Topmost windows stay in front of the
// others; owned windows in front of their owner when it comes to the front.

#include "win32/Types.h"

BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Activates the window unless SWP_NOACTIVATE; HWND_TOPMOST / HWND_NOTOPMOST set or clear
// WS_EX_TOPMOST. SWP_SHOWWINDOW / SWP_HIDEWINDOW change visibility without WM_SHOWWINDOW.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);

// Returns whether the window was visible before. SW_SHOW, SW_SHOWNORMAL, SW_RESTORE,
// SW_SHOWMAXIMIZED and SW_SHOWMINIMIZED activate a top-level window; SW_SHOWNA and
// SW_SHOWNOACTIVATE do not; SW_HIDE and SW_MINIMIZE pass activation on.
BOOL ShowWindow(HWND window, int command);
// TRUE when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
