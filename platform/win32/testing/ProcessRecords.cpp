#include "win32/testing/ProcessRecords.h"

#include "win32/detail/Records.h"

namespace win32::testing {

std::vector<ShellCall> ShellCalls() {
    std::vector<ShellCall> out;
    for (const auto& call : detail::RecordedShellCalls())
        out.push_back(ShellCall{call.operation, call.file, call.parameters, call.directory, call.showCommand});
    return out;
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
