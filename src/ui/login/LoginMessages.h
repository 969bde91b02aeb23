#pragma once
// The login window's own messages, all posted to its own handle (the numbers it shares with
// the main window, WM_KICKED_LOGOUT and WM_KICKING_CONFIRM among them, are in
// core/WindowMessages.h). A heap payload belongs to the handler that takes the message; a
// payload still queued when the window goes is freed then.

#include "core/WindowMessages.h"  // the numbers shared with the main window
#include "win32/Types.h"

constexpr UINT WM_LOGIN_SHOW_REASON = 11024;     // show why the previous main window closed, once
constexpr UINT WM_LOGIN_SDK_LOGIN = 2437;        // log the meeting account in
constexpr UINT WM_LOGIN_FAILED = 2460;           // lParam: the failure code; back to the input page
constexpr UINT WM_LOGIN_UPDATE_PASSWORD = 2465;  // the backend asks for a password change
constexpr UINT WM_LOGIN_CAPTCHA_IMAGE = 2479;    // show the captcha image file
