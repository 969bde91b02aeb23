/*
 * Owns an ordered list of child controls, lays them out, and passes visibility, manager and
 * searches down the tree. Adding a child links it to this parent and to the manager if there is
 * one; removing it reverses that and, by default settings of the call, may delete it. Changes to
 * children, inset or scrolling end in NeedUpdate, and SetPos then places the children in the
 * inset, scrolled rectangle. Optional scroll bars supply the offset; a missing bar counts as
 * position 0.
 */
#include "duilib/Container.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children are deleted or detached here according to autoDestroy_, so none keeps a pointer to
    // a dead parent.
    RemoveAll();
}

LPCTSTR CContainerUI::GetClass() const {
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Container") == 0) {
        // Returned as an untyped pointer; FindSubControl casts it back to CContainerUI, so it must
        // be exactly that type here.
        return this;
    }
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return nullptr;
    }
    return items_[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    int current = GetItemIndex(control);
    if (current < 0 || index < 0 || index >= static_cast<int>(items_.size())) {
        return false;
    }
    // The index is the final position, counted after the removal: moving A to 2 in A,B,C leaves
    // B,C, then gives B,C,A.
    items_.erase(items_.begin() + current);
    items_.insert(items_.begin() + index, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, static_cast<int>(items_.size()));
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    // A control that already has a parent is refused, since two lists could otherwise both delete
    // it. On false nothing was taken over and the caller still owns the control.
    if (control == nullptr || control->GetParent() != nullptr || control == this) {
        return false;
    }
    // An index equal to the size is allowed and appends; that is how Add works.
    if (index < 0 || index > static_cast<int>(items_.size())) {
        return false;
    }
    items_.insert(items_.begin() + index, control);
    // With a manager, the new subtree is set up through it; without one, just the parent link is
    // made, and the manager arrives later through SetManager.
    if (manager_ != nullptr) {
        manager_->InitControls(control, this);
    } else {
        control->SetManager(nullptr, this, false);
    }
    // A child added to a hidden container starts hidden by its parent, with its own visible flag
    // left alone.
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    if (index < 0) {
        return false;
    }
    return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (control == nullptr) {
        return false;
    }
    items_.erase(items_.begin() + index);
    // Must come before the delete, as the manager is handed the control itself.
    if (manager_ != nullptr) {
        manager_->ReapObjects(control);
    }
    // With autoDestroy_ off or doNotDestroy set, the control survives without parent or manager,
    // so it can be added elsewhere and the caller must look after it.
    if (autoDestroy_ && !doNotDestroy) {
        delete control;
    } else {
        control->SetManager(nullptr, nullptr, false);
    }
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    while (!items_.empty()) {
        CControlUI* control = items_.back();
        // Taken off the list before it is deleted, so the list never holds a dead pointer.
        // Children go from last to first.
        items_.pop_back();
        if (manager_ != nullptr) {
            manager_->ReapObjects(control);
        }
        if (autoDestroy_) {
            delete control;
        } else {
            control->SetManager(nullptr, nullptr, false);
        }
    }
    NeedUpdate();
}

