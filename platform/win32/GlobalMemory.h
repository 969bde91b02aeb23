#pragma once
// Global memory blocks, as the clipboard takes and gives them: a movable block is a handle
// that GlobalLock turns into its bytes (locks nest) and GlobalFree releases. Thread-safe;
// a handle that is no block of GlobalAlloc fails (ERROR_INVALID_HANDLE).

#include <cstddef>

#include "win32/Types.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes`; null with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL block);
// FALSE once the last lock is gone (ERROR_SUCCESS), as on the real system.
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null on success.
HGLOBAL GlobalFree(HGLOBAL block);
