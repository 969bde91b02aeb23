/*
 * Holds the behaviour that controls share. Setters of looks such as SetBkColor repaint through
 * Invalidate, while changes of size, visibility or floating go through NeedParentUpdate, and
 * SetPos later stores the rectangle the layout chose. Skin text enters through ApplyAttributeList,
 * which cuts it into pairs for SetAttribute, which calls the setters. Input enters through Event
 * and climbs along parent_ from DoEvent to DoEvent until a control takes it. A control may exist
 * without a manager, so calls to manager_ are guarded.
 */
#include "duilib/Control.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

// ReapObjects gets `this` when the derived parts are already destroyed, so virtual calls made on
// it from there reach the CControlUI versions.
CControlUI::~CControlUI() {
    if (manager_ != nullptr) {
        manager_->ReapObjects(this);
    }
}

LPCTSTR CControlUI::GetClass() const {
    return L"ControlUI";
}

LPVOID CControlUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Control") == 0) {
        return this;
    }
    return nullptr;
}

// Both pointers are stored before Init, so DoInit can use them. Init needs both, so attaching a
// root with a null parent does not run it from here.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    manager_ = manager;
    parent_ = parent;
    if (init && parent_ != nullptr && manager_ != nullptr) {
        Init();
    }
}

CControlUI* CControlUI::FindControl(FindControlProc proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) {
        return nullptr;
    }
    // With UIFIND_HITTEST `data` must point to a POINT, because it is read as one. The right and
    // bottom edges do not count: for a control from 10 to 60 across, x = 59 hits and x = 60
    // misses.
    if ((flags & UIFIND_HITTEST) != 0 &&
        (!mouseEnabled_ || !PointInRect(item_, *static_cast<const POINT*>(data)))) {
        return nullptr;
    }
    return proc(this, data);
}

// Null counts as empty text. Setting equal text returns early and costs no repaint.
void CControlUI::SetText(LPCTSTR text) {
    std::wstring value = text != nullptr ? text : L"";
    if (value == text_) {
        return;
    }
    text_ = value;
    Invalidate();
}

void CControlUI::SetToolTip(LPCTSTR text) {
    toolTip_ = text != nullptr ? text : L"";
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    // What others see is visible_ and internVisible_ together. While internVisible_ is false,
    // changing visible_ moves nothing on screen, so the comparison before and after saves a
    // layout.
    bool wasVisible = IsVisible();
    visible_ = visible;
    if (focused_) {
        focused_ = false;
    }
    if (!visible && manager_ != nullptr && manager_->GetFocus() == this) {
        manager_->SetFocus(nullptr);
    }
    if (IsVisible() != wasVisible) {
        NeedParentUpdate();
    }
}

// Leaves visible_ alone, so a control hidden by SetVisible stays hidden when this flag becomes
// true again. Unlike SetVisible it asks for no layout; a caller that needs one has to request it.
void CControlUI::SetInternVisible(bool visible) {
    internVisible_ = visible;
    if (!visible && manager_ != nullptr && manager_->GetFocus() == this) {
        manager_->SetFocus(nullptr);
    }
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (!enabled && manager_ != nullptr && manager_->GetFocus() == this) {
        manager_->SetFocus(nullptr);
    }
    Invalidate();
}

void CControlUI::SetFocus() {
    if (manager_ != nullptr) {
        manager_->SetFocus(this);
    }
}

void CControlUI::SetFloat(bool isFloat) {
    if (float_ == isFloat) {
        return;
    }
    float_ = isFloat;
    NeedParentUpdate();
}

// An inverted rectangle collapses onto its left or top edge: left 50 with right 40 is stored as 50
// to 50, width 0. item_ and updateNeeded_ are private and set here, so an override of SetPos has
// to call this version.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    item_ = rc;
    updateNeeded_ = false;
    if (needInvalidate) {
        Invalidate();
    }
}

// Stored values stay at 96 dpi and are scaled on each read, so a DPI change needs no rewriting of
// them. Without a manager they come back unscaled.
int CControlUI::Scale(int value) const {
    return manager_ != nullptr ? manager_->GetDPIObj()->Scale(value) : value;
}

RECT CControlUI::Scale(RECT rc) const {
    return manager_ != nullptr ? manager_->GetDPIObj()->Scale(rc) : rc;
}

RECT CControlUI::GetPadding() const {
    return Scale(padding_);
}

