#pragma once
// Activation controls for tests: the foreground lock (SetForegroundWindow fails while it is
// held, as when the system refuses to let a process take the foreground) and another
// application taking activation away.

namespace win32::testing {

void LockForeground(bool locked);

// The user switches to another program: the active window gets WM_ACTIVATE (WA_INACTIVE),
// the focus window WM_KILLFOCUS, and every top-level window WM_ACTIVATEAPP (FALSE).
void ActivateOtherApplication();

}  // namespace win32::testing
