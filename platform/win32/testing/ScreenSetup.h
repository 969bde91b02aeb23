#pragma once
// Screen set-up for tests: monitors, work areas, DPI. Changes apply process-wide at once.

#include <vector>

#include "win32/Types.h"

namespace win32::testing {

struct MonitorSetup {
    RECT bounds;
    RECT workArea;
    UINT dpi = 96;
    bool primary = false;  // the first monitor is primary when none says so
};

// One primary monitor at (0, 0); the work area leaves `taskBarHeight` pixels at the bottom.
void SetScreen(int width, int height, UINT dpi = 96, int taskBarHeight = 40);
void SetMonitors(const std::vector<MonitorSetup>& monitors);
// The next `count` GetMonitorInfoW calls on this thread fail, as they do for a monitor
// unplugged after its handle was taken (0 clears it).
void FailMonitorInfoCalls(int count);
// Back to 1920x1080 at 96 dpi, work area (0, 0, 1920, 1040), cursor at (0, 0).
// SetScreen, SetMonitors and ResetScreen replace the screen without telling the windows.
void ResetScreen();

// The user changes one monitor's scaling: it keeps its handle and area and takes `dpi`; every
// top-level window on it (MonitorFromWindow, nearest) is sent WM_DPICHANGED with the new
// DPI in both halves of wParam and, in lParam, a RECT* suggesting the window's rectangle
// scaled to the new DPI, its top-left corner kept. Nothing is sent when the DPI stays.
// Sent, not posted: returns once each window handled it, so a window of another thread
// must be pumping. False for a handle that is no monitor, or a DPI of 0.
bool SetMonitorDpi(HMONITOR monitor, UINT dpi);

}  // namespace win32::testing
