#pragma once
// One request of a frame as the client sees it before a navigation: URL, method and how the
// navigation came about. A value the runtime fills; safe to read on any thread.

#include "cef/RefCounting.h"
#include "cef/String.h"
#include "cef/Types.h"

class CefRequest : public virtual CefBaseRefCounted {
public:
    static CefRefPtr<CefRequest> Create() { return new CefRequest(); }

    CefString GetURL() const { return url_; }
    void SetURL(const CefString& url) { url_ = url; }
    CefString GetMethod() const { return method_; }
    void SetMethod(const CefString& method) { method_ = method; }
    TransitionType GetTransitionType() const { return transition_; }
    void SetTransitionType(TransitionType transition) { transition_ = transition; }

private:
    CefRequest() = default;

    CefString url_;
    CefString method_ = CefString(L"GET");
    TransitionType transition_ = TT_EXPLICIT;

    IMPLEMENT_REFCOUNTING(CefRequest);
};
