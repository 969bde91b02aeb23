#pragma once
// CDPI: the DPI a window's paint manager lays its controls out for, and the scaling of
// 96-dpi skin values to pixels at that DPI. GetMainMonitorDPI reads the screen model of
// the win32 layer. Window thread only (GetMainMonitorDPI: any thread).

#include "duilib/Defs.h"

namespace DuiLib {

class CDPI {
public:
    static int GetMainMonitorDPI();

    int GetDPI() const { return dpi_; }
    // The scale in percent of 96 dpi (144 dpi: 150).
    int GetScale() const;
    void SetScale(int dpi);

    int Scale(int value) const;
    RECT Scale(RECT rc) const;
    SIZE Scale(SIZE size) const;
    int ScaleBack(int value) const;

private:
    int dpi_ = 96;
};

// a * b / c rounded half away from zero, as window code expects of size arithmetic.
int MulDivRound(int a, int b, int c);

}  // namespace DuiLib
