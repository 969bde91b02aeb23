#include "duilib/detail/Utf8.h"

#include "win32/CodePage.h"

namespace DuiLib::detail {

// One call each into the system's lenient conversions, into a buffer of the largest size the
// result can have: a UTF-8 byte gives at most one wide character, a wide character at most
// four UTF-8 bytes.

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    std::wstring out(text.size(), L'\0');
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), size);
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return out;
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    std::string out(text.size() * 4, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return out;
}

}  // namespace DuiLib::detail
