/*
 * Sets a selection as two offsets, start <= end and equal for a bare caret, and edits a text
 * through it; Backspace works by way of Replace, which leaves the caret behind the inserted piece.
 */
#include "duilib/detail/TextSelection.h"

#include <algorithm>

namespace DuiLib::detail {

void TextSelection::Set(const std::wstring& text, long from, long to) {
    long length = static_cast<long>(text.size());
    // An offset out of range means the end of the text: for "hello", 0 and -1 select 0 to 5.
    if (to < 0 || to > length) {
        to = length;
    }
    if (from < 0 || from > length) {
        from = length;
    }
    start = std::min(from, to);
    end = std::max(from, to);
}

void TextSelection::CaretToEnd(const std::wstring& text) {
    start = end = static_cast<long>(text.size());
}

bool TextSelection::Replace(std::wstring& text, const std::wstring& inserted, size_t limit) {
    long length = static_cast<long>(text.size());
    long from = std::min(start, length);
    long to = std::min(end, length);
    size_t kept = text.size() - static_cast<size_t>(to - from);
    std::wstring piece = inserted;
    // A limit of 0 means no limit. Replacing 1 to 3 of "abcdef" with "WXYZ" under a limit of 6
    // keeps 4 characters, so only "WX" goes in.
    if (limit > 0 && kept + piece.size() > limit) {
        piece.resize(limit > kept ? limit - kept : 0);
    }
    if (piece.empty() && from == to) {
        return false;
    }
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), piece);
    start = end = from + static_cast<long>(piece.size());
    return true;
}

bool TextSelection::Backspace(std::wstring& text) {
    // A bare caret first grows over the character to its left; at 0 it stays empty and Replace
    // returns false.
    if (start == end && start > 0) {
        --start;
    }
    return Replace(text, L"", 0);
}

}  // namespace DuiLib::detail
