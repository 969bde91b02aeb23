#pragma once
// The path of the running executable, as GetModuleFileName gives it. The stand-in knows
// one module, the executable (/proc/self/exe); any handle names it. Tests may place the
// executable elsewhere (win32/testing/SystemFacts.h). Thread-safe.

#include "win32/Types.h"

// Copies the path with its terminator and returns its length. When `size` is too small
// the path is cut to size - 1 characters and terminated, the result is `size` and the
// last error ERROR_INSUFFICIENT_BUFFER. The narrow form is in code page 936.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// The executable's module handle for a null name (the one module the stand-in knows, the
// instance handle its entry receives); null with ERROR_FILE_NOT_FOUND for any other name.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
