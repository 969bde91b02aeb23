#pragma once
// What a page's script asks of its browser, carried to the client on the user-interface
// thread: console lines (OnConsoleMessage; unhandled ones go to the runtime's log) and
// dialogs (OnJSDialog, or the runtime's own message box), whose answer the waiting script
// gets through the PendingDialog.

#include <memory>

#include "cef/detail/BrowserImpl.h"

namespace cef::detail {

class Runtime;

void DeliverConsoleMessage(CefRefPtr<BrowserImpl> browser, cef_log_severity_t level, const CefString& message,
                           const CefString& source, int line);

void ShowPageDialog(CefRefPtr<BrowserImpl> browser, std::shared_ptr<PendingDialog> dialog,
                    const CefString& origin, JSDialogType type, const CefString& message,
                    const CefString& defaultText);

}  // namespace cef::detail
