/*
 * Relays the shell and platform call records to tests; clearing them leaves the switch set by
 * SetShellStartsPrograms as it was.
 */
#include "win32/testing/ProcessRecords.h"

namespace win32::testing {

std::vector<ShellCall> ShellCalls() {
    return detail::RecordedShellCalls();
}

void SetShellStartsPrograms(bool start) {
    detail::SetShellStartsPrograms(start);
}

std::vector<std::string> PlatformCalls() {
    return detail::RecordedPlatformCalls();
}

void ClearProcessRecords() {
    detail::ClearShellCalls();
    detail::ClearPlatformCalls();
}

}  // namespace win32::testing
