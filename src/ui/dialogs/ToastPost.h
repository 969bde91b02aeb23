#pragma once
// Asking a window (the main window) to show a toast: WM_UI_TOAST with the text on the heap,
// which the receiver frees; freed here when the post fails (the window is gone). Any thread.

#include <string>

#include "win32/Types.h"

void PostToast(HWND window, const std::wstring& text, LPARAM milliseconds);
