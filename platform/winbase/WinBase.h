#pragma once
// The kernel calls the telemetry library's platform pieces share: the calling thread's last
// error, debugger output and module look-up. This is the library's private copy, compiled
// into QueltSDK with hidden visibility; the client has its own (platform/win32).
// Every function is thread-safe.

#include "winbase/Types.h"

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NOT_FOUND = 1168;

DWORD GetLastError();
void SetLastError(DWORD error);

// Debugger output: each text goes to stderr in one write, wide text as UTF-8. Nothing is
// added to the text; callers end their lines themselves.
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

// Modules are looked up in the stand-in's own table (names compare case-insensitively),
// never in the process's dynamic symbols: "ntdll.dll" offers the MD5 entry points.
using FARPROC = void (*)();
HMODULE GetModuleHandleA(LPCSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
