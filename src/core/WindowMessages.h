#pragma once
// The client's own window messages, shared by every window. A number can mean different
// things to different windows; each window's handler says what it does with its own.
// A heap payload is allocated by the poster and freed by the handler that consumes the
// message; when the post fails, the poster frees it.

#include "win32/Types.h"

constexpr UINT WM_LOGIN_AUTO_LOGIN = 2434;  // login window: sign in with the handed-over link

// ---- The main window's numbers outside the blocks -------------------------------------
// (4, the log-out request, and 9000, the start of a meeting, come with the page bridge's
// messages in core/PageMessages.h, as does 2470, the token refresh.)
// A window shows itself (the main window from the tray, the login window on a second start;
// the meeting-password window modally).
constexpr UINT WM_SHOW_FORM = 300;
// The meeting engine's identity expired: it must authenticate again.
constexpr UINT WM_SDK_IDENTITY_EXPIRED = 304;
constexpr UINT WM_TRAY_NOTIFY = 1025;      // the tray icon's mouse input, lParam the mouse message
constexpr UINT WM_TRAY_MENU_CLICK = 1145;  // a tray menu item, wParam the library's heap MenuCmd
constexpr UINT WM_JOIN_MEETING = 9001;     // the pending join record of the session waits
constexpr UINT WM_H323_CALLOUT = 9008;     // call out to the next queued room system

// ---- Blocks of one hundred, each handed to its own handler of the main window -----------
constexpr UINT WM_WEB_BLOCK_FIRST = 2124;  // web-page events, 2124 to 2223
constexpr UINT WM_IM_BLOCK_FIRST = 2224;   // IM events, 2224 to 2323
constexpr UINT WM_CONTACT_BLOCK_FIRST = 2324;
constexpr UINT WM_UI_BLOCK_FIRST = 2424;              // user-interface commands, 2424 to 2523
constexpr UINT WM_SUBTITLE_FRAME_BLOCK_FIRST = 2625;  // the engine's window, 2625 to 2722
constexpr UINT WM_SUBTITLE_FRAME_BLOCK_LAST = 2722;

// User-interface commands to the main window (no payload unless told; the settings menu's
// own are below).
constexpr UINT WM_UI_CHANGE_PASSWORD = 2425;      // open the change-password window
constexpr UINT WM_UI_LOGOUT_CONFIRM = 2426;       // ask whether to log out
constexpr UINT WM_UI_PASSWORD_RESET_DONE = 2435;  // the password was reset here: sign out
constexpr UINT WM_UI_SDK_LOGGED_OUT = 2438;       // the engine logged out: close with the log-out code
// wParam: heap std::wstring; lParam: milliseconds. To the login window, without a payload: show
// why the previous main window closed.
constexpr UINT WM_UI_TOAST = 2442;
constexpr UINT WM_UI_JOIN_BY_LINK = 2444;     // serve the launch link of the session
constexpr UINT WM_UI_ACCOUNT_EXPIRED = 2445;  // the session is no longer valid
// Main window: a modal notice; a dialog: a text under its inputs. wParam: heap std::wstring
// (the main window also gets the milliseconds in lParam).
constexpr UINT WM_SHOW_ERROR_TEXT = 2446;
constexpr UINT WM_UI_ALREADY_IN_MEETING = 2447;  // wParam: heap JoinMeetingInfo (copy of the slot)
// A dialog closes itself with CLOSE_CODE_DEFAULT; to the update progress: the download has
// finished.
constexpr UINT WM_CLOSE_DONE = 2450;
constexpr UINT WM_UI_CHANGE_USER_NAME = 2457;  // open the change-name window
constexpr UINT WM_UI_APPLY_OPTIONS = 2461;     // wParam the user's mute-audio-on-join option
constexpr UINT WM_UI_RELOGIN_SDK = 2463;       // authenticate the engine and log its account in
constexpr UINT WM_UI_AUTH_NOT_COMPLETED = 2464;
constexpr UINT WM_UI_JOIN_BY_LINK_HANDLER = 2466;  // show the meeting-password window
constexpr UINT WM_UI_REFRESH_LIVE_LIST = 2471;     // the list of live streams changed
constexpr UINT WM_UI_LOAD_ERROR = 2473;            // the sign-in of the main window failed
constexpr UINT WM_UI_MULTIMEDIA_PAUSED = 2481;
// wParam: heap JoinMeetingInfo (copy of the slot); lParam: 1 while a meeting runs, else 0.
constexpr UINT WM_UI_LINK_ADVANCE_MEETING = 2484;
constexpr UINT WM_UI_RELOAD_TABS = 2485;
constexpr UINT WM_UI_FRAUD_DETECT = 2486;  // fraud warning, lParam a heap std::wstring
// The login and the main window: the user declined to sign the other device out.
constexpr UINT WM_KICKED_LOGOUT = 2489;
// The take-over question. wParam: heap Json::Value, the login data. lParam: the login window's
// 0 from a sign-in, 1 from a registration; the main window's 0 after the token sign-in, 1
// after a refresh.
constexpr UINT WM_KICKING_CONFIRM = 2490;
constexpr UINT WM_UI_NOTICE = 2491;        // wParam: heap std::wstring; lParam: milliseconds (unused)

