/*
 * Holds the state of one browser (window, frames, load count, dialogs, DevTools link) and takes it
 * from creation to close. Public calls that act are posted to the user-interface thread through
 * OnUi, while queries answer at once under mutex_. MakeBrowser creates the window, registers the
 * browser, opens it, tells the client and then starts the load. A close normally runs from Close
 * through DestroyWindow and WM_DESTROY to OnWindowDestroyed and ends in FinishClose, whose work is
 * done once. Client handlers are called with mutex_ released, because it is not recursive and they
 * may call back in.
 */
#include "cef/detail/BrowserImpl.h"

#include <algorithm>

#include "cef/detail/Log.h"
#include "cef/detail/Navigation.h"
#include "cef/detail/Renderer.h"
#include "cef/detail/Runtime.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"

namespace cef::detail {
namespace {

constexpr wchar_t kWindowClass[] = L"CefBrowserWindow";
constexpr char kDevToolsUrl[] = "devtools://devtools/devtools_app.html";

// The window stores the browser's id, not a pointer, so a message that comes after the browser was
// removed finds nothing instead of a dead object.
CefRefPtr<BrowserImpl> BrowserOfWindow(HWND window) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime)
        return nullptr;
    return runtime->FindBrowser(static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA)));
}

LRESULT BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled here because the default procedure would destroy the window at once, before the
    // client's DoClose could decide to keep it.
    if (message == WM_CLOSE) {
        if (CefRefPtr<BrowserImpl> browser = BrowserOfWindow(window))
            browser->Close(false);
        else
            DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        if (CefRefPtr<BrowserImpl> browser = BrowserOfWindow(window))
            browser->OnWindowDestroyed();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterWindowClass() {
    // A function-local static runs its initializer once even with several callers; registering the
    // same class name a second time would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = BrowserWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// Runs `work` with the runtime on its user-interface thread.
void OnUi(std::function<void(Runtime&)> work) {
    // Without a runtime the work is dropped and the caller is not told.
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime)
        return;
    // The queued task takes a plain pointer, so tasks still waiting do not keep the runtime alive
    // through its own queue.
    Runtime* owner = runtime.get();
    runtime->Ui().Post([owner, work = std::move(work)] { work(*owner); });
}

}  // namespace

BrowserImpl::BrowserImpl(int id, Kind kind, CefRefPtr<CefClient> client)
    : id_(id), kind_(kind), client_(client) {}

bool BrowserImpl::IsLoading() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loading_ > 0;
}

void BrowserImpl::Reload() {
    // The captured reference keeps the browser alive until the posted work has run; the other
    // posting methods do the same.
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self](Runtime& runtime) {
        CefRefPtr<FrameImpl> main = self->MainFrame();
        // A main frame without a URL has nothing to load again.
        if (main && !main->GetURL().empty())
            Navigate(runtime, main, Navigation{main->GetURL(), TT_RELOAD, false, true});
    });
}

void BrowserImpl::ReloadIgnoreCache() {
    Reload();  // nothing is cached
}

void BrowserImpl::StopLoad() {
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self](Runtime&) {
        // The frames are copied so that StopLoading runs with mutex_ free and can call back into
        // this browser. A frame may be invalidated meanwhile, hence the IsValid test below.
        std::vector<CefRefPtr<FrameImpl>> frames;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            for (const auto& entry : self->frames_)
                frames.push_back(entry.second);
        }
        for (const CefRefPtr<FrameImpl>& frame : frames)
            if (frame->IsValid() && frame->Fetch().active)
                StopLoading(frame);
    });
}

bool BrowserImpl::HasDocument() {
    CefRefPtr<FrameImpl> main = MainFrame();
    return main && !main->GetURL().empty();
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
    // Null before Open and after FinishClose.
    return MainFrame().get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64_t identifier) {
    return FindFrame(identifier).get();
}

size_t BrowserImpl::GetFrameCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the caller's list with the ids in ascending order, the order of the map. The lock
    // is separate from GetFrameCount's, so rely on the size of this list, not on a count taken
    // earlier.
    identifiers.clear();
    for (const auto& entry : frames_)
        identifiers.push_back(entry.first);
}

void BrowserImpl::CloseBrowser(bool) {
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self](Runtime&) { self->Close(false); });
}

cef_window_handle_t BrowserImpl::GetWindowHandle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

