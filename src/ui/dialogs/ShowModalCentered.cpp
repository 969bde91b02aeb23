/*
 * Works out a position for an already created dialog from the caller's rectangle, moves it there
 * and runs its modal loop.
 */
#include "ui/dialogs/ShowModalCentered.h"

#include "win32/Screen.h"
#include "win32/WindowPlacement.h"

UINT ShowModalCentered(HWND caller, DuiLib::CWindowWnd& window) {
    RECT dialog;
    GetWindowRect(window.GetHWND(), &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT owner;
    GetWindowRect(caller, &owner);

    int x = 0;
    int y = 0;
    // Windows parks a minimised window near -32000, so both edges on an axis are negative; one
    // that merely sticks out past the left or top edge is still centred on.
    bool offScreen = (owner.right < 0 && owner.left < 0) || (owner.top < 0 && owner.bottom < 0);
    if (offScreen) {
        x = (screenWidth - width) / 2;
        y = (screenHeight - height) / 2;
    } else {
        // An owner at 100 that is 1000 wide and a dialog 400 wide give x = 100 + 600 / 2 = 400.
        x = owner.left + ((owner.right - owner.left) - width) / 2;
        y = owner.top + ((owner.bottom - owner.top) - height) / 2;
    }
    // Only the right and bottom edges are kept inside the screen.
    if (x + width > screenWidth) {
        x = screenWidth - width - 1;
    }
    if (y + height > screenHeight) {
        y = screenHeight - height - 1;
    }
    MoveWindow(window.GetHWND(), x, y, width, height, FALSE);
    SetWindowPos(window.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return window.ShowModal();
}
