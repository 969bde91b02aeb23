#pragma once
// The heap payloads of the main window's message blocks: each is freed as the type its sender
// allocated, so a message the window ignores, or one still queued when the window goes away,
// leaks nothing. A handler that takes a message over frees its payload itself.
// Main thread.

#include "win32/Types.h"

// Frees the payload of `message` as the table of its block names it; nothing for a message
// without one.
void FreeBlockPayload(UINT message, WPARAM wParam, LPARAM lParam);

// Takes every message of the table still queued for `window` out of its queue and frees its
// payload: a window that is going away would otherwise lose them with their heap.
void DropQueuedBlockPayloads(HWND window);
