/*
 * Converts between wide strings and UTF-8 or code page 936 text. The four public functions only
 * choose the code page; Decode and Encode do the work.
 */
#include "win32/internal/Encoding.h"

#include "win32/CodePage.h"

namespace win32::internal {

namespace {

// The first call measures and the second fills a string of that size. The explicit size keeps a
// terminator out of the count. A failed conversion gives an empty string, just as empty input
// does.
std::wstring Decode(UINT codePage, std::string_view text) {
    if (text.empty())
        return L"";
    auto size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring out(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length > 0 && MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), length) != length)
        return L"";
    return out;
}

std::string Encode(UINT codePage, std::wstring_view text) {
    if (text.empty())
        return "";
    auto size = static_cast<int>(text.size());
    int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0 &&
        WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), length, nullptr, nullptr) != length)
        return "";
    return out;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    return Encode(CP_UTF8, text);
}

std::wstring FromUtf8(std::string_view text) {
    return Decode(CP_UTF8, text);
}

// "Ansi" is fixed to code page 936 here, whatever the process's locale.
std::wstring FromAnsi(std::string_view text) {
    return Decode(CP_936, text);
}

std::string ToAnsi(std::wstring_view text) {
    return Encode(CP_936, text);
}

}  // namespace win32::internal
