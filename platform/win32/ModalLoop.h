#pragma once
// The modal run a window library builds its ShowModal on. Runs on the window's own thread.

#include <functional>

#include "win32/Types.h"

namespace win32 {

// Shows the window (SW_SHOWNORMAL), disables its owner (if any and enabled), and handles
// every message of the thread - sent, posted, timers, for any window - until the window is
// destroyed. The owner is re-enabled as the window goes, before activation passes to it.
// Returns the close code: the wParam of the last WM_CLOSE the window received (posted or
// sent), so a bare WM_CLOSE gives 0. Runs nest: an inner run ends before the outer one can.
// A quit request ends the run early (the window stays) and is passed on to the outer loop.
// `preTranslate`, when given, sees each posted message first; returning true means it was
// handled and is not dispatched. Returns -1 for a window that is not the calling thread's.
INT_PTR RunModalLoop(HWND window, const std::function<bool(MSG&)>& preTranslate = {});

}  // namespace win32
