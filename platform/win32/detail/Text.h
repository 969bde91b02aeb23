#pragma once
// Internal to the win32 stand-in: the text conversions its A functions and its log lines
// need. The ANSI code page is 936, converted with iconv per call; unconvertible input ends
// the output there, as the platform's lenient calls would leave it.

#include <algorithm>
#include <string>
#include <string_view>

namespace win32::detail {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::string WideToUtf8(std::wstring_view text);

// Copies `text` into a buffer of `count` elements, truncated and terminated; returns the
// number of elements copied (without the terminator).
template <typename Char>
int CopyTruncated(const std::basic_string<Char>& text, Char* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    const size_t length = std::min(text.size(), static_cast<size_t>(count - 1));
    text.copy(buffer, length);
    buffer[length] = Char();
    return static_cast<int>(length);
}

}  // namespace win32::detail
