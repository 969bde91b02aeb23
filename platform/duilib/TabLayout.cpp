/*
 * Keeps current_, the index of the shown page, in step with the list of pages. Adding, removing
 * and selecting adjust the index and then call ShowOnly, which sets the visibility of the pages to
 * match. SetPos lays out just the current page, so a change of selection asks the parent for an
 * update. Selecting another page notifies through the manager, whereas index shifts from adding or
 * removing do not.
 */
#include "duilib/TabLayout.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

LPCTSTR CTabLayoutUI::GetClass() const {
    return L"TabLayoutUI";
}

LPVOID CTabLayoutUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"TabLayout") == 0) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    int oldCount = GetCount();
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    // The first page becomes current unless a selection was given before the pages
    // existed; a page inserted before the current one moves the selection with it.
    if (current_ == -1) {
        current_ = 0;
    } else if (index < oldCount && index <= current_) {
        // With page 1 current, inserting at 0 makes it page 2, so the same page stays shown.
        // Appending never shifts the index, which keeps a selection given in advance intact.
        ++current_;
    }
    ShowOnly(current_);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CTabLayoutUI::RemoveAt(int index, bool doNotDestroy) {
    if (!CContainerUI::RemoveAt(index, doNotDestroy)) {
        return false;
    }
    if (GetCount() == 0) {
        current_ = -1;
    } else if (index < current_ || current_ >= GetCount()) {
        // With three pages and page 2 current, removing page 0 or page 2 gives 1. Removing a
        // current page that has a successor keeps the index, so the next page is shown.
        current_ = current_ > 0 ? current_ - 1 : 0;
    }
    ShowOnly(current_);
    return true;
}

void CTabLayoutUI::RemoveAll() {
    // Back to -1, so that the next page added becomes current again.
    current_ = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    if (index == current_) {
        return true;
    }
    int old = current_;
    current_ = index;
    ShowOnly(current_);
    NeedParentUpdate();
    if (manager_ != nullptr) {
        // Sent last, so a handler already sees the new index and visibility.
        manager_->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(current_), old);
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    // A control that is not a page relies on GetItemIndex giving a negative index, which the other
    // overload refuses.
    return SelectItem(GetItemIndex(control));
}

void CTabLayoutUI::ShowOnly(int index) {
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetVisible(i == index);
    }
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    RECT inner = InnerRect(GetPos());
    CControlUI* page = GetItemAt(current_);
    // No page is found while current_ is -1 or names a page still to be added.
    if (page == nullptr || !page->IsVisible()) {
        return;
    }
    RECT padding = page->GetPadding();
    inner.left += padding.left;
    inner.top += padding.top;
    inner.right -= padding.right;
    inner.bottom -= padding.bottom;
    page->SetPos(inner, false);
}

void CTabLayoutUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name != nullptr && std::wcscmp(name, L"selectedid") == 0) {
        int index = ParseInt(value);
        if (index >= 0 && index < GetCount()) {
            SelectItem(index);
        } else if (index >= 0) {
            // Given in the skin before the pages exist: the page of that index is shown
            // when it is added.
            current_ = index;
            // No page has this index yet, so this hides the ones already present.
            ShowOnly(current_);
        }
        return;
    }
    CContainerUI::SetAttribute(name, value);
}

}  // namespace DuiLib
