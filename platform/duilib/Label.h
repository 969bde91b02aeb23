#pragma once
// CLabelUI: a control that shows a text in one of the window's fonts, with a text style
// (alignment, single or multi line), padding and colours. With auto width it is as wide
// as its text measures. Colours are kept as given (a colour without alpha means an
// opaque one to a drawing backend). Window thread only.

#include "duilib/Control.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
public:
    CLabelUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    // Index into the window's font table; -1 = the default font. An index the table
    // lacks measures and draws with the default font.
    int GetFont() const { return font_; }
    void SetFont(int index);
    UINT GetTextStyle() const { return textStyle_; }
    void SetTextStyle(UINT style);
    RECT GetTextPadding() const;
    void SetTextPadding(RECT rc);
    DWORD GetTextColor() const { return textColor_; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return disabledTextColor_; }
    void SetDisabledTextColor(DWORD color);
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool showHtml = true);
    bool IsMultiLine() const { return (textStyle_ & DT_SINGLELINE) == 0; }
    void SetMultiLine(bool multiLine = true);
    bool GetAutoCalcWidth() const { return autoCalcWidth_; }
    void SetAutoCalcWidth(bool autoCalcWidth = true);

    // The text as shown: markup removed when the label renders markup.
    std::wstring GetShownText() const;
    // The shown text's size in the label's font and style.
    SIZE MeasureText() const;

    void SetText(LPCTSTR text) override;
    SIZE EstimateSize(SIZE available) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    int font_ = -1;
    UINT textStyle_ = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding_;
    DWORD textColor_ = 0;
    DWORD disabledTextColor_ = 0;
    bool showHtml_ = false;
    bool autoCalcWidth_ = false;
};

}  // namespace DuiLib
