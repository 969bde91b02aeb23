#pragma once
// The browser client of one browser control: it hears its browser's events on the runtime's
// user-interface thread and tells the control's owner window by posted messages
// (core/WindowMessages.h: created 2129, load end 2125 with a heap CefString of the main
// frame's URL, load error 2127, closing 2130, closed 2131). It keeps the control's page
// browser, blocks popups, lets pages navigate only to http(s), answers a proxy's challenge
// from the stored proxy settings, shows page alerts as message boxes, builds the context menu
// (copy link, reload, DevTools, edit commands), and logs console and load events (URLs
// without their query). The file page's control also runs the cloud-recording download queue
// here (download, cancleDownload, networkError): every file a row of DownloadFileInfo, at most
// three downloading at a time into the meeting engine's recording folder, progress and status
// posted to the main window (WM_UI_RUN_PAGE_JS, WM_UI_DOWNLOAD_STATUS).
//
// Threads: every handler call on the user-interface thread; SetOwnerWindow once on the
// window thread before the browser exists; GetBrowser and CloseBrowser on any thread; the
// queue's operations on the main window's thread. The handler's recursive lock guards the
// browser reference and the whole queue. Counted; deletes itself.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cef/Client.h"
#include "db/DownloadRecord.h"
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

    // CefDownloadHandler: only downloads the queue asked for are continued, each to a unique
    // safe name in the recording folder; their progress and end move the queue on.
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                          const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                           CefRefPtr<CefDownloadItemCallback> callback) override;

    // The download queue. Queues the page's files (a file queued again starts over: its
    // earlier download is cancelled and its row replaced); refused while the network is down.
    // Files of the signed-in user only.
    void download(const std::vector<DownloadRecord>& records);
    // Forgets one file and its row, or with empty text every file and the user's unfinished
    // rows; their downloads are cancelled at their next update and their places freed now.
    void cancleDownload(const std::wstring& fileId);
    // true: every known file fails (4) and what runs is cancelled at its next update; answers
    // whether the main window was told. false: the flag clears and nothing restarts (false).
    bool networkError(bool down);
    // Frees the place of `url` (may be empty) and starts queued files, in URL order, until
    // three download.
    void updateDownloadingAndContinue(const std::wstring& url);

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

    // The queue entry of a download and its URL; null when none or more than one could be.
    DownloadRecord* MatchDownload(CefRefPtr<CefDownloadItem> item, std::wstring& url);
    // Where the entry's file goes in `folder` (UTF-8); "" when no name is free.
    std::string LocalPathFor(const DownloadRecord& entry, const std::string& folder,
                             const CefString& suggestedName);
    // The entry failed: status 4 in memory and in its row, its place freed, the queue goes on,
    // the page told.
    void FailDownload(const std::wstring& url, DownloadRecord& entry);
    // Marks the entry's running download to be cancelled at its next update.
    void CancelDownloadOf(const DownloadRecord& entry);
    // Deletes the file a finished earlier download of this file id left, while it is still
    // that download's (a regular file no other file of the user names).
    void RemoveEarlierDownload(const std::string& fileId);

    mutable std::recursive_mutex m_lock;
    HWND m_hOwner = nullptr;
    CefRefPtr<CefBrowser> m_browser;
    int m_pageBrowserId = 0;       // the first browser made with this client; 0 before
    bool m_closeOnCreate = false;  // closed before its browser existed
    int64_t m_loadStartTime = 0;

    // The download queue.
    std::map<std::wstring, DownloadRecord> downloadUrl2Info;  // by URL: every file known
    std::map<std::string, std::wstring> downloadFileId2Url;
    std::map<int, bool> downloadId2Cancel;   // cancelled at their next update
    std::set<std::wstring> downloadingUrls;  // started and not ended: never more than three
    bool m_networkError = false;
    std::map<std::string, std::string> m_earlierDownloads;  // FileID: its finished file, replaced
    std::set<uint32_t> m_cancelledDownloads;  // cancelled by the queue: their end changes nothing

    IMPLEMENT_REFCOUNTING(CCefClientHandler);
};
