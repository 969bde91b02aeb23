#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;    // login window: sign in with the handed-over link
constexpr UINT WM_UI_ACCOUNT_EXPIRED = 2445;  // main window: the session is no longer valid
constexpr UINT WM_UI_FRAUD_DETECT = 2486;     // main window: fraud warning, lParam a heap std::wstring
