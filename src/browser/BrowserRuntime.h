#pragma once
// The embedded browser's runtime in the client's life: the sub-process check at the very
// start, one start before the first main window (single process, its own message-loop
// thread, so the main thread pumps nothing for it; errors-only logging; certificate errors
// not ignored; the user-interface language and the client's user agent), and one end after
// the last window, before the managers the pages reach are released. Main thread only.

#include "win32/Types.h"

// -1 in the client's own process; otherwise the exit code of the runtime's sub-process,
// with which the process ends at once.
int RunBrowserSubProcess(HINSTANCE instance);

// Starts the runtime unless it runs already (later main windows find it running).
void StartBrowserRuntime(HINSTANCE instance);

// Ends the runtime when it was started: the browsers still open are closed first.
void StopBrowserRuntime();
