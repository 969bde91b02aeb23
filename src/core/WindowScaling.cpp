/*
 * Derives a window's layout DPI from the main monitor's and hands it to the paint manager.
 */
#include "core/WindowScaling.h"

#include "core/SystemHelpers.h"
#include "duilib/DPI.h"
#include "duilib/PaintManager.h"

int ScaledWindowDpi(int monitorDpi) {
    double factor = monitorDpi / 96.0;
    // Exact comparison works because quarters are exact in binary: 216 / 96.0 is precisely 2.25.
    if (factor == 2.25 || factor == 2.75 || factor == 3.25)
        factor += 0.25;
    if (factor > 3.5)
        factor = 3.5;
    return static_cast<int>(factor * 96);
}

void ApplyWindowScaling(DuiLib::CPaintManagerUI& manager) {
    if (GetWinVersionClass() == 2)
        return;
    manager.SetDPI(ScaledWindowDpi(DuiLib::CDPI::GetMainMonitorDPI()));
}
