#pragma once
// The heap payloads of the main window's message blocks, for the messages whose handler
// does not act on them: each is freed as the type its sender allocated, so a message the
// window ignores (or whose handler is not part of this build yet) leaks nothing. A handler
// that takes a message over frees its payload itself and leaves this table.
// Main thread.

#include "win32/Types.h"

// Frees the payload of `message` as the table of its block names it; nothing for a message
// without one.
void FreeBlockPayload(UINT message, WPARAM wParam, LPARAM lParam);
