// CBusinessLogic::CenterWindowOnMonitor: placing a dialog over its owner and running it.

#include "duilib/WindowWnd.h"
#include "net/BusinessLogic.h"
#include "win32/Screen.h"
#include "win32/WindowPlacement.h"

UINT CBusinessLogic::CenterWindowOnMonitor(HWND owner, DuiLib::CWindowWnd* window) {
    RECT dialog;
    GetWindowRect(window->GetHWND(), &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    RECT over;
    GetWindowRect(owner, &over);
    MONITORINFO monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;

    // Only the owner's right and bottom edges are tested against the work area: an owner
    // that sticks out to the left or top still gets the window centred over itself.
    int x = width > over.right - over.left || over.right > area.right
                ? area.left + ((area.right - area.left) - width) / 2
                : over.left + ((over.right - over.left) - width) / 2;
    int y = height > over.bottom - over.top || over.bottom > area.bottom
                ? area.top + ((area.bottom - area.top) - height) / 2
                : over.top + ((over.bottom - over.top) - height) / 2;
    SetWindowPos(window->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    MoveWindow(window->GetHWND(), x, y, width, height, TRUE);
    return window->ShowModal();
}
