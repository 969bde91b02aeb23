#pragma once
// The take-over question's message (WM_KICKING_CONFIRM, core/WindowMessages.h) that the login
// and the main window receive: a window that goes frees the login data of the questions still
// queued for it, unasked. On the window's own thread.

#include "win32/Types.h"

void DropQueuedTakeOverQuestions(HWND window);
