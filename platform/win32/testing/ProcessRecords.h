#pragma once
// What the process asked of the platform, for tests: the shell calls made (and a switch
// that records them without starting anything), and the ordered life-cycle calls of the
// stand-ins (win32/PlatformTrace.h). Thread-safe.

#include <string>
#include <vector>

#include "win32/detail/Records.h"

namespace win32::testing {

// One ShellExecute or WinExec call: operation, file, parameters, directory, show command.
using ShellCall = win32::detail::ShellCall;

std::vector<ShellCall> ShellCalls();
// false: ShellExecuteW and WinExec record and succeed, but start nothing.
void SetShellStartsPrograms(bool start);

std::vector<std::string> PlatformCalls();
// Forgets both records.
void ClearProcessRecords();

}  // namespace win32::testing
