#pragma once
// Internal to the win32 stand-in: activation changes that creation, destruction and show
// states trigger.

#include "win32/Types.h"

namespace win32::detail {

// Makes `next` (a top-level window, or null: the application loses activation) the active
// window, with the messages of win32/Activation.h.
void ChangeActivation(HWND next);

// `leaving` is hidden, minimised or destroyed: when it (or a window it owns) is active,
// activation passes to its owner, else to the frontmost visible, enabled top-level window.
void PassActivationOn(HWND leaving);

}  // namespace win32::detail
