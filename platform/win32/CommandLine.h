#pragma once
// The process's command line. main() hands its arguments over once; GetCommandLineW then
// gives them back as one Windows-quoted line, and CommandLineToArgvW splits such a line by
// the Windows rules (quotes group, backslashes escape only before a quote). Thread-safe.

#include "win32/Types.h"

namespace win32 {

// Called once by main() before anything reads the command line (UTF-8 arguments).
void SetProcessArguments(int argc, const char* const* argv);

}  // namespace win32

LPWSTR GetCommandLineW();

// The argument vector, one block freed with LocalFree; null with ERROR_INVALID_PARAMETER
// for a null count pointer.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);
