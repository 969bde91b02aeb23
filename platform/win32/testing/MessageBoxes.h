#pragma once
// Message-box scripting for tests: the answers the next boxes give, and the record of every
// box shown since the last reset. Thread-safe.

#include <vector>

#include "win32/detail/MessageBoxLog.h"

namespace win32::testing {

// One box as shown: owner, text, caption, type and the answer it gave.
using ShownMessageBox = win32::detail::ShownMessageBox;

// The next box answers `answer` (queued in order); unscripted boxes answer their first button.
void ScriptMessageBoxAnswer(int answer);
std::vector<ShownMessageBox> ShownMessageBoxes();
// Forgets the record and any scripted answers left.
void ResetMessageBoxes();

}  // namespace win32::testing
