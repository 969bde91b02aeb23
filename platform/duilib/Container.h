#pragma once
// CContainerUI: a control that holds and owns child controls. A plain container places
// every child over its whole inner area (floating children at their "pos"); the layouts
// derived from it stack them. Removing a child deletes it unless asked not to. Hiding a
// container hides what it holds. Window thread only.

#include <memory>
#include <vector>

#include "duilib/Control.h"
#include "duilib/ScrollBar.h"

namespace DuiLib {

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    // Children. Add and AddAt refuse a null control or one that already has a parent.
    virtual CControlUI* GetItemAt(int index) const;
    virtual int GetItemIndex(CControlUI* control) const;
    virtual bool SetItemIndex(CControlUI* control, int index);
    virtual int GetCount() const { return static_cast<int>(items_.size()); }
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();
    void SetAutoDestroy(bool autoDestroy) { autoDestroy_ = autoDestroy; }
    bool IsAutoDestroy() const { return autoDestroy_; }

    // The first descendant of a name, in tree order.
    CControlUI* FindSubControl(LPCTSTR name) const;

    RECT GetInset() const;
    void SetInset(RECT rc);
    int GetChildPadding() const;
    void SetChildPadding(int padding);
    bool IsMouseChildEnabled() const { return mouseChildEnabled_; }
    void SetMouseChildEnabled(bool enabled = true) { mouseChildEnabled_ = enabled; }

    // Scrolling.
    void EnableScrollBar(bool vertical = true, bool horizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return vertical_.get(); }
    CScrollBarUI* GetHorizontalScrollBar() const { return horizontal_.get(); }
    SIZE GetScrollPos() const;
    SIZE GetScrollRange() const;
    void SetScrollPos(SIZE pos);
    void LineDown();
    void LineUp();
    void HomeUp();
    void EndDown();

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    CControlUI* FindControl(FindControlProc proc, LPVOID data, UINT flags) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

protected:
    // The area inside the inset, less the scroll offset.
    RECT InnerRect(RECT rc) const;
    void SetFloatChildPos(CControlUI* child);
    // Lays the children out one after the other along an axis (the stacking layouts).
    void SetStackedPos(RECT rc, bool needInvalidate, bool vertical);

    std::vector<CControlUI*> items_;

private:
    RECT inset_;
    int childPadding_ = 0;
    bool autoDestroy_ = true;
    bool mouseChildEnabled_ = true;
    std::unique_ptr<CScrollBarUI> vertical_;
    std::unique_ptr<CScrollBarUI> horizontal_;
};

}  // namespace DuiLib