CefRefPtr<CefClient> BrowserImpl::GetClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_;
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                               const CefBrowserSettings&, const CefPoint&) {
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self, windowInfo, client](Runtime& runtime) {
        // Tested when the work runs, not when it was posted, as the browser may have closed in
        // between.
        if (!self->IsOpen())
            return;
        // A browser has at most one DevTools window; asking again brings the open one to the
        // front, and the new window info and client go unused.
        if (CefRefPtr<BrowserImpl> open = self->DevTools()) {
            BringWindowToTop(open->GetWindowHandle());
            return;
        }
        NewBrowser request;
        request.kind = Kind::DevTools;
        request.windowInfo = windowInfo;
        request.client = client;
        request.inspected = self;
        MakeBrowser(runtime, request);
    });
}

void BrowserImpl::CloseDevTools() {
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self](Runtime&) {
        // Passing false lets the DevTools client's DoClose keep the window, unlike when the
        // inspected browser itself closes.
        if (CefRefPtr<BrowserImpl> devTools = self->DevTools())
            devTools->Close(false);
    });
}

bool BrowserImpl::HasDevTools() {
    return DevTools() != nullptr;
}

void BrowserImpl::StartDownload(const CefString& url) {
    CefRefPtr<BrowserImpl> self = this;
    OnUi([self, url](Runtime& runtime) {
        if (self->IsOpen())
            runtime.Transfers().Start(runtime, self, url);
    });
}

bool BrowserImpl::IsOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Open;
}

CefRefPtr<FrameImpl> BrowserImpl::MainFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainFrame_;
}

CefRefPtr<FrameImpl> BrowserImpl::FindFrame(int64_t frameId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = frames_.find(frameId);
    return it == frames_.end() ? nullptr : it->second;
}

void BrowserImpl::AddFrame(CefRefPtr<FrameImpl> frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_[frame->Id()] = frame;
}

std::vector<CefRefPtr<FrameImpl>> BrowserImpl::ChildrenOf(int64_t frameId) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<CefRefPtr<FrameImpl>> children;
    // Direct children only; the main frame has no parent and so is never listed.
    for (const auto& entry : frames_)
        if (entry.second->Parent() && entry.second->Parent()->Id() == frameId)
            children.push_back(entry.second);
    return children;
}

void BrowserImpl::RemoveFrameTree(int64_t frameId) {
    // Innermost frames go first: with 7 inside 6 inside 5, removing 5 takes out 7, then 6, then 5.
    // ChildrenOf returns a copy, so erasing from frames_ during the loop is harmless.
    for (const CefRefPtr<FrameImpl>& child : ChildrenOf(frameId))
        RemoveFrameTree(child->Id());
    CefRefPtr<FrameImpl> frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = frames_.find(frameId);
        // An id already removed ends here, so its loads are not counted off twice.
        if (it == frames_.end())
            return;
        frame = it->second;
        frames_.erase(it);
    }
    using Phase = FrameImpl::Document::Phase;
    const Phase phase = frame->Page().phase;
    // A frame can account for two loads, an active fetch and a document still loading, which gives
    // 1 + 1 = 2. This must be read before the cancel and the change to Done below; each one is
    // then paid off with a LoadingFinished, or the browser would go on reporting that it loads.
    int loads = (frame->Fetch().active ? 1 : 0) +
                (phase == Phase::Loading || phase == Phase::WaitingForFrames ? 1 : 0);
    CancelLoad(*frame);
    frame->Page().phase = Phase::Done;
    frame->Invalidate();
    while (loads-- > 0)
        LoadingFinished();
    if (std::shared_ptr<Runtime> runtime = Runtime::Current()) {
        Runtime* owner = runtime.get();
        // The page belongs to the renderer thread, so its release is posted there, by id.
        owner->RendererThread().Post([owner, frameId] { owner->Pages().ReleasePage(frameId); });
    }
}

void BrowserImpl::Open(HWND window, CefRefPtr<FrameImpl> mainFrame) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
    mainFrame_ = mainFrame;
    // The main frame is also entered in the map, so lookups by id, the frame count and the close
    // treat it like the others.
    frames_[mainFrame->Id()] = mainFrame;
    state_ = State::Open;
}