// Main window: the live subtitles stored a line; wParam 0 after a final line, 1 after a
// pending one, lParam 0. WM_SUBTITLE_LINE shows it in the subtitle windows and comes first;
// WM_IM_SEND_SUBTITLE sends it to the meeting's IM group.
constexpr UINT WM_IM_SEND_SUBTITLE = 2235;
constexpr UINT WM_SUBTITLE_LINE = 2724;

// Web-page events (the block from 2124). A browser control's client posts the first five
// to the control's owner window; a heap payload travels in the parameter its comment names
// and the receiver deletes it on every path.
constexpr UINT WM_WEB_LOAD_END = 2125;         // wParam browser id, lParam CefString* main-frame URL
constexpr UINT WM_WEB_LOAD_ERROR = 2127;       // wParam browser id
constexpr UINT WM_WEB_BROWSER_CREATED = 2129;  // wParam browser id
constexpr UINT WM_WEB_BROWSER_CLOSING = 2130;  // wParam browser id
constexpr UINT WM_WEB_BROWSER_CLOSED = 2131;   // no parameters
constexpr UINT WM_WEB_LOAD_URL = 2136;         // lParam CefString* URL
constexpr UINT WM_WEB_REFRESH_PARTICIPANTS = 2138;
constexpr UINT WM_WEB_REFRESH_USER_STATUS = 2139;    // wParam Json::Value*
constexpr UINT WM_WEB_UPDATE_SCHEDULE = 2146;        // main window: refresh the schedule page
constexpr UINT WM_WEB_CHAT_MESSAGE = 2147;           // wParam Json::Value*
constexpr UINT WM_WEB_CHAT_STATUS = 2148;            // wParam Json::Value*
constexpr UINT WM_WEB_WEBINAR_PROMPT = 2149;         // wParam, lParam integers
constexpr UINT WM_WEB_WEBINAR_STATUS = 2150;         // wParam integer
constexpr UINT WM_WEB_ATTENDEE_AUDIO_STATUS = 2151;  // wParam Json::Value*
constexpr UINT WM_WEB_RAISE_HAND_STATUS = 2152;      // wParam Json::Value*
constexpr UINT WM_WEB_RECORD_PRIVILEGE = 2156;       // wParam flag, lParam integer
constexpr UINT WM_WEB_USER_NAME_CHANGED = 2157;      // wParam user id, lParam std::wstring* name
constexpr UINT WM_WEB_REFRESH_VOICE_MEETING = 2161;  // wParam std::wstring*
constexpr UINT WM_WEB_QA_CONNECT_STATUS = 2162;      // wParam integer
constexpr UINT WM_WEB_QA_ADD_QUESTION = 2163;        // wParam std::wstring* question id
constexpr UINT WM_WEB_QA_ADD_ANSWER = 2164;          // wParam std::wstring* question id
constexpr UINT WM_WEB_QA_QUESTION_STATUS = 2165;     // wParam std::wstring* question id, lParam integer
constexpr UINT WM_WEB_QA_UPVOTE = 2166;              // wParam std::wstring* question id, lParam flag
constexpr UINT WM_WEB_QA_REVOKE_UPVOTE = 2167;       // wParam std::wstring* question id, lParam flag
constexpr UINT WM_WEB_QA_MEETING_STATUS = 2168;      // wParam, lParam integers
constexpr UINT WM_WEB_QA_REFRESH = 2169;
constexpr UINT WM_WEB_MEETING_STATUS = 2170;  // wParam integer
constexpr UINT WM_WEB_BROADCAST_STATUS = 2173;
constexpr UINT WM_WEB_SIGN_IN_LIST = 2174;    // wParam std::wstring* JSON text
constexpr UINT WM_WEB_SIGN_IN_STATUS = 2175;  // wParam std::wstring* JSON text
constexpr UINT WM_WEB_USER_JOIN = 2180;       // wParam std::wstring*

