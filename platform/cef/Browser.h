#pragma once
// Browsers, their hosts and their frames.
//
// CefBrowserHost::CreateBrowser asks for a browser and returns at once: the browser is made
// on the user-interface thread, its identifier (1, 2, ...; never reused in a process) comes
// with the client's OnAfterCreated, and then its main frame loads the URL. A browser lives in
// a native window of the runtime's user-interface thread (a child of the client's window, or
// a popup). Closing it (CloseBrowser) calls the client's DoClose and OnBeforeClose; from then
// on its frames are invalid and every call on it does nothing.
//
// Every method may be called on any thread; those that act (load, reload, run a script,
// close, DevTools) queue their work on the runtime's threads and return at once. Frames load
// with a real HTTP(S) GET (see CefLoadHandler for the events); ExecuteJavaScript runs the
// code in the frame's current page on the renderer thread, without a result.

#include <cstdint>
#include <vector>

#include "cef/RefCounting.h"
#include "cef/String.h"
#include "cef/Types.h"

class CefBrowser;
class CefBrowserHost;
class CefClient;
class CefV8Context;

// The global request context is the only one; the type exists for the creation call.
class CefRequestContext : public virtual CefBaseRefCounted {};

class CefFrame : public virtual CefBaseRefCounted {
public:
    // False once the frame was removed from its page or its browser closed.
    virtual bool IsValid() = 0;
    // Edit commands of the focused element; a headless page has nothing to edit.
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() = 0;
    virtual void LoadURL(const CefString& url) = 0;
    // Runs `code` in the frame's current page; `script_url` and `start_line` (1-based; 0 for
    // none) name it in error messages. A frame without a page drops it.
    virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
    virtual bool IsMain() = 0;
    virtual CefString GetName() = 0;
    virtual int64_t GetIdentifier() = 0;
    virtual CefRefPtr<CefFrame> GetParent() = 0;
    // The URL of the page the frame shows (empty before its first page).
    virtual CefString GetURL() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // The script context of the frame's page; renderer thread only (null elsewhere or
    // without a page).
    virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
};

class CefBrowser : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual bool IsLoading() = 0;
    virtual void Reload() = 0;
    virtual void ReloadIgnoreCache() = 0;
    virtual void StopLoad() = 0;
    virtual int GetIdentifier() = 0;
    virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
    virtual bool IsPopup() = 0;
    virtual bool HasDocument() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFrame(int64_t identifier) = 0;
    virtual size_t GetFrameCount() = 0;
    virtual void GetFrameIdentifiers(std::vector<int64_t>& identifiers) = 0;
};

class CefBrowserHost : public virtual CefBaseRefCounted {
public:
    // Asks for a browser for `client` that loads `url`; false when the runtime does not run
    // or the window information names no usable parent for a child window.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefString& url, const CefBrowserSettings& settings,
                              CefRefPtr<CefRequestContext> request_context);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // Closes the browser (and its DevTools): DoClose, then (unless DoClose returned true and
    // the client destroys the window itself) the window goes and OnBeforeClose follows.
    // A page's unload prompt does not exist here, so `force_close` changes nothing.
    virtual void CloseBrowser(bool force_close) = 0;
    // The browser's window; null before it was made and after it closed.
    virtual cef_window_handle_t GetWindowHandle() = 0;
    virtual CefRefPtr<CefClient> GetClient() = 0;
    // Opens the developer tools of this browser in a browser of their own (a popup as
    // `windowInfo` says, with `client` as its client); a second call brings the open one to
    // the front.
    virtual void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefBrowserSettings& settings, const CefPoint& inspect_element_at) = 0;
    virtual void CloseDevTools() = 0;
    virtual bool HasDevTools() = 0;
    // Downloads `url` through the client's download handler (cef/DownloadHandler.h).
    virtual void StartDownload(const CefString& url) = 0;
};
