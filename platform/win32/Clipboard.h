#pragma once
// The clipboard, process-wide and headless: one thread at a time opens it (for a window or
// none), empties it to take it over, and puts data on it by format; the clipboard then owns
// each block it was given (GlobalMemory.h) and frees it when it is emptied again. Text is
// CF_UNICODETEXT: UTF-16 units ending in a zero unit, as the platform's wide text would be.
// Thread-safe. Tests read it through win32/testing/Clipboard.h.

#include "win32/GlobalMemory.h"
#include "win32/Types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// FALSE (ERROR_ACCESS_DENIED) while another thread has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Only while this thread has it open.
BOOL EmptyClipboard();
// Only while this thread has it open and emptied it; returns the block, or null.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Only while this thread has it open; the clipboard keeps the block.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
