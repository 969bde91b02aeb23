#pragma once
// Downloads as the client runs them, on the user-interface thread. CefBrowserHost's
// StartDownload fetches a URL (redirects followed, through the proxy, HTTPS verified, as page
// loads are); once the server's answer arrives, OnBeforeDownload asks where it goes. The
// download goes on only when the handler calls the callback's Continue with an absolute path
// (then, or later from any thread); a callback released without Continue drops the download
// quietly: nothing is written and no update follows. An answer that is no success (404, a
// refused connection) never asks: it comes as one update, interrupted.
//
// While bytes arrive they go to the path with ".download" appended; the file takes its path
// (replacing what is there) only when the whole body arrived, so a download cut short never
// leaves a file that looks finished, and a cancelled or interrupted one leaves nothing.
// Memory does not grow with the file's size.
//
// OnDownloadUpdated follows as bytes arrive (at most every 100 ms), then exactly once at the
// end: complete, cancelled or interrupted. The item describes the download at the moment of
// the call. A download ends quietly (no update) when its browser closes or the runtime stops.

#include <cstdint>

#include "cef/Browser.h"

class CefDownloadItem : public virtual CefBaseRefCounted {
public:
    virtual bool IsValid() = 0;
    virtual bool IsInProgress() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsCanceled() = 0;
    virtual bool IsInterrupted() = 0;
    virtual cef_download_interrupt_reason_t GetInterruptReason() = 0;
    virtual int64_t GetCurrentSpeed() = 0;  // bytes a second
    virtual int GetPercentComplete() = 0;   // -1 while the size is unknown
    virtual int64_t GetTotalBytes() = 0;    // 0 while unknown
    virtual int64_t GetReceivedBytes() = 0;
    virtual CefString GetFullPath() = 0;  // the path Continue named; empty before
    virtual uint32_t GetId() = 0;         // 1, 2, ... in a process
    virtual CefString GetURL() = 0;       // after redirects
    virtual CefString GetOriginalUrl() = 0;
    virtual CefString GetSuggestedFileName() = 0;
    virtual CefString GetContentDisposition() = 0;
    virtual CefString GetMimeType() = 0;
};

class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
public:
    // The first call decides; later ones do nothing. `show_dialog` asks for nothing here
    // (there is no dialog): an empty or relative path interrupts the download.
    virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

class CefDownloadItemCallback : public virtual CefBaseRefCounted {
public:
    // Any thread. Cancel of a download that has ended does nothing.
    virtual void Cancel() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                  const CefString& suggested_name,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
    virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> /*browser*/,
                                   CefRefPtr<CefDownloadItem> /*download_item*/,
                                   CefRefPtr<CefDownloadItemCallback> /*callback*/) {}
};
