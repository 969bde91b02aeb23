/*
 * Reads and empties the clipboard through the ordinary clipboard calls, converting UTF-16 units to
 * wide characters on the way out.
 */
#include "win32/testing/Clipboard.h"

#include <cstring>

#include "win32/Clipboard.h"

namespace win32::testing {

std::optional<std::wstring> ClipboardText() {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const size_t bytes = GlobalSize(block);
        const auto* units = static_cast<const char16_t*>(GlobalLock(block));
        std::u16string utf16;
        // Stops at the zero unit or the block's end, so an unterminated block is not overrun; a
        // failed lock gives empty text rather than nullopt.
        for (size_t i = 0; units && i < bytes / 2 && units[i] != 0; ++i)
            utf16 += units[i];
        GlobalUnlock(block);
        std::wstring wide;
        for (size_t i = 0; i < utf16.size(); ++i) {
            char32_t c = utf16[i];
            // Joins a surrogate pair into one character: D83D DE00 becomes 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. An unpaired surrogate is copied as it is.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
                utf16[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
            wide += static_cast<wchar_t>(c);
        }
        text = wide;
    }
    CloseClipboard();
    return text;
}

void ClearClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

}  // namespace win32::testing
