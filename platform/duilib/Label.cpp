/*
 * Holds a text's font, style bits, padding and colours, and turns them into a width when the label
 * sizes itself. EstimateSize asks MeasureText, which measures the string from GetShownText, so
 * markup tags add no width when markup is on. Setters for the text, font and padding ask the
 * parent for a new layout only while autoCalcWidth_ is set, because otherwise the width does not
 * depend on them.
 */
#include "duilib/Label.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Markup.h"
#include "duilib/PaintManager.h"
#include "duilib/RenderEngine.h"

namespace DuiLib {

CLabelUI::CLabelUI() = default;

LPCTSTR CLabelUI::GetClass() const {
    return L"LabelUI";
}

LPVOID CLabelUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Label") == 0) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetFont(int index) {
    font_ = index;
    if (autoCalcWidth_) {
        NeedParentUpdate();
    }
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
    textStyle_ = style;
    Invalidate();
}

RECT CLabelUI::GetTextPadding() const {
    // The padding is stored unscaled and scaled on each read, so passing this result back to
    // SetTextPadding would scale it twice.
    return Scale(textPadding_);
}

void CLabelUI::SetTextPadding(RECT rc) {
    textPadding_ = rc;
    if (autoCalcWidth_) {
        NeedParentUpdate();
    }
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
    textColor_ = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    disabledTextColor_ = color;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool showHtml) {
    showHtml_ = showHtml;
    Invalidate();
}

void CLabelUI::SetMultiLine(bool multiLine) {
    // The two flags are switched as opposites, and IsMultiLine reads only DT_SINGLELINE. Alignment
    // bits are left alone: the initial DT_VCENTER | DT_SINGLELINE becomes DT_VCENTER |
    // DT_WORDBREAK, and switching back restores it.
    if (multiLine) {
        textStyle_ &= ~DT_SINGLELINE;
        textStyle_ |= DT_WORDBREAK;
    } else {
        textStyle_ |= DT_SINGLELINE;
        textStyle_ &= ~DT_WORDBREAK;
    }
    Invalidate();
}

void CLabelUI::SetAutoCalcWidth(bool autoCalcWidth) {
    autoCalcWidth_ = autoCalcWidth;
    // Needed in both directions, since turning auto width off also changes where the width comes
    // from.
    NeedParentUpdate();
}

std::wstring CLabelUI::GetShownText() const {
    return showHtml_ ? ParseMarkup(GetText()).plainText : GetText();
}

SIZE CLabelUI::MeasureText() const {
    std::wstring shown = GetShownText();
    return CRenderEngine::GetTextSize(nullptr, manager_, shown.c_str(), font_, textStyle_);
}

void CLabelUI::SetText(LPCTSTR text) {
    CControlUI::SetText(text);
    if (autoCalcWidth_) {
        NeedParentUpdate();
    }
}

SIZE CLabelUI::EstimateSize(SIZE available) {
    SIZE size = CControlUI::EstimateSize(available);
    if (autoCalcWidth_) {
        RECT padding = GetTextPadding();
        // Replaces the base width but keeps its height. The scaled padding is added to the
        // measured text: 60 with 4 on either side gives 68. The result is not limited to the
        // available width.
        size.cx = MeasureText().cx + padding.left + padding.right;
    }
    return size;
}

void CLabelUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    std::wstring text = value != nullptr ? value : L"";
    if (key == L"align") {
        // The old bits must go first, or DT_CENTER and DT_RIGHT could both end up set. DT_LEFT is
        // zero, so clearing alone already means left.
        textStyle_ &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (text.find(L"center") != std::wstring::npos) {
            textStyle_ |= DT_CENTER;
        } else if (text.find(L"right") != std::wstring::npos) {
            textStyle_ |= DT_RIGHT;
        } else {
            textStyle_ |= DT_LEFT;
        }
        Invalidate();
    } else if (key == L"valign") {
        textStyle_ &= ~(DT_VCENTER | DT_BOTTOM);
        // Substrings are matched, so "center" also covers "vcenter". A value that matches nothing
        // leaves both bits clear, which is top alignment.
        if (text.find(L"vcenter") != std::wstring::npos || text.find(L"center") != std::wstring::npos) {
            textStyle_ |= DT_VCENTER;
        } else if (text.find(L"bottom") != std::wstring::npos) {
            textStyle_ |= DT_BOTTOM;
        }
        Invalidate();
    } else if (key == L"endellipsis") {
        textStyle_ = ParseBool(value) ? (textStyle_ | DT_END_ELLIPSIS) : (textStyle_ & ~DT_END_ELLIPSIS);
    } else if (key == L"wordbreak" || key == L"multiline") {
        SetMultiLine(ParseBool(value));
    } else if (key == L"font") {
        SetFont(ParseInt(value));
    } else if (key == L"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (key == L"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(value));
    } else if (key == L"textpadding") {
        SetTextPadding(ParseRect(value));
    } else if (key == L"showhtml") {
        SetShowHtml(ParseBool(value));
    } else if (key == L"autocalcwidth") {
        SetAutoCalcWidth(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
