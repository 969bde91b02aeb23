#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;  // login window: sign in with the handed-over link

// Main window: the live subtitles stored a line; wParam 0 after a final line, 1 after a
// pending one, lParam 0. WM_SUBTITLE_LINE shows it in the subtitle windows and comes first;
// WM_IM_SEND_SUBTITLE sends it to the meeting's IM group.
constexpr UINT WM_IM_SEND_SUBTITLE = 2235;
constexpr UINT WM_SUBTITLE_LINE = 2724;
