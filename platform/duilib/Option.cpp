/*
 * Gives a button a selected state and keeps the options of a group exclusive across the manager's
 * whole control tree. Clicks and the "selected" attribute both go through Selected, which changes
 * the state, clears the peers, then notifies and repaints.
 */
#include "duilib/Option.h"

#include <cwchar>
#include <vector>

#include "duilib/Attributes.h"
#include "duilib/Container.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

namespace {

void CollectGroup(CControlUI* control, const std::wstring& group, std::vector<COptionUI*>& out) {
    if (control == nullptr) {
        return;
    }
    // Asking for the interface rather than the class name also finds check boxes, which pass the
    // request on to COptionUI.
    if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"))) {
        if (option->GetGroup() == group) {
            out.push_back(option);
        }
    }
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CollectGroup(container->GetItemAt(i), group, out);
        }
    }
}

}  // namespace

LPCTSTR COptionUI::GetClass() const {
    return L"OptionUI";
}

LPVOID COptionUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Option") == 0) {
        return this;
    }
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(LPCTSTR group) {
    group_ = group != nullptr ? group : L"";
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
    // An unchanged state raises nothing, so peers that are already clear stay silent.
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    // Only selecting enters this branch, so clearing a peer does not search the tree again.
    // Without a manager there is no tree to search, and the peers are left alone.
    if (selected_ && !group_.empty() && manager_ != nullptr) {
        std::vector<COptionUI*> peers;
        CollectGroup(manager_->GetRoot(), group_, peers);
        for (COptionUI* peer : peers) {
            if (peer != this) {
                // Peers notify before this option does: with A selected and B clicked,
                // "selectchanged" comes from A first, then from B. Both states are already final
                // when B's arrives.
                peer->Selected(false, triggerEvent);
            }
        }
    }
    if (triggerEvent && manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
    Invalidate();
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) {
        return false;
    }
    if (!group_.empty()) {
        Selected(true);
    } else {
        Selected(!selected_);
    }
    return true;
}

void COptionUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"group") {
        SetGroup(value);
    } else if (key == L"selected") {
        Selected(ParseBool(value));
    } else if (key == L"selectedimage") {
        SetSelectedImage(value);
    } else if (key == L"selectedtextcolor") {
        SetSelectedTextColor(ParseColor(value));
    } else if (key == L"selectedbkcolor") {
        SetSelectedBkColor(ParseColor(value));
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

LPCTSTR CCheckBoxUI::GetClass() const {
    return L"CheckBoxUI";
}

LPVOID CCheckBoxUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"CheckBox") == 0) {
        return this;
    }
    return COptionUI::GetInterface(name);
}

}  // namespace DuiLib
