#pragma once
// The confirmation helpers the login and main windows call: open a confirmation over an
// owner, run it modally and return its close code. They belong with the windows they open,
// above the backend layer whose CBusinessLogic::CenterWindowOnMonitor places the general
// one; they hold no state. Main thread only.

#include <string>

#include "win32/Types.h"

// A CConfirmWnd with `title`, `content` and the buttons of the ConfirmWndButtons mask,
// created over `owner` with the common style, its buttons labelled `acceptText` and
// `cancelText`, run centred over the owner or its monitor. CLOSE_CODE_ACCEPT,
// CLOSE_CODE_CANCEL, 0 for the library's own close, or 0 when the window cannot be made.
UINT ShowConfirmWnd(HWND owner, const std::wstring& title, const std::wstring& content,
                    const std::wstring& acceptText, const std::wstring& cancelText, int buttons);

// A CGeneralConfirmWnd of `kind` (0: the account is signed in on another device) over
// `owner`, titled "GeneralConfirmWnd", placing itself. Its close code, or 0 when the window
// cannot be made.
UINT ShowGeneralConfirmWnd(HWND owner, const std::string& content, int kind);
