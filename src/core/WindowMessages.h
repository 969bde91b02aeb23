#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.
// A heap payload is allocated by the poster and freed by the handler that consumes the
// message; when the post fails, the poster frees it.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;    // login window: sign in with the handed-over link
constexpr UINT WM_UI_ACCOUNT_EXPIRED = 2445;  // main window: the session is no longer valid
constexpr UINT WM_UI_FRAUD_DETECT = 2486;     // main window: fraud warning, lParam a heap std::wstring

// Posted to the main window by the dialogs (no payload unless told).
constexpr UINT WM_UI_CHANGE_PASSWORD = 2425;       // open the change-password window
constexpr UINT WM_UI_LOGOUT_CONFIRM = 2426;        // ask whether to log out
constexpr UINT WM_UI_PASSWORD_RESET_DONE = 2435;   // the password was reset here: sign out
// wParam: heap std::wstring; lParam: milliseconds. To the login window, without a payload: show
// why the previous main window closed.
constexpr UINT WM_UI_TOAST = 2442;
constexpr UINT WM_UI_ALREADY_IN_MEETING = 2447;    // wParam: heap JoinMeetingInfo (copy of the slot)
constexpr UINT WM_UI_CHANGE_USER_NAME = 2457;      // open the change-name window
constexpr UINT WM_UI_JOIN_BY_LINK_HANDLER = 2466;  // show the meeting-password window
// wParam: heap JoinMeetingInfo (copy of the slot); lParam: 1 while a meeting runs, else 0.
constexpr UINT WM_UI_LINK_ADVANCE_MEETING = 2484;
constexpr UINT WM_UI_NOTICE = 2491;     // wParam: heap std::wstring; lParam: milliseconds (unused)
constexpr UINT WM_JOIN_MEETING = 9001;  // the pending join record of the session waits

// A window shows itself (the main window from the tray, the login window on a second start;
// the meeting-password window modally).
constexpr UINT WM_SHOW_FORM = 300;
// The meeting engine's identity expired: it must authenticate again.
constexpr UINT WM_SDK_IDENTITY_EXPIRED = 304;

// Main window: a modal notice; a dialog: a text under its inputs. wParam: heap std::wstring
// (the main window also gets the milliseconds in lParam).
constexpr UINT WM_SHOW_ERROR_TEXT = 2446;
// A dialog closes itself with CLOSE_CODE_DEFAULT.
constexpr UINT WM_CLOSE_DONE = 2450;
