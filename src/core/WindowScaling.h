#pragma once
// The scaling rule that every window applies in its set-up: the main monitor's DPI turned
// into the DPI the window's layout uses. Window thread only.

namespace DuiLib {
class CPaintManagerUI;
}

// factor = dpi / 96; 2.25, 2.75 and 3.25 are raised by 0.25; above 3.5 it is 3.5; the
// result is factor * 96, truncated (216 -> 240, 264 -> 288, 312 -> 336, 480 -> 336).
int ScaledWindowDpi(int monitorDpi);

// Sets the window's DPI from the main monitor's by the rule above; on Windows XP
// (GetWinVersionClass() == 2) the window keeps its DPI.
void ApplyWindowScaling(DuiLib::CPaintManagerUI& manager);
