/*
 * Keeps a line of text and a selection in step while keystrokes, attributes and code change them.
 * DoEvent filters a typed character, has selection_ edit a copy of the text, stores the copy
 * through the label and then raises the notification. SetReplaceSel shares that path but skips the
 * filter. The text itself lives in the base class, so an edit has to be written back there.
 */
#include "duilib/Edit.h"

#include <algorithm>
#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CEditUI::CEditUI() {
    SetTextPadding(RECT{4, 3, 4, 3});
}

LPCTSTR CEditUI::GetClass() const {
    return L"EditUI";
}

LPVOID CEditUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Edit") == 0) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

void CEditUI::SetText(LPCTSTR text) {
    CLabelUI::SetText(text);
    // Typing calls CLabelUI::SetText directly instead of this override, which would throw the
    // caret to the end after an edit in mid-text.
    selection_.CaretToEnd(GetText());
}

void CEditUI::SetMaxChar(UINT maxChar) {
    maxChar_ = maxChar;
}

void CEditUI::SetPasswordMode(bool passwordMode) {
    passwordMode_ = passwordMode;
    Invalidate();
}

void CEditUI::SetTipValue(LPCTSTR tip) {
    tipValue_ = tip != nullptr ? tip : L"";
    Invalidate();
}

void CEditUI::SetSel(long start, long end) {
    selection_.Set(GetText(), start, end);
}

void CEditUI::SetSelAll() {
    SetSel(0, -1);
}

void CEditUI::GetSel(long& start, long& end) const {
    start = selection_.start;
    end = selection_.end;
}

void CEditUI::SetReplaceSel(LPCTSTR text) {
    ReplaceSelection(text != nullptr ? text : L"");
}

std::wstring CEditUI::GetShownText() const {
    std::wstring text = GetText();
    if (text.empty()) {
        // The tip wins over password mode, so it stays readable. A stored "abc" shows as "***"
        // with the default password character.
        return tipValue_;
    }
    return passwordMode_ ? std::wstring(text.size(), passwordChar_) : text;
}

bool CEditUI::ReplaceSelection(const std::wstring& inserted) {
    std::wstring text = GetText();
    // The limit applies to insertions; SetText does not look at maxChar_. On a refusal the copy is
    // dropped and the stored text stays.
    if (!selection_.Replace(text, inserted, maxChar_)) {
        return false;
    }
    CLabelUI::SetText(text.c_str());
    return true;
}

void CEditUI::RaiseTextChanged() {
    if (manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
    }
}

void CEditUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            CLabelUI::DoEvent(event);
            return;
        case UIEVENT_CHAR: {
            if (!IsEnabled() || readOnly_) {
                return;
            }
            TCHAR ch = event.chKey;
            // Backspace arrives as 0x08, so it must be caught before the test below drops
            // characters under 0x20, Enter and Tab among them.
            if (ch == L'\b') {
                std::wstring text = GetText();
                if (selection_.Backspace(text)) {
                    CLabelUI::SetText(text.c_str());
                    RaiseTextChanged();
                }
                return;
            }
            if (ch < 0x20 || ch == 0x7F) {
                return;
            }
            if (numberOnly_ && (ch < L'0' || ch > L'9')) {
                return;
            }
            if (ReplaceSelection(std::wstring(1, ch))) {
                RaiseTextChanged();
            }
            return;
        }
        case UIEVENT_KEYDOWN:
            if (event.chKey == VK_RETURN) {
                if (manager_ != nullptr) {
                    manager_->SendNotify(this, DUI_MSGTYPE_RETURN);
                }
                return;
            }
            if (event.chKey == VK_LEFT) {
                // Clamped at 0 because -1 would mean the end of the text. Start and end get the
                // same value, so a selection collapses: from 2 to 5, Left puts the caret at 4.
                selection_.Set(GetText(), std::max(0L, selection_.end - 1), std::max(0L, selection_.end - 1));
                return;
            }
            if (event.chKey == VK_RIGHT) {
                selection_.Set(GetText(), selection_.end + 1, selection_.end + 1);
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (key == L"numberonly") {
        SetNumberOnly(ParseBool(value));
    } else if (key == L"password") {
        SetPasswordMode(ParseBool(value));
    } else if (key == L"passwordchar") {
        // Only the first character counts; a null or empty value gives the asterisk.
        SetPasswordChar(value != nullptr && *value != L'\0' ? *value : L'*');
    } else if (key == L"maxchar") {
        SetMaxChar(static_cast<UINT>(ParseInt(value)));
    } else if (key == L"tipvalue") {
        SetTipValue(value);
    } else if (key == L"tipvaluecolor") {
        SetTipValueColor(ParseColor(value));
    } else if (key == L"nativebkcolor") {
        SetNativeEditBkColor(ParseColor(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