void CControlUI::SetPadding(RECT rc) {
    padding_ = rc;
    NeedParentUpdate();
}

RECT CControlUI::GetFloatPos() const {
    return Scale(floatPos_);
}

// The rectangle also sets the fixed size: 10,20,110,50 gives 100 by 30, which the getters return
// as 150 by 45 at 144 dpi. The last writer wins, so "width" after "pos" in a skin replaces that
// width, and "width" before it is lost.
void CControlUI::SetFloatPos(RECT rc) {
    floatPos_ = rc;
    fixed_.cx = rc.right - rc.left;
    fixed_.cy = rc.bottom - rc.top;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const {
    return Scale(fixed_.cx);
}

// A negative width is ignored and the old one stays; 0 is accepted and leaves the width to the
// layout.
void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0) {
        return;
    }
    fixed_.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const {
    return Scale(fixed_.cy);
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) {
        return;
    }
    fixed_.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMinWidth() const {
    return Scale(min_.cx);
}
void CControlUI::SetMinWidth(int cx) {
    if (cx >= 0) {
        min_.cx = cx;
        NeedParentUpdate();
    }
}
int CControlUI::GetMaxWidth() const {
    return Scale(max_.cx);
}
void CControlUI::SetMaxWidth(int cx) {
    if (cx >= 0) {
        max_.cx = cx;
        NeedParentUpdate();
    }
}
int CControlUI::GetMinHeight() const {
    return Scale(min_.cy);
}
void CControlUI::SetMinHeight(int cy) {
    if (cy >= 0) {
        min_.cy = cy;
        NeedParentUpdate();
    }
}
int CControlUI::GetMaxHeight() const {
    return Scale(max_.cy);
}
void CControlUI::SetMaxHeight(int cy) {
    if (cy >= 0) {
        max_.cy = cy;
        NeedParentUpdate();
    }
}

// The base answers its fixed size whatever is available, and does not apply the min and max
// limits.
SIZE CControlUI::EstimateSize(SIZE available) {
    (void)available;
    SIZE size;
    size.cx = GetFixedWidth();
    size.cy = GetFixedHeight();
    return size;
}

void CControlUI::SetBkColor(DWORD color) {
    bkColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    borderColor_ = color;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
    focusBorderColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    borderSize_ = size;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR image) {
    bkImage_ = image != nullptr ? image : L"";
    Invalidate();
}

void CControlUI::Invalidate() {
    if (manager_ != nullptr) {
        manager_->Invalidate(item_);
    }
}

// The flag is set even without a manager and stays set until SetPos clears it.
void CControlUI::NeedUpdate() {
    updateNeeded_ = true;
    if (manager_ != nullptr) {
        manager_->NeedUpdate();
    }
}

