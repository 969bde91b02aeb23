#pragma once
// Loads as the client hears them, on the user-interface thread, for every frame:
// OnLoadingStateChange when the browser starts and stops loading; OnLoadStart when a frame's
// new page arrived (after the response head; the previous page is gone); OnLoadEnd when the
// page, its scripts and its inner frames are done, with the HTTP status (also 404 and the
// like: a server's answer is a page); OnLoadError when no page came (a network or certificate
// error, a navigation refused or replaced by another: ERR_ABORTED), with the failed URL.

#include "cef/Browser.h"

class CefLoadHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> /*browser*/, bool /*isLoading*/,
                                      bool /*canGoBack*/, bool /*canGoForward*/) {}
    virtual void OnLoadStart(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                             TransitionType /*transition_type*/) {}
    virtual void OnLoadEnd(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                           int /*httpStatusCode*/) {}
    virtual void OnLoadError(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                             ErrorCode /*errorCode*/, const CefString& /*errorText*/,
                             const CefString& /*failedUrl*/) {}
};