// Searches depth first in child order and returns the first match: a child's whole subtree is
// searched before its next sibling. The container's own name is not tested.
CControlUI* CContainerUI::FindSubControl(LPCTSTR name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (CControlUI* item : items_) {
        if (item->GetName() == name) {
            return item;
        }
        if (auto* container = static_cast<CContainerUI*>(item->GetInterface(L"Container"))) {
            if (CControlUI* found = container->FindSubControl(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

RECT CContainerUI::GetInset() const {
    // The inset is stored as set and scaled at each read, so callers get scaled values while
    // SetInset takes unscaled ones.
    return Scale(inset_);
}

void CContainerUI::SetInset(RECT rc) {
    inset_ = rc;
    NeedUpdate();
}

int CContainerUI::GetChildPadding() const {
    return Scale(childPadding_);
}

void CContainerUI::SetChildPadding(int padding) {
    childPadding_ = padding < 0 ? 0 : padding;
    NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    // A bar that already exists is kept with its position; a new one starts with range 0. Turning
    // a bar off destroys it, and its scroll offset then reads as 0.
    if (vertical && !vertical_) {
        vertical_ = std::make_unique<CScrollBarUI>();
        vertical_->SetOwner(this);
        vertical_->SetScrollRange(0);
    } else if (!vertical) {
        vertical_.reset();
    }
    if (horizontal && !horizontal_) {
        horizontal_ = std::make_unique<CScrollBarUI>();
        horizontal_->SetOwner(this);
        horizontal_->SetHorizontal(true);
        horizontal_->SetScrollRange(0);
    } else if (!horizontal) {
        horizontal_.reset();
    }
    NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
    SIZE pos;
    pos.cx = horizontal_ ? horizontal_->GetScrollPos() : 0;
    pos.cy = vertical_ ? vertical_->GetScrollPos() : 0;
    return pos;
}

SIZE CContainerUI::GetScrollRange() const {
    SIZE range;
    range.cx = horizontal_ ? horizontal_->GetScrollRange() : 0;
    range.cy = vertical_ ? vertical_->GetScrollRange() : 0;
    return range;
}

void CContainerUI::SetScrollPos(SIZE pos) {
    if (horizontal_) {
        horizontal_->SetScrollPos(pos.cx);
    }
    if (vertical_) {
        vertical_->SetScrollPos(pos.cy);
    }
    NeedUpdate();
}

void CContainerUI::LineDown() {
    if (vertical_) {
        vertical_->SetScrollPos(vertical_->GetScrollPos() + vertical_->GetLineSize());
        NeedUpdate();
    }
}

void CContainerUI::LineUp() {
    if (vertical_) {
        vertical_->SetScrollPos(vertical_->GetScrollPos() - vertical_->GetLineSize());
        NeedUpdate();
    }
}

void CContainerUI::HomeUp() {
    SIZE pos = GetScrollPos();
    // Changes the vertical part only; the horizontal position is read and written back.
    pos.cy = 0;
    SetScrollPos(pos);
}

void CContainerUI::EndDown() {
    SIZE pos = GetScrollPos();
    pos.cy = GetScrollRange().cy;
    SetScrollPos(pos);
}

void CContainerUI::SetVisible(bool visible) {
    if (IsOwnVisible() == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (CControlUI* item : items_) {
        // Children get the effective visibility, not the argument: showing a container whose own
        // parent is hidden must leave them hidden.
        item->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* item : items_) {
        item->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetEnabled(bool enabled) {
    // Children are not told and keep their own flags, but a search with UIFIND_ENABLED still skips
    // the whole subtree of a disabled container.
    CControlUI::SetEnabled(enabled);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Overridden so that the whole subtree changes manager together; removing a container thereby
    // clears the manager of its descendants too.
    for (CControlUI* item : items_) {
        item->SetManager(manager, this, init);
    }
    CControlUI::SetManager(manager, parent, init);
}

// Searches this container and its subtree. The visible, enabled and hit-test checks come first and
// cut off the whole branch, so a child is not found through a container that fails them.
CControlUI* CContainerUI::FindControl(FindControlProc proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) {
        return nullptr;
    }
    if ((flags & UIFIND_HITTEST) != 0) {
        // With UIFIND_HITTEST, data must point to a POINT; it is read before proc sees it.
        const POINT& pt = *static_cast<const POINT*>(data);
        if (!PointInRect(GetPos(), pt)) {
            return nullptr;
        }
        // The children are closed to the mouse, so the container answers for the point itself, or
        // nobody does if it takes no mouse input either.
        if (!mouseChildEnabled_) {
            return IsMouseEnabled() ? proc(this, data) : nullptr;
        }
    }
    if ((flags & UIFIND_ME_FIRST) != 0) {
        if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) {
            return found;
        }
    }
    if ((flags & UIFIND_TOP_FIRST) != 0) {
        // Backwards, so the child added last wins where children overlap.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControl(proc, data, flags)) {
                return found;
            }
        }
    } else {
        for (CControlUI* item : items_) {
            if (CControlUI* found = item->FindControl(proc, data, flags)) {
                return found;
            }
        }
    }
    // Asks the container last, unless it was already asked before its children.
    if ((flags & UIFIND_ME_FIRST) == 0) {
        return CControlUI::FindControl(proc, data, flags);
    }
    return nullptr;
}

RECT CContainerUI::InnerRect(RECT rc) const {
    RECT inset = GetInset();
    rc.left += inset.left;
    rc.top += inset.top;
    rc.right -= inset.right;
    rc.bottom -= inset.bottom;
    SIZE scroll = GetScrollPos();
    // Scrolling moves the rectangle without resizing it: 0,0,100,50 with an inset of 5 on all
    // sides and a vertical position of 20 becomes 5,-15,95,25.
    rc.left -= scroll.cx;
    rc.right -= scroll.cx;
    rc.top -= scroll.cy;
    rc.bottom -= scroll.cy;
    return rc;
}

void CContainerUI::SetFloatChildPos(CControlUI* child) {
    RECT pos = child->GetFloatPos();
    // Measured from the container's outer corner, so neither inset nor scrolling moves a floating
    // child. In a container at 100,200 the float rectangle 10,10,60,30 lands at 110,210,160,230.
    const RECT& mine = GetPos();
    RECT rc;
    rc.left = mine.left + pos.left;
    rc.top = mine.top + pos.top;
    rc.right = mine.left + pos.right;
    rc.bottom = mine.top + pos.bottom;
    child->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    // Read back through GetPos after the base call, so the children follow the position that was
    // actually stored.
    RECT inner = InnerRect(GetPos());
    for (CControlUI* item : items_) {
        if (!item->IsVisible()) {
            continue;
        }
        if (item->IsFloat()) {
            SetFloatChildPos(item);
            continue;
        }
        RECT padding = item->GetPadding();
        // Each child starts from the full inner rectangle, so several children lie over one
        // another instead of being placed in a row.
        RECT child = inner;
        child.left += padding.left;
        child.top += padding.top;
        child.right -= padding.right;
        child.bottom -= padding.bottom;
        item->SetPos(child, false);
    }
}

void CContainerUI::DoEvent(TEventUI& event) {
    // Without a vertical bar the wheel event goes on to the base class.
    if (event.Type == UIEVENT_SCROLLWHEEL && vertical_) {
        // wParam carries the wheel delta's sign the way the window message gives it.
        if (static_cast<short>(HIWORD(event.wParam)) > 0) {
            LineUp();
        } else {
            LineDown();
        }
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"inset") {
        SetInset(ParseRect(value));
    } else if (key == L"childpadding") {
        SetChildPadding(ParseInt(value));
    } else if (key == L"mousechild") {
        SetMouseChildEnabled(ParseBool(value));
    } else if (key == L"vscrollbar") {
        // The other bar's present state is passed along, so each attribute switches just its own
        // bar, in whichever order they come.
        EnableScrollBar(ParseBool(value), GetHorizontalScrollBar() != nullptr);
    } else if (key == L"hscrollbar") {
        EnableScrollBar(GetVerticalScrollBar() != nullptr, ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
