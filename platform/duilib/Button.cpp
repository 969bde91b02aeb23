/*
 * Turns mouse and key events into button states and clicks. DoEvent sets the pushed flag on a
 * press and clears it on release, and a release inside the button goes to Activate, as the space
 * key does. Activate lets the label decide first, then sends the click through the manager. Skin
 * attributes the button does not know pass on to the label.
 */
#include "duilib/Button.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CButtonUI::CButtonUI() {
    // Win32 honours DT_VCENTER only together with DT_SINGLELINE, so keep the two flags together.
    SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

LPCTSTR CButtonUI::GetClass() const {
    return L"ButtonUI";
}

LPVOID CButtonUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Button") == 0) {
        // The result travels as an untyped pointer, so a caller must cast it back to CButtonUI,
        // the type it had here.
        return this;
    }
    return CLabelUI::GetInterface(name);
}

bool CButtonUI::Activate() {
    if (!CLabelUI::Activate()) {
        return false;
    }
    // Without a manager there is nobody to notify, yet the activation still counts as done.
    if (manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_CLICK);
    }
    return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // Windows reports the second press of a quick pair as a double click; treating it as a
        // press lets both presses click.
        case UIEVENT_DBLCLICK:
            if (IsEnabled() && PointInRect(GetPos(), event.ptMouse)) {
                pushed_ = true;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // Ends here without reaching the label. Dragging off the button leaves pushed_ set, so
            // coming back before the release still clicks.
            return;
        case UIEVENT_BUTTONUP:
            if (pushed_) {
                // Cleared before Activate, so code reached by the click notification already sees
                // the button released. Nothing touches the members after that call.
                pushed_ = false;
                Invalidate();
                if (PointInRect(GetPos(), event.ptMouse)) {
                    Activate();
                }
            }
            return;
        case UIEVENT_KEYDOWN:
            if (IsKeyboardEnabled() && event.chKey == VK_SPACE) {
                Activate();
                return;
            }
            break;
        case UIEVENT_MOUSEENTER:
            // A disabled button does not turn hot. Unlike presses, enter and leave also go on to
            // the label.
            hot_ = IsEnabled();
            Invalidate();
            break;
        case UIEVENT_MOUSELEAVE:
            hot_ = false;
            Invalidate();
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR image) {
    // Null clears the image; assigning a null pointer to a wstring would be undefined behaviour.
    // The other image setters do the same.
    normalImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetHotImage(LPCTSTR image) {
    hotImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetPushedImage(LPCTSTR image) {
    pushedImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetFocusedImage(LPCTSTR image) {
    focusedImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetDisabledImage(LPCTSTR image) {
    disabledImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetForeImage(LPCTSTR image) {
    foreImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetHotForeImage(LPCTSTR image) {
    hotForeImage_ = image != nullptr ? image : L"";
}
void CButtonUI::SetHotTextColor(DWORD color) {
    hotTextColor_ = color;
}
void CButtonUI::SetPushedTextColor(DWORD color) {
    pushedTextColor_ = color;
}
void CButtonUI::SetFocusedTextColor(DWORD color) {
    focusedTextColor_ = color;
}
void CButtonUI::SetHotBkColor(DWORD color) {
    hotBkColor_ = color;
}

void CButtonUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    // Names match exactly, including case. A null value clears an image or sets a colour to 0.
    std::wstring key = name;
    if (key == L"normalimage") {
        SetNormalImage(value);
    } else if (key == L"hotimage") {
        SetHotImage(value);
    } else if (key == L"pushedimage") {
        SetPushedImage(value);
    } else if (key == L"focusedimage") {
        SetFocusedImage(value);
    } else if (key == L"disabledimage") {
        SetDisabledImage(value);
    } else if (key == L"foreimage") {
        SetForeImage(value);
    } else if (key == L"hotforeimage") {
        SetHotForeImage(value);
    } else if (key == L"hottextcolor") {
        SetHotTextColor(ParseColor(value));
    } else if (key == L"pushedtextcolor") {
        SetPushedTextColor(ParseColor(value));
    } else if (key == L"focusedtextcolor") {
        SetFocusedTextColor(ParseColor(value));
    } else if (key == L"hotbkcolor") {
        SetHotBkColor(ParseColor(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