void BrowserImpl::Close(bool destroyWindow) {
    CefRefPtr<BrowserImpl> self = this;  // the close may drop the runtime's reference
    CefRefPtr<BrowserImpl> devTools;
    std::vector<std::shared_ptr<PendingDialog>> dialogs;
    std::vector<CefRefPtr<FrameImpl>> frames;
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The state changes under the lock, so a second Close, for instance from within DoClose,
        // returns here.
        if (state_ != State::Open)
            return;
        state_ = State::Closing;
        devTools = devTools_;
        // Swapped out so that each dialog is settled by one closer and none is left in the list.
        dialogs.swap(dialogs_);
        for (const auto& entry : frames_)
            frames.push_back(entry.second);
        window = window_;
    }
    // Must run without mutex_: when the DevTools browser finishes closing, it calls
    // SetDevTools(nullptr) on this one, which takes that lock. True destroys its window even if
    // its client would keep it.
    if (devTools)
        devTools->Close(true);
    for (const CefRefPtr<FrameImpl>& frame : frames)
        CancelLoad(*frame);
    // A page script blocks the renderer thread until its dialog is answered. Settling it as
    // dismissed frees that thread, which later has to release the pages.
    for (const auto& dialog : dialogs)
        dialog->Settle(false, CefString());
    menu_.reset();
    CefRefPtr<CefClient> client = GetClient();
    CefRefPtr<CefLifeSpanHandler> lifeSpan = client ? client->GetLifeSpanHandler() : nullptr;
    // True from DoClose means the client keeps the window. The browser then stays in Closing until
    // that window is destroyed.
    const bool clientKeepsWindow = lifeSpan && lifeSpan->DoClose(this);
    // IsWindow is asked because DoClose may have destroyed the window itself.
    if ((!clientKeepsWindow || destroyWindow) && window && IsWindow(window))
        DestroyWindow(window);  // WM_DESTROY finishes the close
    bool closing = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // DestroyWindow delivers WM_DESTROY before it returns, so the state is usually Closed by
        // now. If it is still Closing and there is no window left, no message will come to finish
        // the close, and it is done here.
        closing = state_ == State::Closing;
        window = window_;
    }
    if (closing && (!window || !IsWindow(window)))
        FinishClose();
}

void BrowserImpl::OnWindowDestroyed() {
    bool wasOpen = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::Closed)
            return;
        // Still Open means the window went without Close, as when a parent window is destroyed
        // with its children. DoClose is not asked then, and the dialogs and DevTools that Close
        // would have handled are dealt with below.
        wasOpen = state_ == State::Open;
        state_ = State::Closing;
        window_ = nullptr;
    }
    if (wasOpen) {
        std::vector<std::shared_ptr<PendingDialog>> dialogs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dialogs.swap(dialogs_);
        }
        for (const auto& dialog : dialogs)
            dialog->Settle(false, CefString());
        if (CefRefPtr<BrowserImpl> devTools = DevTools())
            devTools->Close(true);
    }
    FinishClose();
}

void BrowserImpl::FinishClose() {
    // RemoveBrowser below may drop the last other reference while this method is still running.
    CefRefPtr<BrowserImpl> self = this;
    std::map<int64_t, CefRefPtr<FrameImpl>> frames;
    CefRefPtr<CefClient> client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both Close and OnWindowDestroyed can lead here; the first to arrive does the work.
        if (state_ == State::Closed)
            return;
        state_ = State::Closed;
        window_ = nullptr;
        // Taken out under the lock and cancelled after it is released; from here on lookups find
        // no frames.
        frames.swap(frames_);
        mainFrame_ = nullptr;
        devTools_ = nullptr;
        client = client_;
    }
    for (auto& entry : frames) {
        CancelLoad(*entry.second);
        entry.second->Invalidate();
    }
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (runtime) {
        Runtime* owner = runtime.get();
        const int id = id_;
        owner->RendererThread().Post([owner, id] { owner->Pages().ReleaseBrowser(id); });
        // Set only for a DevTools browser. Unlinking it lets the inspected browser report no
        // DevTools and open new ones; the lookup gives null if that browser has already gone.
        if (inspectedId_ != 0)
            if (CefRefPtr<BrowserImpl> inspected = runtime->FindBrowser(inspectedId_))
                inspected->SetDevTools(nullptr);
        runtime->Transfers().DropBrowser(id_);
    }
    CefRefPtr<CefLifeSpanHandler> lifeSpan = client ? client->GetLifeSpanHandler() : nullptr;
    if (lifeSpan)
        lifeSpan->OnBeforeClose(this);
    // Comes after OnBeforeClose, so the runtime still finds the browser by its id while the client
    // handles that call.
    if (runtime)
        runtime->RemoveBrowser(id_);
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = nullptr;  // the client is released once it heard the close
}

