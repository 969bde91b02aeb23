/*
 * Brings the process's one runtime up and down and holds its table of open browsers. Start checks
 * the settings, prepares the command line and network, publishes the object and then starts both
 * threads; Stop goes backwards and waits for work on each thread before ending it. g_mutex guards
 * the published pointer and mutex_ the browser table. RunAndWait is the bridge for a thread that
 * needs something done on another.
 */
#include "cef/detail/Runtime.h"

#include <chrono>
#include <future>

#include "cef/detail/BrowserImpl.h"
#include "cef/detail/Extensions.h"
#include "cef/detail/Log.h"
#include "cef/detail/Renderer.h"
#include "win32/CommandLine.h"
#include "win32/Message.h"

namespace cef::detail {
namespace {

std::mutex g_mutex;
std::shared_ptr<Runtime> g_runtime;
std::atomic<int> g_browserIds{0};
std::atomic<int64_t> g_frameIds{0};

}  // namespace

std::shared_ptr<Runtime> Runtime::Current() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_runtime;
}

Runtime::Runtime(const CefSettings& settings, CefRefPtr<CefApp> application)
    : settings_(settings), app_(application), renderer_(std::make_unique<Renderer>(*this)) {}

// Defined here because unique_ptr<Renderer> needs the complete Renderer to delete it.
Runtime::~Runtime() = default;

bool Runtime::Start(const CefSettings& settings, CefRefPtr<CefApp> application) {
    if (Current()) {
        Log(LOGSEVERITY_ERROR, "CefInitialize: the runtime already runs");
        return false;
    }
    if (settings.multi_threaded_message_loop != 1) {
        Log(LOGSEVERITY_ERROR, "CefInitialize: only a runtime with its own message-loop thread is available");
        return false;
    }
    if (settings.ignore_certificate_errors != 0) {
        Log(LOGSEVERITY_ERROR, "CefInitialize: certificate errors are never ignored");
        return false;
    }
    SetLogSeverity(settings.log_severity);
    std::shared_ptr<Runtime> runtime(new Runtime(settings, application));
    runtime->commandLine_ = CefCommandLine::CreateCommandLine();
    runtime->commandLine_->InitFromString(CefString(GetCommandLineW()));
    // The application may change the command line only here: it is made read-only next, and the
    // network is configured from the result.
    if (application)
        application->OnBeforeCommandLineProcessing(CefString(), runtime->commandLine_);
    runtime->commandLine_->SetReadOnly();
    runtime->network_.Configure(*runtime->commandLine_);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Published before the threads start, so that code running on them already finds the
        // runtime through Current().
        g_runtime = runtime;
    }
    runtime->ui_.Start();
    runtime->rendererThread_.Start();
    // Tasks take a plain pointer. Stop ends both threads while it still holds its own reference,
    // so the object outlives them.
    Runtime* owner = runtime.get();
    owner->rendererThread_.Post([owner] { owner->renderer_->Initialize(); });
    owner->ui_.Post([owner] {
        CefRefPtr<CefBrowserProcessHandler> handler =
            owner->app_ ? owner->app_->GetBrowserProcessHandler() : nullptr;
        if (handler)
            handler->OnContextInitialized();
    });
    return true;
}

void Runtime::Stop() {
    std::shared_ptr<Runtime> runtime = Current();
    if (!runtime)
        return;
    Runtime* owner = runtime.get();
    // Browsers close on the user-interface thread while it still takes tasks. The renderer thread
    // ends last, so pages can be released on it; what they post by then may be refused, which
    // Page::Dialog allows for.
    RunAndWait(owner->ui_, [owner] {
        for (const CefRefPtr<BrowserImpl>& browser : owner->Browsers())
            browser->Close(true);
    });
    owner->downloads_.StopAll();
    owner->network_.StopAll();
    owner->ui_.Stop();
    RunAndWait(owner->rendererThread_, [owner] { owner->renderer_->ReleaseAll(); });
    owner->rendererThread_.Stop();
    {
        std::lock_guard<std::mutex> lock(owner->mutex_);
        owner->browsers_.clear();
    }
    ExtensionRegistry::Get().Clear();
    std::lock_guard<std::mutex> lock(g_mutex);
    // Not the last reference: the local `runtime` is, and it is destroyed after the lock, so the
    // destructor runs without g_mutex held.
    g_runtime.reset();
}

void Runtime::AddBrowser(CefRefPtr<BrowserImpl> browser) {
    std::lock_guard<std::mutex> lock(mutex_);
    browsers_[browser->GetIdentifier()] = browser;
}

void Runtime::RemoveBrowser(int id) {
    // Declared before the lock, so it is destroyed after it and the browser's destructor cannot
    // run with mutex_ held.
    CefRefPtr<BrowserImpl> removed;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = browsers_.find(id);
    if (it == browsers_.end())
        return;
    removed = it->second;  // released after the lock
    browsers_.erase(it);
}

CefRefPtr<BrowserImpl> Runtime::FindBrowser(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = browsers_.find(id);
    return it == browsers_.end() ? nullptr : it->second;
}

std::vector<CefRefPtr<BrowserImpl>> Runtime::Browsers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A snapshot: callers such as Stop go through it without the lock, so browsers may be removed
    // meanwhile.
    std::vector<CefRefPtr<BrowserImpl>> browsers;
    for (const auto& entry : browsers_)
        browsers.push_back(entry.second);
    return browsers;
}

bool RunAndWait(TaskThread& thread, const std::function<void()>& work) {
    if (thread.IsCurrent()) {
        // Posting to the current thread and waiting would never end. An exception from work
        // reaches the caller here, whereas in a posted task it is logged.
        work();
        return true;
    }
    // Shared, so the promise lives until the task is done with it even if the waiter wakes and
    // returns first.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    if (!thread.Post([work, done] {
            try {
                work();
            } catch (...) {
                Log(LOGSEVERITY_ERROR, "a task waited for failed");
            }
            done->set_value();
        }))
        return false;
    MSG msg;
    while (finished.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles messages sent to this thread
    return true;
}

int NextBrowserId() {
    return ++g_browserIds;
}

int64_t NextFrameId() {
    return ++g_frameIds;
}

}  // namespace cef::detail
