#pragma once
// The shell's "open" and program starts. Nothing ever runs through a command interpreter:
//   - an http or https address, or an existing folder, is opened with xdg-open;
//   - "explorer.exe" with "/select," and a path opens the folder that holds the path;
//   - an executable file is started directly, its parameters split into an argument
//     vector by the Windows rules (posix_spawn).
// Anything else fails (result 2, file not found). Every call is recorded for tests, which
// may also keep programs from actually starting (win32/testing/Shell.h). Thread-safe.

#include "win32/Types.h"

// Returns a value above 32 on success, as the shell does; 2 when nothing could be opened.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);

// Starts the program named by the first argument of a Windows-quoted command line (code
// page 936). Returns a value above 31 on success, 2 when the program does not exist.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
