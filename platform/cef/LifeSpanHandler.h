#pragma once
// A browser's life as its client hears it, on the user-interface thread: a page's request for
// a new window (OnBeforePopup: true blocks it; false lets the runtime open it as a popup
// browser with the window information, client and settings the handler leaves in place),
// the browser made (OnAfterCreated), and its close (DoClose, then OnBeforeClose, after which
// the browser must no longer be used).

#include "cef/Browser.h"

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                               const CefString& /*target_url*/, const CefString& /*target_frame_name*/,
                               WindowOpenDisposition /*target_disposition*/, bool /*user_gesture*/,
                               const CefPopupFeatures& /*popupFeatures*/, CefWindowInfo& /*windowInfo*/,
                               CefRefPtr<CefClient>& /*client*/, CefBrowserSettings& /*settings*/,
                               bool* /*no_javascript_access*/) {
        return false;
    }
    virtual void OnAfterCreated(CefRefPtr<CefBrowser> /*browser*/) {}
    // False lets the runtime destroy the browser's window and finish the close; true leaves
    // the window to the client, and the close finishes when the window is destroyed.
    virtual bool DoClose(CefRefPtr<CefBrowser> /*browser*/) { return false; }
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> /*browser*/) {}
};
