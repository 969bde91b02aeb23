#pragma once
// The clipboard's text for tests: what CF_UNICODETEXT holds now (read without opening it),
// and a way to empty it between tests. Thread-safe.

#include <optional>
#include <string>

namespace win32::testing {

// The text up to its zero unit; nullopt when the clipboard holds no CF_UNICODETEXT.
std::optional<std::wstring> ClipboardText();
// Empties the clipboard (when no thread has it open).
void ClearClipboard();

}  // namespace win32::testing
