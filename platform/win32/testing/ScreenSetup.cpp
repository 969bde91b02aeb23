/*
 * Describes a test's monitors and passes them to the screen model, which holds the state.
 * SetScreen builds a one-monitor list for SetMonitors, which copies it into the model's own layout
 * type.
 */
#include "win32/testing/ScreenSetup.h"

#include "win32/Screen.h"
#include "win32/detail/ScreenModel.h"

namespace win32::testing {

void SetScreen(int width, int height, UINT dpi, int taskBarHeight) {
    MonitorSetup monitor;
    monitor.bounds = RECT{0, 0, width, height};
    // A 1920x1080 screen with a 40-pixel task bar gets the work area (0, 0, 1920, 1040).
    monitor.workArea = RECT{0, 0, width, height - taskBarHeight};
    monitor.dpi = dpi;
    monitor.primary = true;
    SetMonitors({monitor});
}

void SetMonitors(const std::vector<MonitorSetup>& monitors) {
    std::vector<detail::MonitorLayout> layouts;
    for (const MonitorSetup& monitor : monitors) {
        detail::MonitorLayout layout;
        layout.bounds = monitor.bounds;
        layout.workArea = monitor.workArea;
        layout.dpi = monitor.dpi;
        layout.primary = monitor.primary;
        layouts.push_back(layout);
    }
    detail::SetMonitors(layouts);
}

bool SetMonitorDpi(HMONITOR monitor, UINT dpi) {
    return detail::ChangeMonitorDpi(monitor, dpi);
}

void FailMonitorInfoCalls(int count) {
    detail::FailMonitorInfoCalls(count);
}

void ResetScreen() {
    // The empty list stands for the default screen, not for a machine without monitors.
    detail::SetMonitors({});
    detail::FailMonitorInfoCalls(0);
    SetCursorPos(0, 0);
}

}  // namespace win32::testing
