/*
 * Gives tests the caret calls recorded elsewhere, keeping no state itself.
 */
#include "win32/testing/Carets.h"

namespace win32::testing {

std::vector<CaretCall> CaretCalls() {
    return detail::RecordedCaretCalls();
}

void ClearCaretCalls() {
    detail::ClearCaretCalls();
}

}  // namespace win32::testing
