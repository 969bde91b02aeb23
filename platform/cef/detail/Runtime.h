#pragma once
// The running runtime of the process: its settings, application and command line, its two
// threads, the open browsers, the network's settings and loads, the downloads, and the
// renderer's pages.
// One at a time; made by CefInitialize and ended by CefShutdown on the thread that started
// it. Current() may be called on any thread.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "cef/App.h"
#include "cef/detail/Download.h"
#include "cef/detail/Network.h"
#include "cef/detail/TaskThread.h"

namespace cef::detail {

class BrowserImpl;
class Renderer;

class Runtime {
public:
    static std::shared_ptr<Runtime> Current();

    // CefInitialize and CefShutdown.
    static bool Start(const CefSettings& settings, CefRefPtr<CefApp> application);
    static void Stop();

    ~Runtime();

    const CefSettings& Settings() const { return settings_; }
    CefRefPtr<CefApp> App() const { return app_; }
    CefRefPtr<CefCommandLine> CommandLine() const { return commandLine_; }
    TaskThread& Ui() { return ui_; }
    TaskThread& RendererThread() { return rendererThread_; }
    // Renderer thread only.
    Renderer& Pages() { return *renderer_; }
    Network& Net() { return network_; }
    Downloads& Transfers() { return downloads_; }

    // Open browsers (made and not yet closed), by identifier.
    void AddBrowser(CefRefPtr<BrowserImpl> browser);
    void RemoveBrowser(int id);
    CefRefPtr<BrowserImpl> FindBrowser(int id) const;
    std::vector<CefRefPtr<BrowserImpl>> Browsers() const;

private:
    Runtime(const CefSettings& settings, CefRefPtr<CefApp> application);

    CefSettings settings_;
    CefRefPtr<CefApp> app_;
    CefRefPtr<CefCommandLine> commandLine_;
    TaskThread ui_{"cef-ui"};
    TaskThread rendererThread_{"cef-renderer"};
    std::unique_ptr<Renderer> renderer_;
    Network network_;
    Downloads downloads_;
    mutable std::mutex mutex_;
    std::map<int, CefRefPtr<BrowserImpl>> browsers_;
};

// Runs `work` on `thread` and waits for it (at once when already there); the waiting thread
// still handles messages sent to it. False when the thread takes no more tasks.
bool RunAndWait(TaskThread& thread, const std::function<void()>& work);

// Identifiers that are never reused in a process, not even by a later start of the runtime.
int NextBrowserId();
int64_t NextFrameId();

}  // namespace cef::detail
