#pragma once
// The program's entry, shaped as the GUI entry it was designed around: main() hands over
// the instance handle and the command line (win32/CommandLine.h). Brings the process up,
// runs the window loop, shuts down in a fixed order and, when the last window asked for it,
// starts the downloaded installer or the program again. Main thread.

#include "win32/Types.h"

// 0 for a normal end; 1 when the meeting engine could not be started.
int wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