// A changed size or visibility can move the siblings too, so the parent is marked. A control
// without a parent, such as the root, marks itself.
void CControlUI::NeedParentUpdate() {
    if (parent_ != nullptr) {
        parent_->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

void CControlUI::Init() {
    DoInit();
}

void CControlUI::Event(TEventUI& event) {
    DoEvent(event);
}

// A case that returns has consumed the event, and one that breaks lets it climb to the parent.
// Enter, leave and timer events stop here even when there is no manager to notify.
void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            focused_ = true;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            focused_ = false;
            Invalidate();
            return;
        case UIEVENT_MOUSEENTER:
            if (manager_ != nullptr) {
                manager_->SendNotify(this, DUI_MSGTYPE_MOUSEENTER, event.wParam, event.lParam);
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (manager_ != nullptr) {
                manager_->SendNotify(this, DUI_MSGTYPE_MOUSELEAVE, event.wParam, event.lParam);
            }
            return;
        case UIEVENT_TIMER:
            if (manager_ != nullptr) {
                manager_->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
            }
            return;
        case UIEVENT_CONTEXTMENU:
            // A control that does not use the menu passes the request up, so a container with
            // "menu" set can answer for the controls inside it, and the notification then names
            // that container as its sender.
            if (contextMenu_ && manager_ != nullptr) {
                manager_->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
                return;
            }
            break;
        default:
            break;
    }
    // Mouse and key input a control does not take goes to the container around it.
    if (parent_ != nullptr && event.Type != UIEVENT_SETCURSOR) {
        parent_->DoEvent(event);
    }
}

// This base version only answers whether a click may go through; it sends no notification itself.
bool CControlUI::Activate() {
    if (!IsVisible() || !IsEnabled()) {
        return false;
    }
    return true;
}

// Names are matched exactly, case included: "Width" is not "width" and ends up as a custom
// attribute. An override that handles more names has to hand the others to this version, or they
// are neither applied nor kept.
void CControlUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    if (value == nullptr) {
        value = L"";
    }
    std::wstring key = name;
    if (key == L"name") {
        SetName(value);
    } else if (key == L"text") {
        SetText(value);
    } else if (key == L"tooltip") {
        SetToolTip(value);
    } else if (key == L"userdata") {
        SetUserData(value);
    } else if (key == L"visible") {
        SetVisible(ParseBool(value));
    } else if (key == L"enabled") {
        SetEnabled(ParseBool(value));
    } else if (key == L"mouse") {
        SetMouseEnabled(ParseBool(value));
    } else if (key == L"keyboard") {
        SetKeyboardEnabled(ParseBool(value));
    } else if (key == L"float") {
        SetFloat(ParseBool(value));
    } else if (key == L"menu") {
        SetContextMenuUsed(ParseBool(value));
    } else if (key == L"pos") {
        SetFloatPos(ParseRect(value));
    } else if (key == L"padding") {
        SetPadding(ParseRect(value));
    } else if (key == L"width") {
        SetFixedWidth(ParseInt(value));
    } else if (key == L"height") {
        SetFixedHeight(ParseInt(value));
    } else if (key == L"minwidth") {
        SetMinWidth(ParseInt(value));
    } else if (key == L"maxwidth") {
        SetMaxWidth(ParseInt(value));
    } else if (key == L"minheight") {
        SetMinHeight(ParseInt(value));
    } else if (key == L"maxheight") {
        SetMaxHeight(ParseInt(value));
    } else if (key == L"bkcolor") {
        SetBkColor(ParseColor(value));
    } else if (key == L"bordercolor") {
        SetBorderColor(ParseColor(value));
    } else if (key == L"focusbordercolor") {
        SetFocusBorderColor(ParseColor(value));
    } else if (key == L"bordersize") {
        SetBorderSize(ParseInt(value));
    } else if (key == L"borderround") {
        SetBorderRound(ParseSize(value));
    } else if (key == L"bkimage") {
        SetBkImage(value);
    } else {
        AddCustomAttribute(name, value);
    }
}

// Applies each pair as soon as it is read, so pairs before a malformed one stay in force and the
// rest of the list is dropped.
void CControlUI::ApplyAttributeList(LPCTSTR list) {
    if (list == nullptr) {
        return;
    }
    const wchar_t* cursor = list;
    while (*cursor != L'\0') {
        while (*cursor == L' ' || *cursor == L'\t' || *cursor == L'\n' || *cursor == L'\r') {
            ++cursor;
        }
        if (*cursor == L'\0') {
            return;
        }
        std::wstring name;
        while (*cursor != L'\0' && *cursor != L'=' && *cursor != L' ') {
            name += *cursor++;
        }
        while (*cursor == L' ') {
            ++cursor;
        }
        if (*cursor != L'=') {
            return;
        }
        ++cursor;
        while (*cursor == L' ') {
            ++cursor;
        }
        wchar_t quote = *cursor;
        // Either quote may open a value and only the same one closes it, so a value in single
        // quotes can contain double quotes. There is no escape character.
        if (quote != L'"' && quote != L'\'') {
            return;
        }
        ++cursor;
        std::wstring value;
        while (*cursor != L'\0' && *cursor != quote) {
            value += *cursor++;
        }
        // A value without its closing quote is dropped, not applied half read.
        if (*cursor != quote) {
            return;
        }
        ++cursor;
        SetAttribute(name.c_str(), value.c_str());
    }
}

// A missing attribute and one stored as empty text give the same answer.
std::wstring CControlUI::GetCustomAttribute(LPCTSTR name) const {
    if (name == nullptr) {
        return L"";
    }
    auto it = customAttributes_.find(name);
    return it != customAttributes_.end() ? it->second : L"";
}

void CControlUI::AddCustomAttribute(LPCTSTR name, LPCTSTR value) {
    if (name != nullptr) {
        customAttributes_[name] = value != nullptr ? value : L"";
    }
}

bool CControlUI::RemoveCustomAttribute(LPCTSTR name) {
    return name != nullptr && customAttributes_.erase(name) > 0;
}

}  // namespace DuiLib
