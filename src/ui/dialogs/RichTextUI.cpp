/*
 * Adapts the library's rich edit by passing messages on to it and then hiding the caret again, and
 * creates the control for its skin tag.
 */
#include "ui/dialogs/RichTextUI.h"

#include <cwchar>

#include "duilib/PaintManager.h"
#include "win32/Window.h"

CRichTextUI::~CRichTextUI() = default;

LPCTSTR CRichTextUI::GetClass() const {
    return L"RichEditUI";
}

LPVOID CRichTextUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"WKEWebkit") == 0) {
        return this;
    }
    return DuiLib::CControlUI::GetInterface(name);
}

LRESULT CRichTextUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The base may show the caret while it handles the message, so hiding comes second. Its result
    // is dropped, but bHandled keeps what it set.
    DuiLib::CRichEditUI::MessageHandler(uMsg, wParam, lParam, bHandled);
    bool mouse = uMsg >= WM_MOUSEMOVE && uMsg <= WM_XBUTTONDBLCLK;
    if ((mouse || uMsg == WM_SETCURSOR) && GetManager() != nullptr) {
        HideCaret(GetManager()->GetPaintWindow());
    }
    return 0;
}

DuiLib::CControlUI* CreateRichTextControl(LPCTSTR pstrClass) {
    if (DuiLib::EqualsNoCase(pstrClass, L"RichText")) {
        return new CRichTextUI();
    }
    return nullptr;
}
