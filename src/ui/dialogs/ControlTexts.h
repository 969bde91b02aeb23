#pragma once
// A window's texts as a table: each control by name gets the language's text for its key,
// or the built-in default. A control the layout lacks is skipped. Window thread only.

#include <cstddef>

namespace DuiLib {
class CPaintManagerUI;
}

struct ControlText {
    const wchar_t* control;
    const char* key;
    const wchar_t* defaultText;
};

void SetControlTexts(const ControlText* texts, size_t count, DuiLib::CPaintManagerUI& manager);

template <size_t N>
void SetControlTexts(const ControlText (&texts)[N], DuiLib::CPaintManagerUI& manager) {
    SetControlTexts(texts, N, manager);
}
