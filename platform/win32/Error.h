#pragma once
// The calling thread's last error code, as the stand-in's functions set it.

#include "win32/Types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
