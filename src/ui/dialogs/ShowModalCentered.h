#pragma once
// Running a dialog modally over the window that opens it (the main window, or the login
// window over itself): centred over that window, on the primary screen when that window
// is off-screen (minimised), kept from crossing the screen's right and bottom edges, on
// top of the Z order. Returns the dialog's close code. Main thread only.

#include "duilib/WindowWnd.h"

UINT ShowModalCentered(HWND caller, DuiLib::CWindowWnd& window);
