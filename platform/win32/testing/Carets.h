#pragma once
// The caret calls the process made, for tests of a caret rule: every HideCaret and ShowCaret
// that reached a window, in order. Thread-safe.

#include <vector>

#include "win32/detail/Records.h"

namespace win32::testing {

// One call: the window it named (null: the caret's own) and whether it showed the caret.
using CaretCall = win32::detail::CaretCall;

std::vector<CaretCall> CaretCalls();
void ClearCaretCalls();

}  // namespace win32::testing
