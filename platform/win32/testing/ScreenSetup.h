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
void ResetScreen();

}  // namespace win32::testing
