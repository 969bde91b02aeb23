/*
 * Lets a test queue message-box answers beforehand and read the boxes afterwards; both live in the
 * log behind these calls.
 */
#include "win32/testing/MessageBoxes.h"

namespace win32::testing {

void ScriptMessageBoxAnswer(int answer) {
    detail::QueueMessageBoxAnswer(answer);
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    return detail::ShownMessageBoxes();
}

void ResetMessageBoxes() {
    detail::ResetMessageBoxes();
}

}  // namespace win32::testing
