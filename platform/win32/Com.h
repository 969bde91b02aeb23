#pragma once
// COM initialisation of a thread. Nothing here needs an apartment; the stand-in counts the
// calls per thread so that pairs balance, and records the main thread's release as a
// life-cycle call (win32/PlatformTrace.h).

#include "win32/Types.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// S_OK for the thread's first initialisation, S_FALSE for a nested one.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
