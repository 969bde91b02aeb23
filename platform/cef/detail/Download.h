#pragma once
// The runtime's downloads (CefBrowserHost::StartDownload). Each runs on a loader thread of
// the network and streams its body to a ".download" file beside its path; its client's
// download handler is asked and told on the user-interface thread (see cef/DownloadHandler.h
// for what the client sees). A ticker thread, running while downloads do, sends the updates
// that arriving bytes owe once their 100 ms have passed, so the last bytes before a pause are
// reported too. The registry belongs to the runtime; its calls are safe on every thread.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cef/RefCounting.h"
#include "cef/String.h"

namespace cef::detail {

class BrowserImpl;
class DownloadJob;
class Runtime;

class Downloads {
public:
    Downloads() = default;
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // Starts a download of `url` for the browser.
    void Start(Runtime& runtime, CefRefPtr<BrowserImpl> browser, const CefString& url);
    // Ends the browser's downloads quietly: their partial files go, their client hears
    // nothing more.
    void DropBrowser(int browserId);
    // Ends every download quietly and stops the ticker; later Starts do nothing.
    void StopAll();
    // Downloads that have not ended (told their end, or dropped).
    size_t Count() const;

    // A download that has ended leaves the registry.
    void Remove(uint32_t id);

private:
    void Tick();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, std::shared_ptr<DownloadJob>> jobs_;
    std::thread ticker_;
    bool stopped_ = false;
};

}  // namespace cef::detail
