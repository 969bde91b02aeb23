#pragma once
// UTF-8 to and from the library's wide text, for skin files and file names. Malformed
// input never fails: a bad sequence becomes U+FFFD (the system code-page calls do the work).
// Internal to the library; any thread.

#include <string>

namespace DuiLib::detail {

std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace DuiLib::detail
