#pragma once
// COptionUI: a button with a selected state; CCheckBoxUI is the same as a check box.
// A click raises "click" first and then changes the state, which raises
// "selectchanged": a handler of "click" reads the state from before the click. Options
// of one group are exclusive; a click on a selected option of a group keeps it
// selected. Window thread only.

#include "duilib/Button.h"

namespace DuiLib {

class COptionUI : public CButtonUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    std::wstring GetGroup() const { return group_; }
    void SetGroup(LPCTSTR group);
    bool IsSelected() const { return selected_; }
    // Raises "selectchanged" (when the state changes and triggerEvent is set); selecting
    // an option of a group clears the others of the group.
    virtual void Selected(bool selected, bool triggerEvent = true);

    std::wstring GetSelectedImage() const { return selectedImage_; }
    void SetSelectedImage(LPCTSTR image) { selectedImage_ = image != nullptr ? image : L""; }
    DWORD GetSelectedTextColor() const { return selectedTextColor_; }
    void SetSelectedTextColor(DWORD color) { selectedTextColor_ = color; }
    DWORD GetSelectedBkColor() const { return selectedBkColor_; }
    void SetSelectedBkColor(DWORD color) { selectedBkColor_ = color; }

    bool Activate() override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    std::wstring group_;
    bool selected_ = false;
    std::wstring selectedImage_;
    DWORD selectedTextColor_ = 0;
    DWORD selectedBkColor_ = 0;
};

class CCheckBoxUI : public COptionUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check, bool triggerEvent = true) { Selected(check, triggerEvent); }
};

}  // namespace DuiLib
