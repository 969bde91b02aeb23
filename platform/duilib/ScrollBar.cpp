/*
 * Holds a scroll position that stays between 0 and the range, whichever of the two is changed.
 * Skin attributes go through the same setters as code does, so they get the same limits.
 */
#include "duilib/ScrollBar.h"

#include <cwchar>

#include "duilib/Attributes.h"

namespace DuiLib {

LPCTSTR CScrollBarUI::GetClass() const {
    return L"ScrollBarUI";
}

LPVOID CScrollBarUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"ScrollBar") == 0) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetScrollRange(int range) {
    range_ = range < 0 ? 0 : range;
    // Shrinking the range pulls the position along: at position 80, a new range of 50 leaves 50.
    if (pos_ > range_) {
        pos_ = range_;
    }
}

void CScrollBarUI::SetScrollPos(int pos) {
    if (pos < 0) {
        pos = 0;
    }
    if (pos > range_) {
        pos = range_;
    }
    pos_ = pos;
}

void CScrollBarUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name != nullptr && std::wcscmp(name, L"range") == 0) {
        SetScrollRange(ParseInt(value));
    } else if (name != nullptr && std::wcscmp(name, L"value") == 0) {
        // The value is limited by the range known at this moment. With the default range of 100,
        // "value" 150 followed by "range" 200 ends at 100, so the range has to come first.
        SetScrollPos(ParseInt(value));
    } else if (name != nullptr && std::wcscmp(name, L"linesize") == 0) {
        SetLineSize(ParseInt(value));
    } else if (name != nullptr && std::wcscmp(name, L"hor") == 0) {
        SetHorizontal(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
