#pragma once
// Timers of the calling thread: WM_TIMER (wParam = id, lParam = the TIMERPROC) reaches any
// loop that runs on the thread, modal ones included, after the posted messages. A timer
// repeats until killed; a late one fires once and runs on from then. Periods are clamped to
// USER_TIMER_MINIMUM .. USER_TIMER_MAXIMUM. The stand-in never sets timers of its own.
// Tests can run a thread's timers on a manual clock (win32/testing/ManualClock.h).

#include "win32/Types.h"

// For a window of the calling thread: setting an id that is already set replaces it (new
// period and proc, counted from now); returns the id (1 for id 0). For no window: a new
// thread timer with a fresh id unless `id` names an existing thread timer. 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// FALSE when no such timer exists (harmless).
BOOL KillTimer(HWND window, UINT_PTR id);
