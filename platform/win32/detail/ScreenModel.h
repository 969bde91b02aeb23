#pragma once
// Internal to the win32 stand-in: the screen model that window placement consults and that
// the testing library sets.

#include <vector>

#include "win32/Types.h"

namespace win32::detail {

struct MonitorLayout {
    RECT bounds;
    RECT workArea;
    UINT dpi = 96;
    bool primary = false;
};

RECT PrimaryWorkArea();
// The work area of the monitor nearest to `rect`.
RECT WorkAreaNearest(const RECT& rect);
// Replaces the monitors (the first is primary unless one says so); empty restores the default.
void SetMonitors(const std::vector<MonitorLayout>& monitors);
// Gives one monitor another DPI and sends WM_DPICHANGED to the top-level windows on it
// (see win32/testing/ScreenSetup.h). False for a handle that is no monitor.
bool ChangeMonitorDpi(HMONITOR monitor, UINT dpi);
POINT CursorPosition();
// The next `count` GetMonitorInfoW calls of this thread fail (tests).
void FailMonitorInfoCalls(int count);

}  // namespace win32::detail
