/*
 * Keeps a progress value inside a settable range and takes its settings from skin attributes.
 * Value and limits all pass through SetValue, which clamps and repaints; names it does not know go
 * to the label class.
 */
#include "duilib/Progress.h"

#include <algorithm>
#include <cwchar>

#include "duilib/Attributes.h"

namespace DuiLib {

LPCTSTR CProgressUI::GetClass() const {
    return L"ProgressUI";
}

LPVOID CProgressUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Progress") == 0) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
    min_ = value;
    // Clamps the stored value again. Attribute order matters: a value set before a larger max is
    // cut to the old max and does not come back.
    SetValue(value_);
}

void CProgressUI::SetMaxValue(int value) {
    max_ = value;
    SetValue(value_);
}

void CProgressUI::SetValue(int value) {
    // With limits 0 and 100, 150 becomes 100. Should min exceed max, min wins.
    value_ = std::max(min_, std::min(value, max_));
    Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"hor") {
        SetHorizontal(ParseBool(value));
    } else if (key == L"min") {
        SetMinValue(ParseInt(value));
    } else if (key == L"max") {
        SetMaxValue(ParseInt(value));
    } else if (key == L"value") {
        SetValue(ParseInt(value));
    } else if (key == L"foreimage") {
        SetForeImage(value);
    } else if (key == L"isstretchfore") {
        SetStretchForeImage(ParseBool(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
