#pragma once
// The selection of a text box and the edits typing makes to its text: replace the
// selection, delete backwards, keep the caret at the selection's end. Shared by the
// edit and rich-edit controls. Internal to the library.

#include <string>

namespace DuiLib::detail {

struct TextSelection {
    long start = 0;
    long end = 0;

    // Clamps to the text; an end (or start) outside it means the end of the text.
    void Set(const std::wstring& text, long from, long to);
    void CaretToEnd(const std::wstring& text);
    // Replaces the selected part of `text` with `inserted`, cut so that the text holds at
    // most `limit` characters (0: no limit). False when nothing changed.
    bool Replace(std::wstring& text, const std::wstring& inserted, size_t limit);
    // Deletes the selection, or the character before the caret.
    bool Backspace(std::wstring& text);
};

}  // namespace DuiLib::detail