void BrowserImpl::SetDevTools(CefRefPtr<BrowserImpl> devTools) {
    std::lock_guard<std::mutex> lock(mutex_);
    devTools_ = devTools;
}

CefRefPtr<BrowserImpl> BrowserImpl::DevTools() {
    std::lock_guard<std::mutex> lock(mutex_);
    return devTools_;
}

void BrowserImpl::LoadingStarted() {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the step from 0 to 1 is reported. With two overlapping loads the count goes 0, 1,
        // 2, 1, 0, and the client hears one start and one end.
        first = loading_++ == 0;
    }
    CefRefPtr<CefClient> client = GetClient();
    CefRefPtr<CefLoadHandler> handler = client ? client->GetLoadHandler() : nullptr;
    if (first && handler && IsOpen())
        handler->OnLoadingStateChange(this, true, false, false);
}

void BrowserImpl::LoadingFinished() {
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A finish without a matching start is ignored; a negative count would make the next start
        // miss the step from 0.
        if (loading_ == 0)
            return;
        last = --loading_ == 0;
    }
    CefRefPtr<CefClient> client = GetClient();
    CefRefPtr<CefLoadHandler> handler = client ? client->GetLoadHandler() : nullptr;
    // A browser that is closing still counts down but no longer notifies the client.
    if (last && handler && IsOpen())
        handler->OnLoadingStateChange(this, false, false, false);
}

void BrowserImpl::AddDialog(std::shared_ptr<PendingDialog> dialog) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.push_back(std::move(dialog));
}

void BrowserImpl::RemoveDialog(const std::shared_ptr<PendingDialog>& dialog) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Does nothing if a close has already taken the dialog out of the list.
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

CefRefPtr<BrowserImpl> MakeBrowser(Runtime& runtime, const NewBrowser& request) {
    RegisterWindowClass();
    const CefWindowInfo& info = request.windowInfo;
    // A child window cannot be created without a living parent, so this is tested before anything
    // is made.
    if ((info.style & WS_CHILD) && !IsWindow(info.parent_window)) {
        Log(LOGSEVERITY_ERROR, "a browser's parent window is gone; the browser was not made");
        return nullptr;
    }
    CefRefPtr<BrowserImpl> browser = new BrowserImpl(NextBrowserId(), request.kind, request.client);
    const std::wstring title = info.window_name.empty() && request.kind == BrowserImpl::Kind::DevTools
                                   ? std::wstring(L"DevTools")
                                   : info.window_name.ToWString();
    HWND window =
        CreateWindowExW(info.ex_style, kWindowClass, title.c_str(), info.style, info.x, info.y, info.width,
                        info.height, info.parent_window, info.menu, GetModuleHandleW(nullptr), nullptr);
    // Nothing has been registered yet, so returning is enough; the browser object goes with its
    // last reference.
    if (!window) {
        Log(LOGSEVERITY_ERROR, "a browser's window could not be made; the browser was not made");
        return nullptr;
    }
    // The id and the entry in the runtime together let the window procedure find the browser, so
    // both are set before Open.
    SetWindowLongPtrW(window, GWLP_USERDATA, browser->GetIdentifier());
    CefRefPtr<FrameImpl> mainFrame = new FrameImpl(browser, nullptr, CefString());
    runtime.AddBrowser(browser);
    browser->Open(window, mainFrame);
    // The inspected browser holds a reference to its DevTools, which hold just an id in return;
    // references both ways would keep the two alive forever.
    if (request.inspected) {
        browser->SetInspected(request.inspected->GetIdentifier());
        request.inspected->SetDevTools(browser);
    }
    // Told before the load starts, so the client knows the browser by the time load events arrive.
    if (CefRefPtr<CefLifeSpanHandler> lifeSpan =
            request.client ? request.client->GetLifeSpanHandler() : nullptr)
        lifeSpan->OnAfterCreated(browser.get());
    // A DevTools browser loads its own page and ignores the requested URL. For other kinds an
    // empty URL leaves the browser open with nothing loaded.
    if (request.kind == BrowserImpl::Kind::DevTools)
        Navigate(runtime, mainFrame, Navigation{CefString(kDevToolsUrl), TT_EXPLICIT, false, false});
    else if (!request.url.empty())
        Navigate(runtime, mainFrame, Navigation{request.url, TT_EXPLICIT, false, true});
    return browser;
}

}  // namespace cef::detail
