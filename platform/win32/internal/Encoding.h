#pragma once
// Text conversions inside the win32 stand-in, over its code-page calls: UTF-8 for what
// Linux hands over (paths, files, the environment) and code page 936 for the narrow ("A")
// functions. Lenient (invalid input becomes U+FFFD, a character code page 936 lacks its
// default character); never throws; thread-safe. Not part of the stand-in's interface:
// only its own sources include it.

#include <algorithm>
#include <string>
#include <string_view>

namespace win32::internal {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

std::wstring FromAnsi(std::string_view text);  // code page 936
std::string ToAnsi(std::wstring_view text);    // code page 936

// The text of a zero-terminated argument, empty for a null pointer.
inline std::wstring_view Arg(const wchar_t* text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}
inline std::string_view Arg(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// Copies `text` into a caller's buffer of `count` elements, truncated and terminated; returns
// the number of elements copied (without the terminator).
template <typename Char>
int CopyTruncated(const std::basic_string<Char>& text, Char* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    const size_t length = std::min(text.size(), static_cast<size_t>(count - 1));
    text.copy(buffer, length);
    buffer[length] = Char();
    return static_cast<int>(length);
}

}  // namespace win32::internal
