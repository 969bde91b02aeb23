#pragma once
// CListUI: a vertical list of items (list elements or any control), with the item look
// (font, text style, markup rendering) in its list info and one selected item. Clicking
// an element selects it: "itemselect" from the list (wParam the new index, lParam the
// old one) and "itemclick" from the element. CListContainerElementUI is an item that
// holds other controls, as item skins build them. Window thread only.

#include "duilib/VerticalLayout.h"

namespace DuiLib {

struct TListInfoUI {
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding;
    DWORD dwTextColor = 0;
    DWORD dwSelectedTextColor = 0;
    DWORD dwBkColor = 0;
    DWORD dwSelectedBkColor = 0;
    bool bShowHtml = false;
    bool bMultiExpandable = false;
};

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    TListInfoUI* GetListInfo() { return &info_; }
    int GetCurSel() const { return current_; }
    // Selects an item (-1 clears the selection); false for an index without an item.
    bool SelectItem(int index, bool takeFocus = false);

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    TListInfoUI info_;
    int current_ = -1;
};

class CListContainerElementUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    CListUI* GetOwner() const;
    int GetIndex() const;
    bool IsSelected() const { return selected_; }
    void SetSelectedState(bool selected) { selected_ = selected; }
    bool Activate() override;
    void DoEvent(TEventUI& event) override;

private:
    bool selected_ = false;
    bool pressed_ = false;
};

}  // namespace DuiLib
