#pragma once
// The calling thread's identity, sleeping, and the millisecond tick count. Safe on every
// thread. Thread ids are the kernel's; the tick count is the monotonic clock (it never
// follows a test's manual timer clock).

#include "win32/Types.h"

DWORD GetCurrentThreadId();

// Blocks the calling thread; it handles no messages meanwhile.
void Sleep(DWORD milliseconds);

// Milliseconds since an arbitrary start; GetTickCount wraps after about 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
