#pragma once
// A page's alert, confirm and prompt, on the user-interface thread; the page's script waits
// until the dialog is answered. Returning true means the handler answers through the
// callback (now or later). Returning false with `suppress_message` set answers at once (as
// cancelled); returning false alone shows the runtime's own dialog (here a message box
// captioned "JavaScript Alert", "JavaScript Confirm" or "JavaScript Prompt" and the page's
// origin, answered as the platform's message boxes are; a prompt's OK gives the default text).

#include "cef/Browser.h"

class CefJSDialogCallback : public virtual CefBaseRefCounted {
public:
    virtual void Continue(bool success, const CefString& user_input) = 0;
};

class CefJSDialogHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnJSDialog(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*origin_url*/,
                            JSDialogType /*dialog_type*/, const CefString& /*message_text*/,
                            const CefString& /*default_prompt_text*/,
                            CefRefPtr<CefJSDialogCallback> /*callback*/, bool& /*suppress_message*/) {
        return false;
    }
};
