#pragma once
// Window classes: a name, a class style and the window procedure that windows of the class
// start with. Registration is process-wide and thread-safe; names compare without regard to
// case. Any number of windows may share one class.

#include "win32/Types.h"

// Returns the class atom, or 0 (ERROR_CLASS_ALREADY_EXISTS when the name is taken).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails with ERROR_CLASS_DOES_NOT_EXIST, or while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Fills `windowClass` for a registered class; returns its atom, or 0.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);

// GCL_STYLE, GCLP_WNDPROC, GCLP_HICON, GCLP_HICONSM of a window's class.
ULONG_PTR GetClassLongPtrW(HWND window, int index);
DWORD GetClassLongW(HWND window, int index);

// Copies the window's class name (truncated to count - 1 characters); returns its length, or 0.
int GetClassNameW(HWND window, LPWSTR buffer, int count);
// The same in the ANSI code page.
int GetClassNameA(HWND window, LPSTR buffer, int count);