// The ring window, the check-in prompt, the settings menu, the update progress and the
// network tool.
constexpr UINT WM_UPDATE_PROGRESS = 2427;  // update progress: wParam the percent downloaded
constexpr UINT WM_RING_CANCEL = 2483;  // ring window: wParam heap std::wstring, the withdrawn meeting's id
constexpr UINT WM_NETDETECT_RESULT = 2488;  // network tool: wParam the probe target 1 to 5
// Posted to the main window by its settings menu, no payload: open the window asked for.
constexpr UINT WM_UI_SETTINGS = 2429;
constexpr UINT WM_UI_CHECK_UPDATE = 2430;
constexpr UINT WM_UI_ABOUT = 2431;
constexpr UINT WM_UI_FEEDBACK = 2432;
constexpr UINT WM_UI_QUESTION = 2443;
constexpr UINT WM_UI_PRE_MEETING_SETTINGS = 2478;
constexpr UINT WM_UI_NETWORK_DETECTION = 2487;

// Cloud-recording downloads: the page bridge and the file page's download queue post these
// to the main window.
constexpr UINT WM_UI_DOWNLOAD_CLOUD_FILES = 2474;  // wParam heap std::wstring: a JSON array of files
constexpr UINT WM_UI_RUN_PAGE_JS = 2475;           // wParam heap std::wstring: a script for the file page
constexpr UINT WM_UI_CANCEL_DOWNLOAD = 2476;       // wParam heap std::wstring: ids split by "," (0: all)
constexpr UINT WM_UI_DOWNLOAD_STATUS = 2477;       // wParam event, lParam its value

// ---- The main window's page, command, update and subtitle messages -----------------------
// Contact block, no payload: toasts of the contact page.
constexpr UINT WM_CONTACT_SYNC_COMPLETE = 2324;
constexpr UINT WM_CONTACT_SYNC_FAILED = 2325;
constexpr UINT WM_CONTACT_INVALID_JSON = 2326;
// User-interface commands.
constexpr UINT WM_UI_OPEN_FOLDER = 2440;             // wParam heap std::wstring folder, lParam heap question
constexpr UINT WM_UI_DOWNLOAD_DONE = 2448;           // the update package is complete (automatic check)
constexpr UINT WM_UI_UPDATE_CHECKED = 2452;          // the version check's reply is in the update record
constexpr UINT WM_UI_SHOW_DOWNLOAD_PROGRESS = 2453;  // lParam 1 when the package is already complete
constexpr UINT WM_UI_UNMUTE_SELF = 2455;             // wParam user id
constexpr UINT WM_UI_STOP_LIVE = 2482;  // wParam start flag, lParam heap LiveStreamInfo
constexpr UINT WM_UI_END_BY_HOST = 2492;
constexpr UINT WM_UI_SUBTITLE_OFF = 2493;  // the meeting ended
constexpr UINT WM_UI_SUBTITLE_ON = 2494;   // the user is in the meeting
constexpr UINT WM_UI_MEETING_JOINED = 2495;
constexpr UINT WM_UI_CREATE_SUBTITLE_FRAMES = 2496;
// The meeting engine's meeting window, as the hook reports it (wParam the window).
constexpr UINT WM_SUBTITLE_MEETING_WND_MOVED = 2625;
constexpr UINT WM_SUBTITLE_MEETING_WND_SIZED = 2626;
constexpr UINT WM_SUBTITLE_MEETING_WND_SHOWN = 2627;
constexpr UINT WM_SUBTITLE_MEETING_WND_CREATED = 2628;
constexpr UINT WM_SUBTITLE_MEETING_WND_DESTROYED = 2629;
constexpr UINT WM_SUBTITLE_MEETING_WND_POS_CHANGED = 2636;
