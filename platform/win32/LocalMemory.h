#pragma once
// Local memory blocks, as the stand-in's functions hand out buffers that the caller frees
// with LocalFree (data protection output, for one). Thread-safe.

#include <cstddef>

#include "win32/Types.h"

using HLOCAL = void*;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A block of `bytes` (zeroed with LMEM_ZEROINIT); nullptr with ERROR_NOT_ENOUGH_MEMORY.
HLOCAL LocalAlloc(UINT flags, size_t bytes);
// Frees a block of LocalAlloc; returns nullptr on success (also for nullptr).
HLOCAL LocalFree(HLOCAL block);

// Zeroes memory in a way the compiler cannot drop.
void SecureZeroMemory(void* memory, size_t bytes);
