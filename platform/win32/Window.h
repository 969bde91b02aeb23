#pragma once
// Windows: creation and destruction, the default procedure, per-window values, text,
// relations and look-up. A window belongs to the thread that created it; its procedure
// runs only on that thread. Handles are never reused: a destroyed handle is invalid at once.
//
// CreateWindowExW sends, in order: WM_NCCREATE and WM_CREATE (lParam = CREATESTRUCTW*, whose
// lpCreateParams is the last argument; FALSE / -1 abandons the window), WM_SIZE, WM_MOVE,
// then shows it when WS_VISIBLE was given (WM_SHOWWINDOW; a top-level window is activated).
// The title is in place before WM_NCCREATE.
// DestroyWindow (owner thread only) destroys the windows it owns first, gives up activation,
// sends WM_DESTROY to the window and then its children, and WM_NCDESTROY to the children and
// then the window; the handle is invalid once WM_NCDESTROY returned. Timers of the window and
// messages still queued for it are dropped.
// DefWindowProcW handles: WM_NCCREATE (TRUE), WM_CLOSE (DestroyWindow), WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH, WM_WINDOWPOSCHANGED (sends WM_MOVE / WM_SIZE), WM_ACTIVATE
// (focus to the window), WM_SYSCOMMAND (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE),
// WM_SETICON / WM_GETICON; everything else gives 0.
// Headless: nothing is painted; there is no non-client area (the client area is the whole
// window rectangle).

#include "win32/Types.h"

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// TRUE for a live window of this process (or, with a remote provider, of another one).
BOOL IsWindow(HWND window);

// GWL_STYLE, GWL_EXSTYLE, GWLP_WNDPROC, GWLP_USERDATA, GWLP_ID, GWLP_HINSTANCE,
// GWLP_HWNDPARENT (the owner). Set returns the previous value. Changing WS_VISIBLE or
// WS_DISABLED this way flips the state without messages, as on the real system.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// SetWindowText sends WM_SETTEXT (DefWindowProcW stores the text); the A form converts from
// the ANSI code page. GetWindowText copies at most count - 1 characters and returns the
// number copied.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int count);
int GetWindowTextA(HWND window, LPSTR buffer, int count);
int GetWindowTextLengthW(HWND window);

// Relations. GetParent gives the parent of a child window and the owner of a WS_POPUP one.
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND window, UINT relation);  // GW_OWNER, GW_CHILD, GW_HWNDFIRST/LAST/NEXT/PREV
HWND GetAncestor(HWND window, UINT kind);    // GA_PARENT, GA_ROOT, GA_ROOTOWNER
BOOL IsChild(HWND parent, HWND window);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Enumeration in Z order, front first; EnumChildWindows walks all descendants depth first.
// A callback returning FALSE stops it.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);

// The frontmost top-level window of this process with that class (and title; null = any),
// hidden ones included; then, when a remote provider is installed, one of another process.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

// Painting is headless: these check the handle and do nothing else.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
// The caret is not drawn either: each call on a live window (or on none, meaning the
// caret's own window) is recorded for tests (win32/testing/Carets.h) and succeeds; a
// destroyed handle fails with ERROR_INVALID_WINDOW_HANDLE.
BOOL HideCaret(HWND window);
BOOL ShowCaret(HWND window);
