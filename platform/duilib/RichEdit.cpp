/*
 * Edits text that the base container stores, with selection_ kept beside it as the caret and
 * selection. Typed characters arrive through MessageHandler, change a copy of the text through
 * selection_, and are stored back through the base SetText. ReplaceSel shares the Insert path but
 * raises no notification. The box must be registered with its manager in DoInit before messages
 * reach it, and registered_ records that so the registration can be undone.
 */
#include "duilib/RichEdit.h"

#include <algorithm>
#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI() {
    // The manager must not keep a filter pointer to a destroyed box.
    if (registered_ && manager_ != nullptr) {
        manager_->RemoveMessageFilter(this);
    }
}

LPCTSTR CRichEditUI::GetClass() const {
    return L"RichEditUI";
}

LPVOID CRichEditUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"RichEdit") == 0) {
        return static_cast<CRichEditUI*>(this);
    }
    if (name != nullptr && std::wcscmp(name, L"MessageFilter") == 0) {
        // With two base classes the filter part can sit at another address than the box. The cast
        // picks that address, and the caller must turn the void pointer back into
        // IMessageFilterUI, not CRichEditUI.
        return static_cast<IMessageFilterUI*>(this);
    }
    return CContainerUI::GetInterface(name);
}

RECT CRichEditUI::GetTextPadding() const {
    return Scale(textPadding_);
}

void CRichEditUI::SetSel(long start, long end) {
    selection_.Set(GetText(), start, end);
}

void CRichEditUI::GetSel(long& start, long& end) const {
    start = selection_.start;
    end = selection_.end;
}

std::wstring CRichEditUI::GetSelText() const {
    std::wstring text = GetText();
    long length = static_cast<long>(text.size());
    // Both ends are cut to the current length, so a selection of 2 to 9 over five characters
    // yields the three from index 2, and substr never gets a start past the end.
    long start = std::min(selection_.start, length);
    long end = std::min(selection_.end, length);
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

void CRichEditUI::ReplaceSel(LPCTSTR text, bool canUndo) {
    (void)canUndo;
    Insert(text != nullptr ? text : L"");
}

void CRichEditUI::SetText(LPCTSTR text) {
    CContainerUI::SetText(text);
    selection_.CaretToEnd(GetText());
}

bool CRichEditUI::Insert(const std::wstring& inserted) {
    std::wstring text = GetText();
    // A limit of zero or less is passed as 0, because a negative int cast to size_t would become a
    // huge number. When Replace refuses, the stored text stays as it was.
    if (!selection_.Replace(text, inserted, limit_ > 0 ? static_cast<size_t>(limit_) : 0)) {
        return false;
    }
    // The base version is called on purpose: this class's SetText would move the caret to the end
    // after an insertion in the middle.
    CContainerUI::SetText(text.c_str());
    return true;
}

void CRichEditUI::DoInit() {
    if (manager_ != nullptr && !registered_) {
        registered_ = manager_->AddMessageFilter(this);
    }
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // This has to run before the base call replaces manager_, or the old manager could no longer
    // be reached. Clearing registered_ lets DoInit register with the new one.
    if (registered_ && manager_ != nullptr && manager_ != manager) {
        manager_->RemoveMessageFilter(this);
        registered_ = false;
    }
    CContainerUI::SetManager(manager, parent, init);
}

void CRichEditUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name == nullptr) {
        return;
    }
    std::wstring key = name;
    if (key == L"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (key == L"want return" || key == L"wantreturn") {
        SetWantReturn(ParseBool(value));
    } else if (key == L"maxchar") {
        SetLimitText(ParseInt(value));
    } else if (key == L"font") {
        SetFont(ParseInt(value));
    } else if (key == L"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (key == L"textpadding") {
        SetTextPadding(ParseRect(value));
    } else if (key == L"multiline") {
        textStyle_ = ParseBool(value) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

LRESULT CRichEditUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    (void)lParam;
    if (!IsVisible() || !IsEnabled() || manager_ == nullptr) {
        return 0;
    }
    if (uMsg == WM_CHAR && manager_->GetFocus() == this) {
        // Typing belongs to the box that has the focus; read-only text takes none.
        bHandled = true;
        if (readOnly_) {
            return 0;
        }
        wchar_t ch = static_cast<wchar_t>(wParam);
        bool changed = false;
        if (ch == L'\b') {
            std::wstring text = GetText();
            changed = selection_.Backspace(text);
            if (changed) {
                CContainerUI::SetText(text.c_str());
            }
        } else if (ch == L'\r') {
            changed = wantReturn_ && Insert(L"\n");
        } else if (ch >= 0x20) {
            // Other control characters, such as tab, fall below 0x20 and are dropped.
            changed = Insert(std::wstring(1, ch));
        }
        if (changed) {
            manager_->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
        }
        return 0;
    }
    // Mouse input over the box selects and scrolls its text; the paint manager still
    // gives it the focus and the events, so bHandled stays as it is.
    return 0;
}

}  // namespace DuiLib
