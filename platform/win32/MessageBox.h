#pragma once
// Message boxes, headless: each one is logged and recorded, and returns at once with the
// answer a test scripted, or by default the first button of its type (IDOK for MB_OK and
// MB_OKCANCEL, IDYES for MB_YESNO[CANCEL], IDABORT, IDRETRY, IDCANCEL for
// MB_CANCELTRYCONTINUE). Thread-safe. See win32/testing/MessageBoxes.h.

#include "win32/Types.h"

// A null caption is shown as "Error", as on the real system.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
