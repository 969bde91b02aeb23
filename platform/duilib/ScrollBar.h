#pragma once
// CScrollBarUI: the scroll state of a container (range, position, line size). Nothing
// is drawn; the owner container offsets its items by the position. Window thread only.

#include "duilib/Control.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    CContainerUI* GetOwner() const { return owner_; }
    void SetOwner(CContainerUI* owner) { owner_ = owner; }
    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }

    int GetScrollRange() const { return range_; }
    // A range below 0 reads as 0; the position is kept inside the range.
    void SetScrollRange(int range);
    int GetScrollPos() const { return pos_; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int size) { lineSize_ = size > 0 ? size : 1; }

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    CContainerUI* owner_ = nullptr;
    bool horizontal_ = false;
    int range_ = 100;
    int pos_ = 0;
    int lineSize_ = 8;
};

}  // namespace DuiLib
