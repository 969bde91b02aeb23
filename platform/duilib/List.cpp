/*
 * Keeps one selected index in a vertical list and matches it to the selected state of the row
 * elements. A button press on a row finds the owning list through the parent and calls SelectItem,
 * which moves the state and notifies the window; a release inside the row then activates it.
 * Adding and removing rows shifts the index so that it follows the same item.
 */
#include "duilib/List.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CListUI::CListUI() {
    EnableScrollBar(true, false);
}

LPCTSTR CListUI::GetClass() const {
    return L"ListUI";
}

LPVOID CListUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"List") == 0) {
        return this;
    }
    return CVerticalLayoutUI::GetInterface(name);
}

bool CListUI::SelectItem(int index, bool takeFocus) {
    if (index == current_) {
        return true;
    }
    if (index >= GetCount()) {
        return false;
    }
    int old = current_;
    // The cast from LPVOID holds because CListContainerElementUI answers "ListItem" with its own
    // pointer. Items without that interface can be selected but get no selected state.
    if (auto* previous = static_cast<CListContainerElementUI*>(
            GetItemAt(old) != nullptr ? GetItemAt(old)->GetInterface(L"ListItem") : nullptr)) {
        previous->SetSelectedState(false);
    }
    current_ = index < 0 ? -1 : index;
    if (current_ >= 0) {
        CControlUI* item = GetItemAt(current_);
        if (auto* element = static_cast<CListContainerElementUI*>(item->GetInterface(L"ListItem"))) {
            element->SetSelectedState(true);
        }
        if (takeFocus) {
            item->SetFocus();
        }
    }
    // Sent last, so a handler finds the new selection in place. The new index travels as WPARAM
    // and the old one as LPARAM; a cleared selection is -1 and must be cast back to int.
    if (manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(current_), old);
    }
    return true;
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index)) {
        return false;
    }
    // With item 2 selected, inserting at 1 or 2 makes it 3, while inserting at 3 leaves it. This
    // runs only once the base class has accepted the control.
    if (current_ >= index && current_ >= 0 && GetCount() > 1) {
        ++current_;
    }
    return true;
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) {
        return false;
    }
    // With item 3 selected, removing 1 makes it 2 and removing 3 clears the selection. Neither
    // raises an item selection notification.
    if (index == current_) {
        current_ = -1;
    } else if (index < current_) {
        --current_;
    }
    return true;
}

void CListUI::RemoveAll() {
    // Cleared first, so the index does not point at a row while the rows are being removed.
    current_ = -1;
    CVerticalLayoutUI::RemoveAll();
}

void CListUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"itemfont") {
        info_.nFont = ParseInt(value);
    } else if (key == L"itemtextpadding") {
        info_.rcTextPadding = ParseRect(value);
    } else if (key == L"itemtextcolor") {
        info_.dwTextColor = ParseColor(value);
    } else if (key == L"itemselectedtextcolor") {
        info_.dwSelectedTextColor = ParseColor(value);
    } else if (key == L"itembkcolor") {
        info_.dwBkColor = ParseColor(value);
    } else if (key == L"itemselectedbkcolor") {
        info_.dwSelectedBkColor = ParseColor(value);
    } else if (key == L"itemshowhtml") {
        info_.bShowHtml = ParseBool(value);
    } else if (key == L"multiexpanding") {
        info_.bMultiExpandable = ParseBool(value);
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

LPCTSTR CListContainerElementUI::GetClass() const {
    return L"ListContainerElementUI";
}

LPVOID CListContainerElementUI::GetInterface(LPCTSTR name) {
    if (name != nullptr &&
        (std::wcscmp(name, L"ListItem") == 0 || std::wcscmp(name, L"ListContainerElement") == 0)) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

CListUI* CListContainerElementUI::GetOwner() const {
    return parent_ != nullptr ? static_cast<CListUI*>(parent_->GetInterface(L"List")) : nullptr;
}

int CListContainerElementUI::GetIndex() const {
    CListUI* owner = GetOwner();
    // Looked up on each call, so no stored index has to be corrected when rows move; -1 means the
    // parent is not a list.
    return owner != nullptr ? owner->GetItemIndex(const_cast<CListContainerElementUI*>(this)) : -1;
}

bool CListContainerElementUI::Activate() {
    if (!CContainerUI::Activate()) {
        return false;
    }
    if (manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
    }
    return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                // Selection happens on the press and the click on the release, so dragging off the
                // row selects it without a click. Pressing the row already selected sends no
                // selection notification but can still click.
                pressed_ = true;
                if (CListUI* owner = GetOwner()) {
                    owner->SelectItem(GetIndex());
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            if (pressed_) {
                pressed_ = false;
                if (PointInRect(GetPos(), event.ptMouse)) {
                    Activate();
                }
            }
            return;
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

}  // namespace DuiLib
