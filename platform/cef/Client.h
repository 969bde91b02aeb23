#pragma once
// A browser's client: the handlers through which it hears its browser's events. Each getter
// may answer null (the runtime's default behaviour for that family). Called on the runtime's
// threads; a client may serve several browsers (its popups, its DevTools).

#include "cef/ContextMenuHandler.h"
#include "cef/DisplayHandler.h"
#include "cef/DownloadHandler.h"
#include "cef/JSDialogHandler.h"
#include "cef/LifeSpanHandler.h"
#include "cef/LoadHandler.h"
#include "cef/RequestHandler.h"

class CefClient : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
    virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
};
