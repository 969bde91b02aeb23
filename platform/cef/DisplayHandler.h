#pragma once
// What a page shows besides itself, on the user-interface thread: its title, and the lines it
// writes to the console (a page's console.log and its uncaught script errors). Returning
// false from OnConsoleMessage lets the runtime write the line to its own log as well.

#include "cef/Browser.h"

class CefDisplayHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnTitleChange(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*title*/) {}
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> /*browser*/, cef_log_severity_t /*level*/,
                                  const CefString& /*message*/, const CefString& /*source*/, int /*line*/) {
        return false;
    }
};
