/*
 * Declares a button whose state lives in two flags and a set of stored looks. Events reach
 * DoEvent, which updates the flags, and clicks from mouse or keyboard meet in Activate. Skin text
 * arrives through SetAttribute and ends in the same setters that code can call directly.
 */
#pragma once
// CButtonUI: a label the user clicks. A press and release over it (or the space key
// while it has the focus) raises "click". It keeps the images and colours of its
// states. Window thread only.

#include "duilib/Label.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();

    LPCTSTR GetClass() const override;
    // Answers "Button" itself and passes other names to the label, so a button can also be found
    // under the interfaces its base offers.
    LPVOID GetInterface(LPCTSTR name) override;

    // Returns false, raising no click, when the label refuses the activation.
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

    // The image getters return copies, which stay unchanged when the image is set again later.
    std::wstring GetNormalImage() const { return normalImage_; }
    void SetNormalImage(LPCTSTR image);
    std::wstring GetHotImage() const { return hotImage_; }
    void SetHotImage(LPCTSTR image);
    std::wstring GetPushedImage() const { return pushedImage_; }
    void SetPushedImage(LPCTSTR image);
    std::wstring GetFocusedImage() const { return focusedImage_; }
    void SetFocusedImage(LPCTSTR image);
    std::wstring GetDisabledImage() const { return disabledImage_; }
    void SetDisabledImage(LPCTSTR image);
    std::wstring GetForeImage() const { return foreImage_; }
    void SetForeImage(LPCTSTR image);
    std::wstring GetHotForeImage() const { return hotForeImage_; }
    void SetHotForeImage(LPCTSTR image);
    DWORD GetHotTextColor() const { return hotTextColor_; }
    void SetHotTextColor(DWORD color);
    DWORD GetPushedTextColor() const { return pushedTextColor_; }
    void SetPushedTextColor(DWORD color);
    DWORD GetFocusedTextColor() const { return focusedTextColor_; }
    void SetFocusedTextColor(DWORD color);
    DWORD GetHotBkColor() const { return hotBkColor_; }
    void SetHotBkColor(DWORD color);

    bool IsHot() const { return hot_; }
    bool IsPushed() const { return pushed_; }

private:
    std::wstring normalImage_;
    std::wstring hotImage_;
    std::wstring pushedImage_;
    std::wstring focusedImage_;
    std::wstring disabledImage_;
    std::wstring foreImage_;
    std::wstring hotForeImage_;
    // Zero is also what ParseColor gives for null text, so a null attribute value restores this
    // initial state.
    DWORD hotTextColor_ = 0;
    DWORD pushedTextColor_ = 0;
    DWORD focusedTextColor_ = 0;
    DWORD hotBkColor_ = 0;
    bool hot_ = false;
    // Set by a press inside the enabled button and kept until the release, wherever the mouse
    // moves meanwhile.
    bool pushed_ = false;
};

}  // namespace DuiLib
