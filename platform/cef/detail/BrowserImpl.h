#pragma once
// A browser with its host: the object the client holds as CefBrowser and CefBrowserHost.
// Public calls are safe on every thread and move their work to the user-interface thread;
// the methods below the public interface are that thread's (Navigation, the window
// procedure, the runtime's shut-down).

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cef/Browser.h"
#include "cef/Client.h"
#include "cef/detail/FrameImpl.h"

namespace cef::detail {

class Runtime;

// A page's dialog waiting for its answer (its script blocks on the renderer thread).
struct PendingDialog {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool success = false;
    CefString input;
    void Settle(bool ok, const CefString& text);
};

// A context menu shown and not yet closed.
struct OpenMenu {
    CefRefPtr<CefFrame> frame;
    CefRefPtr<CefContextMenuParams> params;
    CefRefPtr<CefMenuModel> model;
};

class BrowserImpl final : public CefBrowser, public CefBrowserHost {
public:
    enum class Kind { Page, Popup, DevTools };

    BrowserImpl(int id, Kind kind, CefRefPtr<CefClient> client);

    // CefBrowser
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    bool IsLoading() override;
    void Reload() override;
    void ReloadIgnoreCache() override;
    void StopLoad() override;
    int GetIdentifier() override { return id_; }
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
    bool IsPopup() override { return kind_ != Kind::Page; }
    bool HasDocument() override;
    CefRefPtr<CefFrame> GetMainFrame() override;
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
    size_t GetFrameCount() override;
    void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;

    // CefBrowserHost
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool force_close) override;
    cef_window_handle_t GetWindowHandle() override;
    CefRefPtr<CefClient> GetClient() override;
    void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                      const CefBrowserSettings& settings, const CefPoint& inspect_element_at) override;
    void CloseDevTools() override;
    bool HasDevTools() override;
    void StartDownload(const CefString& url) override;

    // User-interface thread from here on.
    Kind GetKind() const { return kind_; }
    bool IsOpen();
    CefRefPtr<FrameImpl> MainFrame();
    CefRefPtr<FrameImpl> FindFrame(int64_t frameId);
    void AddFrame(CefRefPtr<FrameImpl> frame);
    // Removes the frame and the frames inside it (invalidated, their loads aborted); the
    // renderer releases their pages.
    void RemoveFrameTree(int64_t frameId);
    std::vector<CefRefPtr<FrameImpl>> ChildrenOf(int64_t frameId);

    // Made: its window exists, the client heard OnAfterCreated.
    void Open(HWND window, CefRefPtr<FrameImpl> mainFrame);
    // The close of CloseBrowser; `destroyWindow` also when the client keeps it (shut-down).
    void Close(bool destroyWindow);
    // The window went (the close finishes without DoClose when nobody asked for it).
    void OnWindowDestroyed();
    void SetDevTools(CefRefPtr<BrowserImpl> devTools);
    void SetInspected(int browserId) { inspectedId_ = browserId; }
    CefRefPtr<BrowserImpl> DevTools();

    // Loads in progress: OnLoadingStateChange on the first and after the last.
    void LoadingStarted();
    void LoadingFinished();

    void AddDialog(std::shared_ptr<PendingDialog> dialog);
    void RemoveDialog(const std::shared_ptr<PendingDialog>& dialog);

    std::unique_ptr<OpenMenu>& Menu() { return menu_; }

private:
    enum class State { Creating, Open, Closing, Closed };
    void FinishClose();

    const int id_;
    const Kind kind_;
    std::mutex mutex_;
    CefRefPtr<CefClient> client_;
    State state_ = State::Creating;
    HWND window_ = nullptr;
    CefRefPtr<FrameImpl> mainFrame_;
    std::map<int64_t, CefRefPtr<FrameImpl>> frames_;
    CefRefPtr<BrowserImpl> devTools_;
    int inspectedId_ = 0;  // a DevTools browser's page browser
    int loading_ = 0;
    std::vector<std::shared_ptr<PendingDialog>> dialogs_;
    std::unique_ptr<OpenMenu> menu_;

    IMPLEMENT_REFCOUNTING(BrowserImpl);
};

// Makes a browser on the user-interface thread: its window, OnAfterCreated, then the load of
// `url` (a DevTools browser shows its own page instead). Null when the window cannot be made.
struct NewBrowser {
    BrowserImpl::Kind kind = BrowserImpl::Kind::Page;
    CefWindowInfo windowInfo;
    CefRefPtr<CefClient> client;
    CefString url;
    CefRefPtr<BrowserImpl> inspected;  // DevTools: the browser they inspect
};
CefRefPtr<BrowserImpl> MakeBrowser(Runtime& runtime, const NewBrowser& request);

}  // namespace cef::detail
