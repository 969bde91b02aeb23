/*
 * Runs on the user-interface thread and finishes what a page's renderer thread posted. A console
 * line is offered to the client's display handler and logged when that does not take it. A dialog
 * goes to the client's handler or to a message box; both answer through a DialogCallback, which
 * settles the PendingDialog the renderer thread sleeps on. So each path out of ShowPageDialog has
 * to lead to Settle, or that thread would stay blocked.
 */
#include "cef/detail/PageEvents.h"

#include "cef/detail/Log.h"
#include "win32/MessageBox.h"

namespace cef::detail {
namespace {

// Holds a reference to the browser as well as the dialog, so RemoveDialog still has its object
// when a client keeps the callback and answers late.
class DialogCallback final : public CefJSDialogCallback {
public:
    DialogCallback(CefRefPtr<BrowserImpl> browser, std::shared_ptr<PendingDialog> dialog)
        : browser_(browser), dialog_(std::move(dialog)) {}
    // Dropped unanswered: the page's dialog counts as cancelled.
    ~DialogCallback() override { Continue(false, CefString()); }

    void Continue(bool success, const CefString& user_input) override {
        // The first answer clears dialog_, so a second Continue, or the one from the destructor,
        // does nothing.
        if (!dialog_)
            return;
        dialog_->Settle(success, user_input);
        browser_->RemoveDialog(dialog_);
        dialog_.reset();
    }

private:
    CefRefPtr<BrowserImpl> browser_;
    std::shared_ptr<PendingDialog> dialog_;
    IMPLEMENT_REFCOUNTING(DialogCallback);
};

void ShowOwnDialog(const CefRefPtr<CefJSDialogCallback>& callback, const CefString& origin, JSDialogType type,
                   const CefString& message, const CefString& defaultText) {
    const wchar_t* kind = type == JSDIALOGTYPE_ALERT     ? L"JavaScript Alert - "
                          : type == JSDIALOGTYPE_CONFIRM ? L"JavaScript Confirm - "
                                                         : L"JavaScript Prompt - ";
    const std::wstring caption = kind + origin.ToWString();
    const int answer = MessageBoxW(nullptr, message.c_str(), caption.c_str(),
                                   type == JSDIALOGTYPE_ALERT ? MB_OK : MB_OKCANCEL);
    // The message box has no text field, so a prompt closed with OK answers with its default text.
    callback->Continue(answer == IDOK,
                       type == JSDIALOGTYPE_PROMPT && answer == IDOK ? defaultText : CefString());
}

}  // namespace

void PendingDialog::Settle(bool ok, const CefString& text) {
    std::lock_guard<std::mutex> lock(mutex);
    // The first answer wins. The waiting thread reads success and input under this same mutex once
    // done is set.
    if (done)
        return;
    done = true;
    success = ok;
    input = text;
    answered.notify_all();
}

void DeliverConsoleMessage(CefRefPtr<BrowserImpl> browser, cef_log_severity_t level, const CefString& message,
                           const CefString& source, int line) {
    if (!browser->IsOpen())
        return;
    CefRefPtr<CefClient> client = browser->GetClient();
    CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr;
    if (display && display->OnConsoleMessage(browser.get(), level, message, source, line))
        return;
    Log(level,
        "console: " + message.ToString() + " (" + source.ToString() + ":" + std::to_string(line) + ")");
}

void ShowPageDialog(CefRefPtr<BrowserImpl> browser, std::shared_ptr<PendingDialog> dialog,
                    const CefString& origin, JSDialogType type, const CefString& message,
                    const CefString& defaultText) {
    if (!browser->IsOpen()) {
        // The script is already waiting, so a closed browser must still produce an answer.
        dialog->Settle(false, CefString());
        return;
    }
    browser->AddDialog(dialog);
    CefRefPtr<CefJSDialogCallback> callback = new DialogCallback(browser, dialog);
    CefRefPtr<CefClient> client = browser->GetClient();
    CefRefPtr<CefJSDialogHandler> handler = client ? client->GetJSDialogHandler() : nullptr;
    bool suppress = false;
    if (handler && handler->OnJSDialog(browser.get(), origin, type, message, defaultText, callback, suppress))
        return;  // the handler answers through the callback
    if (suppress) {
        callback->Continue(false, CefString());
        return;
    }
    ShowOwnDialog(callback, origin, type, message, defaultText);
}

}  // namespace cef::detail
