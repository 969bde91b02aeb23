#pragma once
// The messages that the page bridge (the page object `app`) posts or sends to the main
// window, with what each carries. A heap payload is made by the bridge and deleted by the
// main window's handler on every path (by the bridge when the post fails); "sent" marks the
// two messages the bridge waits for, whose records may live on the bridge's stack.
// Browser strings are CefString, wide strings std::wstring, narrow ones std::string (UTF-8).

#include <string>

#include "core/WindowMessages.h"  // WM_JOIN_MEETING among them

constexpr UINT WM_LOGOUT_REQUEST = 4;  // no payload

// Page requests of the web-page block: wParam the window that hosts the calling page, lParam
// a heap CefString with a URL.
constexpr UINT WM_WEB_SHOW_HISTORY_MEETING_DETAILS = 2124;
constexpr UINT WM_WEB_SHOW_INDIVIDUAL_DIALOG = 2132;
constexpr UINT WM_WEB_SHOW_MY_MEETING_DIALOG = 2133;
constexpr UINT WM_WEB_SHOW_ADD_PARTICIPANT_DIALOG = 2135;

// In-meeting control.
constexpr UINT WM_WEB_SET_AS_HOST = 2140;        // wParam user id
constexpr UINT WM_WEB_REMOVE_USER = 2141;        // wParam user id
constexpr UINT WM_WEB_LOCK_MEETING = 2142;       // no payload
constexpr UINT WM_WEB_UNLOCK_MEETING = 2143;     // no payload
constexpr UINT WM_WEB_PLAY_CHIME = 2144;         // wParam 0 or 1
constexpr UINT WM_WEB_MUTE_ON_ENTRY = 2145;      // wParam 0 or 1
constexpr UINT WM_WEB_SEND_WEBINAR_CHAT = 2153;  // wParam HLVSDK::WebinarChatMessage*, lParam std::wstring*
constexpr UINT WM_WEB_RAISE_HAND = 2154;         // (0, 2) raise own, (0, 1) lower all, (user id, 0) lower one
constexpr UINT WM_WEB_CHANGE_USER_NAME = 2155;   // wParam std::wstring* name, lParam user id
constexpr UINT WM_WEB_RECORDING_PERMISSION = 2158;  // wParam user id, lParam 1 allow / 0 withdraw
constexpr UINT WM_WEB_SAVE_CHAT = 2159;             // no payload
constexpr UINT WM_WEB_JOIN_VOICE_MEETING = 2160;    // no payload (the id is in the session)

// Page hand-overs.
constexpr UINT WM_WEB_START_LIVE_STREAM = 2172;    // lParam autoClose
constexpr UINT WM_WEB_REGISTER_QVAULT = 2176;      // no payload
constexpr UINT WM_WEB_UPDATE_USER_INFO = 2177;     // lParam std::string* JSON
constexpr UINT WM_WEB_OPEN_LOCAL_BROWSER = 2178;   // lParam std::string* JSON
constexpr UINT WM_WEB_SHOW_TAB_TIP = 2179;         // no payload
constexpr UINT WM_WEB_OPEN_NATIVE_SETTING = 2181;  // no payload
constexpr UINT WM_WEB_SUBTITLE_CONFIG = 2182;      // lParam std::string* name of the changed setting

// The hidden IM page.
constexpr UINT WM_IM_RECEIVE_MESSAGES = 2224;      // lParam CefString* one message (JSON text)
constexpr UINT WM_IM_RECEIVE_CMD_MESSAGES = 2225;  // lParam CefString* one message (JSON text)
constexpr UINT WM_IM_DISCONNECT = 2226;            // sent; no payload
constexpr UINT WM_IM_CONNECT = 2227;
constexpr UINT WM_IM_LOGIN_FAIL = 2228;
constexpr UINT WM_IM_USER_NOT_FOUND = 2230;
constexpr UINT WM_IM_ERROR = 2231;  // wParam the IM error code
constexpr UINT WM_IM_OFFLINE = 2232;
constexpr UINT WM_IM_ONLINE = 2233;
constexpr UINT WM_IM_LOGIN_TIMEOUT = 2234;

constexpr UINT WM_CONTACT_CLOSE_VOICE_CONTROL = 2327;  // no payload

// User-interface commands.
constexpr UINT WM_UI_SKIP_TO_MEETING = 2433;         // lParam CefString* URL
constexpr UINT WM_UI_JUMP_TO_SCHEDULE = 2449;        // lParam CefString* URL
constexpr UINT WM_UI_QA_SETTING = 2454;              // wParam setting type 1-4, lParam 1 or 0
constexpr UINT WM_UI_ACCOUNT_INVALID = 2456;         // wParam std::wstring* message, lParam backend code
constexpr UINT WM_UI_WEBINAR_ATTENDEE_TALK = 2467;   // wParam user id, lParam type
constexpr UINT WM_UI_WEBINAR_PANELIST_VIDEO = 2468;  // wParam type
constexpr UINT WM_UI_WEBINAR_ATTENDEE_CHAT = 2469;   // wParam type
constexpr UINT WM_UI_REFRESH_TOKEN = 2470;           // no payload
constexpr UINT WM_UI_SPOTLIGHT_VIDEO = 2472;         // wParam user id, lParam 1 or 0
constexpr UINT WM_UI_CLOSE_FEEDBACK = 2480;          // no payload

// Meetings. A page's start is sent with its StartMeetingInfo on the bridge's stack (the
// handler copies the texts before it returns); a posted 9000 carries lParam 0. A page's join
// (WM_JOIN_MEETING, core/WindowMessages.h) waits in the session's pending record.
constexpr UINT WM_START_MEETING = 9000;  // wParam 0 (an instant meeting) or a meeting number
constexpr UINT WM_SHOW_SETTINGS = 9004;  // no payload

struct StartMeetingInfo {
    std::wstring topic;
    std::wstring participants;
};
