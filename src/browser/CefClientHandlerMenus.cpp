// CCefClientHandler: the context menu, the clipboard, page dialogs and downloads.
#include <cstring>

#include "browser/CefClientHandler.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/Clipboard.h"
#include "win32/MessageBox.h"

namespace {

void AddItem(CefMenuModel& model, int command, const char* key, const wchar_t* text) {
    model.AddItem(command, CefString(GetLangString(key, text)));
}

// Renames an item the runtime has already put in the menu; unlike AddItem it adds nothing.
void SetLabel(CefMenuModel& model, int command, const char* key, const wchar_t* text) {
    model.SetLabel(command, CefString(GetLangString(key, text)));
}

// Puts `text` on the clipboard as Unicode text; false when the clipboard is not to be had.
bool CopyToClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner))
        return false;
    // Emptying comes before the length test, so copying empty text clears the clipboard and counts
    // as success.
    EmptyClipboard();
    if (!text.empty()) {
        // The clipboard format wants 16-bit units, and wchar_t can be wider, so the text is
        // converted before it is measured. The extra unit is the terminating zero: "ab" needs 2 *
        // 2 + 2 = 6 bytes.
        const std::u16string units = WideToUtf16(text);
        const size_t bytes = units.size() * sizeof(char16_t) + sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!block) {
            CloseClipboard();
            return false;
        }
        void* memory = GlobalLock(block);
        std::memset(memory, 0, bytes);
        std::memcpy(memory, units.data(), units.size() * sizeof(char16_t));
        GlobalUnlock(block);
        // Once SetClipboardData succeeds, the system owns the block and it must not be freed here.
        // After a failure it is still ours.
        if (!SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
    return true;
}

}  // namespace

// An alert is shown here in a message box, and the call returns after the user closes it. Setting
// suppress_message while returning false tells the runtime to show no dialog of its own and let
// the page's script continue.
bool CCefClientHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, JSDialogType dialog_type,
                                   const CefString& message_text, const CefString&,
                                   CefRefPtr<CefJSDialogCallback>, bool& suppress_message) {
    if (dialog_type == JSDIALOGTYPE_ALERT) {
        const std::wstring caption = GetLangString("InfoMsg", L"提示");
        MessageBoxW(nullptr, message_text.c_str(), caption.c_str(), MB_OK);
        suppress_message = true;
    }
    return false;  // confirmations and prompts are the runtime's own dialogs
}

// The type flags are bits, so several can be set together. A link is tested first and returns, so
// a link gets the copy command and nothing else, even inside a page or an editable area. Page
// menus are rebuilt from empty, while editable fields keep the runtime's items and have them
// relabelled.
void CCefClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                            CefRefPtr<CefContextMenuParams> params,
                                            CefRefPtr<CefMenuModel> model) {
    const int flags = params->GetTypeFlags();
    if (flags & CM_TYPEFLAG_LINK) {
        model->Clear();
        model->AddSeparator();
        AddItem(*model, kCommandCopyLink, "CopyLinkAddress", L"复制链接地址(&C)");
        return;
    }
    if (flags & CM_TYPEFLAG_PAGE) {
        model->Clear();
        AddItem(*model, MENU_ID_RELOAD, "Refresh", L"刷新");
        AddItem(*model, MENU_ID_RELOAD_NOCACHE, "ForceRefresh", L"强制刷新");
        AddItem(*model, kCommandShowDevTools, "OpenDevTools", L"打开开发者工具");
    }
    if (flags & CM_TYPEFLAG_EDITABLE) {
        SetLabel(*model, MENU_ID_UNDO, "Undo", L"撤销");
        SetLabel(*model, MENU_ID_REDO, "Redo", L"重做");
        SetLabel(*model, MENU_ID_CUT, "Cut", L"剪切");
        SetLabel(*model, MENU_ID_COPY, "Copy", L"复制");
        SetLabel(*model, MENU_ID_PASTE, "Paste", L"粘贴");
        SetLabel(*model, MENU_ID_DELETE, "Delete", L"删除");
        SetLabel(*model, MENU_ID_SELECT_ALL, "SelectAll", L"全选");
    }
}

bool CCefClientHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefContextMenuParams> params, int command_id,
                                             EventFlags) {
    if (command_id == kCommandCopyLink) {
        // The frame may be null, and so may its browser. The copy then goes ahead without an owner
        // window.
        CefRefPtr<CefBrowser> browser = frame ? frame->GetBrowser() : nullptr;
        HWND owner = browser ? browser->GetHost()->GetWindowHandle() : nullptr;
        CopyToClipboard(owner, params->GetUnfilteredLinkUrl().ToWString());
        return false;
    }
    if (command_id == kCommandShowDevTools) {
        ShowDevTools(frame ? frame->GetBrowser() : nullptr, CefPoint{0, 0});
        // True tells the runtime that the command has been dealt with; false leaves it to the
        // runtime's default handling.
        return true;
    }
    return false;  // the runtime's own commands: reload, edit
}
