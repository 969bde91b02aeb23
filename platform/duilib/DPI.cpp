/*
 * Converts between 96-dpi values and pixels with one rounding rule, MulDivRound, and looks up the
 * main monitor's DPI, falling back to the system DPI. SetScale takes a DPI, although GetScale
 * answers in percent.
 */
#include "duilib/DPI.h"

#include <cstdint>

#include "win32/Screen.h"

namespace DuiLib {

// The product is held in 64 bits so it cannot overflow before the division. Rounding works on the
// magnitude and the sign returns last: 5 * 144 / 96 is (720 + 48) / 96 = 8, and -5 gives -8. A
// zero divisor gives -1.
int MulDivRound(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t half = (c < 0 ? -c : c) / 2;
    bool negative = (product < 0) != (c < 0);
    int64_t magnitude = (product < 0 ? -product : product) + half;
    int64_t result = magnitude / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -result : result);
}

int CDPI::GetMainMonitorDPI() {
    POINT origin;
    HMONITOR primary = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (primary == nullptr || GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != 0 || dpiX == 0) {
        return static_cast<int>(GetDpiForSystem());
    }
    return static_cast<int>(dpiX);
}

int CDPI::GetScale() const {
    return MulDivRound(dpi_, 100, 96);
}

void CDPI::SetScale(int dpi) {
    dpi_ = dpi > 0 ? dpi : 96;
}

int CDPI::Scale(int value) const {
    return dpi_ == 96 ? value : MulDivRound(value, dpi_, 96);
}

RECT CDPI::Scale(RECT rc) const {
    rc.left = Scale(rc.left);
    rc.top = Scale(rc.top);
    rc.right = Scale(rc.right);
    rc.bottom = Scale(rc.bottom);
    return rc;
}

SIZE CDPI::Scale(SIZE size) const {
    size.cx = Scale(size.cx);
    size.cy = Scale(size.cy);
    return size;
}

int CDPI::ScaleBack(int value) const {
    return dpi_ == 96 ? value : MulDivRound(value, 96, dpi_);
}

}  // namespace DuiLib
