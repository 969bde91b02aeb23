#pragma once
// CTabLayoutUI: pages of which one is shown. The "selectedid" attribute (or SelectItem)
// chooses the page; the others are hidden. Selecting raises "tabselect" (wParam the new
// index, lParam the old one). Window thread only.

#include "duilib/Container.h"

namespace DuiLib {

class CTabLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const { return current_; }
    // False for an index without a page; selecting the shown page again changes nothing.
    virtual bool SelectItem(int index);
    virtual bool SelectItem(CControlUI* control);

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    void ShowOnly(int index);

    int current_ = -1;
};

}  // namespace DuiLib
