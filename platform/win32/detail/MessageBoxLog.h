#pragma once
// Internal to the win32 stand-in: the record of message boxes shown and the answers tests
// scripted for the next ones.

#include <string>
#include <vector>

#include "win32/Types.h"

namespace win32::detail {

struct ShownMessageBox {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    int answer = 0;
};

void QueueMessageBoxAnswer(int answer);
std::vector<ShownMessageBox> ShownMessageBoxes();
void ResetMessageBoxes();

}  // namespace win32::detail
