#pragma once
// The library's plain types: thread names, error codes, load transitions, dialog kinds,
// context-menu flags and command ids, event flags, log severities, download interruptions,
// and the structures that start the runtime and create browsers. Values as the library
// defines them.

#include <cstdint>

#include "cef/String.h"
#include "win32/Types.h"

using cef_window_handle_t = HWND;

// The threads of the runtime that tasks can be posted to.
enum cef_thread_id_t {
    TID_UI,        // the browser's user-interface thread: every handler call of the client
    TID_RENDERER,  // the in-process renderer: page script, V8 values and extensions
};

// Network and load errors (negative), as OnLoadError reports them.
enum cef_errorcode_t {
    ERR_NONE = 0,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_INVALID_ARGUMENT = -4,
    ERR_TIMED_OUT = -7,
    ERR_FILE_TOO_BIG = -8,
    ERR_BLOCKED_BY_CLIENT = -20,
    ERR_CONNECTION_CLOSED = -100,
    ERR_CONNECTION_RESET = -101,
    ERR_CONNECTION_REFUSED = -102,
    ERR_CONNECTION_ABORTED = -103,
    ERR_CONNECTION_FAILED = -104,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_SSL_PROTOCOL_ERROR = -107,
    ERR_ADDRESS_UNREACHABLE = -109,
    ERR_TUNNEL_CONNECTION_FAILED = -111,
    ERR_CONNECTION_TIMED_OUT = -118,
    ERR_PROXY_CONNECTION_FAILED = -130,
    ERR_CERT_COMMON_NAME_INVALID = -200,
    ERR_CERT_DATE_INVALID = -201,
    ERR_CERT_AUTHORITY_INVALID = -202,
    ERR_CERT_INVALID = -207,
    ERR_INVALID_URL = -300,
    ERR_DISALLOWED_URL_SCHEME = -301,
    ERR_UNKNOWN_URL_SCHEME = -302,
    ERR_TOO_MANY_REDIRECTS = -310,
    ERR_UNSAFE_REDIRECT = -311,
    ERR_INVALID_RESPONSE = -320,
    ERR_EMPTY_RESPONSE = -324,
    ERR_RESPONSE_HEADERS_TOO_BIG = -325,
    ERR_CONTENT_LENGTH_MISMATCH = -354,
    ERR_INCOMPLETE_CHUNKED_ENCODING = -355,
};

// Why a download stopped before it was complete.
enum cef_download_interrupt_reason_t {
    CEF_DOWNLOAD_INTERRUPT_REASON_NONE = 0,
    CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED = 1,
    CEF_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED = 2,
    CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE = 3,
    CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED = 20,
    CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_TIMEOUT = 21,
    CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED = 22,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED = 30,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_BAD_CONTENT = 33,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_UNAUTHORIZED = 34,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_CERT_PROBLEM = 35,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FORBIDDEN = 36,
    CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_CONTENT_LENGTH_MISMATCH = 38,
    CEF_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED = 40,
    CEF_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN = 41,
};

// How a navigation came about: a source value, optionally with qualifier bits.
enum cef_transition_type_t : uint32_t {
    TT_LINK = 0,
    TT_EXPLICIT = 1,
    TT_AUTO_SUBFRAME = 3,
    TT_MANUAL_SUBFRAME = 4,
    TT_FORM_SUBMIT = 7,
    TT_RELOAD = 8,
    TT_SOURCE_MASK = 0xFF,
    TT_CLIENT_REDIRECT_FLAG = 0x40000000,
    TT_SERVER_REDIRECT_FLAG = 0x80000000,
};

enum cef_jsdialog_type_t {
    JSDIALOGTYPE_ALERT = 0,
    JSDIALOGTYPE_CONFIRM,
    JSDIALOGTYPE_PROMPT,
};

// What was under the mouse when a context menu was asked for (combinable).
enum cef_context_menu_type_flags_t {
    CM_TYPEFLAG_NONE = 0,
    CM_TYPEFLAG_PAGE = 1 << 0,
    CM_TYPEFLAG_FRAME = 1 << 1,
    CM_TYPEFLAG_LINK = 1 << 2,
    CM_TYPEFLAG_MEDIA = 1 << 3,
    CM_TYPEFLAG_SELECTION = 1 << 4,
    CM_TYPEFLAG_EDITABLE = 1 << 5,
};

