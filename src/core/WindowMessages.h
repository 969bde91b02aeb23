#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;  // login window: sign in with the handed-over link

// A window shows itself (the login window on a second start).
constexpr UINT WM_SHOW_FORM = 300;
// The meeting engine's identity expired: it must authenticate again.
constexpr UINT WM_SDK_IDENTITY_EXPIRED = 304;
// Main window: a toast (wParam: heap std::wstring; lParam: milliseconds). Login window, without
// a payload: show why the previous main window closed.
constexpr UINT WM_UI_TOAST = 2442;
