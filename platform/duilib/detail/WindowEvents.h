#pragma once
// Where the library tells an observer (the test driver) that a window starts its modal
// run: called on the window's thread right before the run's loop starts, so that
// anything the observer posts is handled inside the run. Internal to the library.

#include "win32/Types.h"

namespace DuiLib::detail {

using ModalRunObserver = void (*)(HWND window);

void SetModalRunObserver(ModalRunObserver observer);
void NotifyModalRun(HWND window);

}  // namespace DuiLib::detail
