#include "win32/testing/MessageBoxes.h"

#include "win32/detail/MessageBoxLog.h"

namespace win32::testing {

void ScriptMessageBoxAnswer(int answer) {
    detail::QueueMessageBoxAnswer(answer);
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    std::vector<ShownMessageBox> out;
    for (const auto& shown : detail::ShownMessageBoxes())
        out.push_back(ShownMessageBox{shown.owner, shown.text, shown.caption, shown.type, shown.answer});
    return out;
}

void ResetMessageBoxes() {
    detail::ResetMessageBoxes();
}

}  // namespace win32::testing
