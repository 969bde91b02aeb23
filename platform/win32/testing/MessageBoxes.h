#pragma once
// Message-box scripting for tests: the answers the next boxes give, and the record of every
// box shown since the last reset. Thread-safe.

#include <string>
#include <vector>

#include "win32/Types.h"

namespace win32::testing {

struct ShownMessageBox {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    int answer = 0;
};

// The next box answers `answer` (queued in order); unscripted boxes answer their first button.
void ScriptMessageBoxAnswer(int answer);
std::vector<ShownMessageBox> ShownMessageBoxes();
// Forgets the record and any scripted answers left.
void ResetMessageBoxes();

}  // namespace win32::testing
