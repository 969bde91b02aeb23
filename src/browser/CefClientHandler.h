#pragma once
// The browser client of one browser control: it hears its browser's events on the runtime's
// user-interface thread and tells the control's owner window by posted messages
// (core/WindowMessages.h: created 2129, load end 2125 with a heap CefString of the main
// frame's URL, load error 2127, closing 2130, closed 2131). It keeps the control's page
// browser, blocks popups, lets pages navigate only to http(s), answers a proxy's challenge
// from the stored proxy settings, shows page alerts as message boxes, builds the context menu
// (copy link, reload, DevTools, edit commands), and logs console and load events (URLs
// without their query).
//
// Threads: every handler call on the user-interface thread; SetOwnerWindow once on the
// window thread before the browser exists; GetBrowser and CloseBrowser on any thread (the
// browser reference is guarded by the handler's lock). Counted; deletes itself.

#include <cstdint>
#include <mutex>

#include "cef/Client.h"
#include "win32/Types.h"

class CCefClientHandler : public CefClient,
                          public CefDisplayHandler,
                          public CefLifeSpanHandler,
                          public CefLoadHandler,
                          public CefRequestHandler,
                          public CefJSDialogHandler,
                          public CefContextMenuHandler,
                          public CefDownloadHandler {
public:
    // The context menu's own commands.
    static constexpr int kCommandCopyLink = 26701;
    static constexpr int kCommandShowDevTools = 26702;

    CCefClientHandler() = default;

    void SetOwnerWindow(HWND owner);
    HWND GetOwnerWindow() const;
    // The page browser, from OnAfterCreated until it closes; null otherwise.
    CefRefPtr<CefBrowser> GetBrowser() const;

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    // CefDisplayHandler
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
    bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                          const CefString& source, int line) override;

    // CefLifeSpanHandler
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                       const CefString& target_frame_name, WindowOpenDisposition target_disposition,
                       bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler
    void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     TransitionType transition_type) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
    bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                            const CefString& host, int port, const CefString& realm, const CefString& scheme,
                            CefRefPtr<CefAuthCallback> callback) override;

    // CefJSDialogHandler
    bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, JSDialogType dialog_type,
                    const CefString& message_text, const CefString& default_prompt_text,
                    CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;

    // CefContextMenuHandler
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id,
                              EventFlags event_flags) override;

    // CefDownloadHandler: no download queue yet, so a download is never continued (nothing is
    // written).
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                          const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;

    // Closes the browser on the user-interface thread (posting 2130 there first). Called with
    // no browser (the control goes before its browser exists), the browser is closed as soon
    // as it is made.
    void CloseBrowser(CefRefPtr<CefBrowser> browser, bool force);
    // Opens the developer tools of `browser` in a popup titled "DevTools"; their browser is
    // never the page browser, so it posts nothing to the owner.
    void ShowDevTools(CefRefPtr<CefBrowser> browser, const CefPoint& inspect);

private:
    bool IsPageBrowser(const CefRefPtr<CefBrowser>& browser) const;
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    mutable std::recursive_mutex m_lock;
    HWND m_hOwner = nullptr;
    CefRefPtr<CefBrowser> m_browser;
    int m_pageBrowserId = 0;       // the first browser made with this client; 0 before
    bool m_closeOnCreate = false;  // closed before its browser existed
    int64_t m_loadStartTime = 0;

    IMPLEMENT_REFCOUNTING(CCefClientHandler);
};
