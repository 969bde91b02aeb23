/*
 * Connects a frame's public calls to the runtime's threads: LoadURL posts a navigation to the
 * user-interface thread and ExecuteJavaScript posts a script to the renderer thread, neither
 * waiting for the outcome. The URL, the validity flag and the browser reference are guarded by the
 * frame's mutex, while the id, name and parent are const and read without it. Invalidate clears
 * the flag and the browser together, after which both calls return early.
 */
#include "cef/detail/FrameImpl.h"

#include "cef/detail/BrowserImpl.h"
#include "cef/detail/Navigation.h"
#include "cef/detail/Records.h"
#include "cef/detail/Renderer.h"
#include "cef/detail/Runtime.h"
#include "cef/detail/V8ContextImpl.h"

namespace cef::detail {

FrameImpl::FrameImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> parent, CefString name)
    : id_(NextFrameId()), name_(std::move(name)), parent_(parent), browser_(browser) {}

bool FrameImpl::IsValid() {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_;
}

void FrameImpl::LoadURL(const CefString& url) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime || !IsValid())
        return;
    // The reference keeps the frame alive while the task is queued; Navigate checks again that the
    // frame is valid when the task runs.
    CefRefPtr<FrameImpl> self = this;
    Runtime* owner = runtime.get();
    runtime->Ui().Post([owner, self, url] {
        Navigate(*owner, self, Navigation{url, TT_EXPLICIT, false, true});
    });
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
    CefRefPtr<BrowserImpl> browser = Browser();
    if (!browser || !IsValid())
        return;
    // Recorded before the runtime is looked up, so the script is on record even if no runtime is
    // there to run it.
    RecordScript(ScriptRecord{browser->GetIdentifier(), id_, GetURL().ToWString(), code.ToWString(),
                              script_url.ToWString(), start_line});
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime)
        return;
    Runtime* owner = runtime.get();
    const int64_t id = id_;
    runtime->RendererThread().Post([owner, id, code, script_url, start_line] {
        owner->Pages().RunScript(id, code, script_url, start_line);
    });
}

CefString FrameImpl::GetURL() {
    std::lock_guard<std::mutex> lock(mutex_);
    return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
    return Browser().get();
}

CefRefPtr<CefV8Context> FrameImpl::GetV8Context() {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    // A context is handed out on the renderer thread only; other threads get null.
    if (!runtime || !runtime->RendererThread().IsCurrent())
        return nullptr;
    return runtime->Pages().ContextOf(id_).get();
}

CefRefPtr<BrowserImpl> FrameImpl::Browser() {
    std::lock_guard<std::mutex> lock(mutex_);
    return browser_;
}

int FrameImpl::Depth() const {
    int depth = 0;
    // The main frame gives 0, a frame directly inside it 1.
    for (CefRefPtr<FrameImpl> frame = parent_; frame; frame = frame->parent_)
        ++depth;
    return depth;
}

void FrameImpl::SetURL(const CefString& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    url_ = url;
}

void FrameImpl::Invalidate() {
    CefRefPtr<BrowserImpl> browser;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        valid_ = false;
        browser = browser_;  // a removed frame no longer keeps its browser (released unlocked)
        browser_ = nullptr;
    }
}

}  // namespace cef::detail
