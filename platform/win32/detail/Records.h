#pragma once
// Internal to the win32 stand-in: the records tests read through
// win32/testing/ProcessRecords.h (shell calls, platform life-cycle calls) and
// win32/testing/Carets.h (caret calls), and the switch that keeps programs from starting
// under test.

#include <string>
#include <vector>

#include "win32/Types.h"

namespace win32::detail {

struct ShellCall {
    std::wstring operation;
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    INT showCommand = 0;
};

void RecordShellCall(ShellCall call);
std::vector<ShellCall> RecordedShellCalls();
void ClearShellCalls();

// HideCaret (show false) or ShowCaret (show true) on a window, null for the caret's own.
struct CaretCall {
    HWND window = nullptr;
    bool show = false;
};

void RecordCaretCall(CaretCall call);
std::vector<CaretCall> RecordedCaretCalls();
void ClearCaretCalls();

bool ShellStartsPrograms();
void SetShellStartsPrograms(bool start);

std::vector<std::string> RecordedPlatformCalls();
void ClearPlatformCalls();

}  // namespace win32::detail
