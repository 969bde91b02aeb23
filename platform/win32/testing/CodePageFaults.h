#pragma once
// Fault injection for the code-page calls of win32/CodePage.h, for tests of the guarded
// conversions. Faults are scripted per thread, so tests running side by side never see
// each other's faults.

#include "win32/Types.h"

namespace win32::testing {

// The code-page call `callsFromNow` calls ahead on this thread (0: the next one) returns 0
// and sets `error` as the last error, whatever its input.
void FailCodePageCall(int callsFromNow, DWORD error);

// Forgets every scripted fault of this thread.
void ClearCodePageFaults();

}  // namespace win32::testing