// The library's own context-menu commands; clients use ids from MENU_ID_USER_FIRST.
enum cef_menu_id_t {
    MENU_ID_BACK = 100,
    MENU_ID_FORWARD = 101,
    MENU_ID_RELOAD = 102,
    MENU_ID_RELOAD_NOCACHE = 103,
    MENU_ID_STOPLOAD = 104,
    MENU_ID_UNDO = 110,
    MENU_ID_REDO = 111,
    MENU_ID_CUT = 112,
    MENU_ID_COPY = 113,
    MENU_ID_PASTE = 114,
    MENU_ID_DELETE = 115,
    MENU_ID_SELECT_ALL = 116,
    MENU_ID_FIND = 130,
    MENU_ID_PRINT = 131,
    MENU_ID_VIEW_SOURCE = 132,
    MENU_ID_USER_FIRST = 26500,
    MENU_ID_USER_LAST = 28500,
};

enum cef_menu_item_type_t {
    MENUITEMTYPE_NONE,
    MENUITEMTYPE_COMMAND,
    MENUITEMTYPE_CHECK,
    MENUITEMTYPE_RADIO,
    MENUITEMTYPE_SEPARATOR,
    MENUITEMTYPE_SUBMENU,
};

enum cef_event_flags_t {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
    EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
};

enum cef_log_severity_t {
    LOGSEVERITY_DEFAULT = 0,
    LOGSEVERITY_VERBOSE = 1,
    LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
    LOGSEVERITY_INFO = 2,
    LOGSEVERITY_WARNING = 3,
    LOGSEVERITY_ERROR = 4,
    LOGSEVERITY_FATAL = 5,
    LOGSEVERITY_DISABLE = 99,
};

// Where a page asked a new window to go.
enum cef_window_open_disposition_t {
    WOD_UNKNOWN,
    WOD_CURRENT_TAB,
    WOD_SINGLETON_TAB,
    WOD_NEW_FOREGROUND_TAB,
    WOD_NEW_BACKGROUND_TAB,
    WOD_NEW_POPUP,
    WOD_NEW_WINDOW,
};

using ErrorCode = cef_errorcode_t;
using TransitionType = cef_transition_type_t;
using JSDialogType = cef_jsdialog_type_t;
using EventFlags = cef_event_flags_t;
using WindowOpenDisposition = cef_window_open_disposition_t;

struct CefPoint {
    int x = 0;
    int y = 0;
};

struct CefRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The process's entry arguments; the command line itself is read with GetCommandLineW.
struct CefMainArgs {
    CefMainArgs() = default;
    explicit CefMainArgs(HINSTANCE instance) : instance(instance) {}
    HINSTANCE instance = nullptr;
};

// How the runtime runs. Every field keeps its zero default unless set.
struct CefSettings {
    int no_sandbox = 0;
    // The renderer runs in this process; the stand-in never starts sub-processes.
    int single_process = 0;
    // 1: the runtime runs its own user-interface thread, so the caller's thread pumps no
    // browser messages. The stand-in supports only this mode.
    int multi_threaded_message_loop = 0;
    // The runtime's own log: messages of this severity and above (LOGSEVERITY_DEFAULT: info).
    cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
    // Certificates are always verified; a non-zero value makes CefInitialize fail.
    int ignore_certificate_errors = 0;
    CefString locale;      // e.g. "zh-CN": sent as Accept-Language
    CefString user_agent;  // sent with every request; empty for the runtime's own
};

struct CefBrowserSettings {
    int minimum_font_size = 0;  // 0: the default
    int default_font_size = 0;
};

// The native window that hosts a browser: a child of a window of the client, or a popup.
struct CefWindowInfo {
    DWORD ex_style = 0;
    CefString window_name;
    DWORD style = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HWND parent_window = nullptr;
    HMENU menu = nullptr;

    // A visible child of `parent` at `rect` (in the parent's client coordinates).
    void SetAsChild(HWND parent, const CefRect& rect) {
        style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
        parent_window = parent;
        x = rect.x;
        y = rect.y;
        width = rect.width;
        height = rect.height;
    }
    // A visible overlapped window owned by `parent`, at the default place and size.
    void SetAsPopup(HWND parent, const CefString& windowName) {
        style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
        parent_window = parent;
        x = y = width = height = CW_USEDEFAULT;
        window_name = windowName;
    }
};

// What a page asked of a new window's shape.
struct CefPopupFeatures {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isPopup = false;
};
