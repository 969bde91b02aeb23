// CBusinessLogic::CenterWindowOnMonitor: placing a dialog over its owner and running it.

#include "core/Log.h"
#include "duilib/WindowWnd.h"
#include "net/BusinessLogic.h"
#include "win32/Screen.h"
#include "win32/WindowPlacement.h"

namespace {

// The work area of the owner's monitor. A monitor gone since its handle was taken answers
// nothing: the primary monitor's work area stands in, so the window still lands on a screen.
RECT OwnersWorkArea(HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    LOGW << "the owner's monitor cannot be read; the window is placed on the primary monitor";
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

}  // namespace

UINT CBusinessLogic::CenterWindowOnMonitor(HWND owner, DuiLib::CWindowWnd* window) {
    RECT dialog{};
    GetWindowRect(window->GetHWND(), &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    const RECT area = OwnersWorkArea(owner);
    // An owner whose rectangle cannot be read cannot hold the window: it goes to the monitor.
    RECT over{};
    const bool ownerKnown = GetWindowRect(owner, &over) != FALSE;

    // Only the owner's right and bottom edges are tested against the work area: an owner
    // that sticks out to the left or top still gets the window centred over itself.
    int x = !ownerKnown || width > over.right - over.left || over.right > area.right
                ? area.left + ((area.right - area.left) - width) / 2
                : over.left + ((over.right - over.left) - width) / 2;
    int y = !ownerKnown || height > over.bottom - over.top || over.bottom > area.bottom
                ? area.top + ((area.bottom - area.top) - height) / 2
                : over.top + ((over.bottom - over.top) - height) / 2;
    SetWindowPos(window->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    MoveWindow(window->GetHWND(), x, y, width, height, TRUE);
    return window->ShowModal();
}
