#pragma once
// CProgressUI: a bar showing a value between a minimum and a maximum, with its
// foreground image and whether that image is stretched to the value. Setting the value
// keeps it inside the range. Window thread only.

#include "duilib/Label.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal = true) { horizontal_ = horizontal; }
    int GetMinValue() const { return min_; }
    void SetMinValue(int value);
    int GetMaxValue() const { return max_; }
    void SetMaxValue(int value);
    int GetValue() const { return value_; }
    void SetValue(int value);
    std::wstring GetForeImage() const { return foreImage_; }
    void SetForeImage(LPCTSTR image) { foreImage_ = image != nullptr ? image : L""; }
    bool IsStretchForeImage() const { return stretchFore_; }
    void SetStretchForeImage(bool stretch = true) { stretchFore_ = stretch; }

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    bool horizontal_ = true;
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    std::wstring foreImage_;
    bool stretchFore_ = true;
};

}  // namespace DuiLib
