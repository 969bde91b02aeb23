#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;  // login window: sign in with the handed-over link

// The ring window, the check-in prompt, the settings menu, the update progress, the
// question window and the network tool.
constexpr UINT WM_WEB_LOAD_END = 2125;     // wParam: browser id; lParam: heap browser string (the URL)
constexpr UINT WM_UPDATE_PROGRESS = 2427;  // update progress: wParam the percent downloaded
// Posted to the main window by its settings menu, no payload: open the window asked for.
constexpr UINT WM_UI_SETTINGS = 2429;
constexpr UINT WM_UI_CHECK_UPDATE = 2430;
constexpr UINT WM_UI_ABOUT = 2431;
constexpr UINT WM_UI_FEEDBACK = 2432;
constexpr UINT WM_UI_QUESTION = 2443;
constexpr UINT WM_UI_PRE_MEETING_SETTINGS = 2478;
constexpr UINT WM_UI_NETWORK_DETECTION = 2487;
constexpr UINT WM_UI_TOAST = 2442;     // wParam: heap std::wstring; lParam: milliseconds
constexpr UINT WM_CLOSE_DONE = 2450;   // update progress: the download has finished
constexpr UINT WM_RING_CANCEL = 2483;  // ring window: wParam heap std::wstring, the withdrawn meeting's id
constexpr UINT WM_NETDETECT_RESULT = 2488;  // network tool: wParam the probe target 1 to 5
