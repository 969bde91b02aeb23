#pragma once
// A frame's requests as the client decides them, on the user-interface thread: every
// navigation before it starts (OnBeforeBrowse: true cancels it, and the frame reports
// ERR_ABORTED), and every authentication challenge (GetAuthCredentials: true when the handler
// will answer through the callback, now or later; false cancels it: a server's challenge then
// shows its 401 page, a proxy's fails the load). The request waits for the answer; a callback
// dropped unanswered cancels.

#include "cef/Browser.h"
#include "cef/Request.h"

class CefAuthCallback : public virtual CefBaseRefCounted {
public:
    virtual void Continue(const CefString& username, const CefString& password) = 0;
    virtual void Cancel() = 0;
};

class CefRequestHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                CefRefPtr<CefRequest> /*request*/, bool /*user_gesture*/,
                                bool /*is_redirect*/) {
        return false;
    }
    // `host` and `port` are the server's, or the proxy's when `isProxy`; `scheme` is the
    // challenge's ("basic").
    virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                    bool /*isProxy*/, const CefString& /*host*/, int /*port*/,
                                    const CefString& /*realm*/, const CefString& /*scheme*/,
                                    CefRefPtr<CefAuthCallback> /*callback*/) {
        return false;
    }
};
