/*
 * Gives script a page's context and a frame view, and tracks which context is current. Eval pushes
 * its context on the thread's stack through EnteredContext, runs the code in the engine, and pops
 * it again; the static CefV8Context queries read the top of that stack. Contexts are entered on
 * the renderer thread and refused elsewhere. Once Invalidate has cleared the engine pointer, Eval
 * fails with an exception.
 */
#include "cef/detail/V8ContextImpl.h"

#include <vector>

#include "cef/Task.h"
#include "cef/detail/ScriptEngine.h"

namespace cef::detail {
namespace {

// Holds references, so an entered context lives at least until its Exit. Enter refuses other
// threads, so their stacks stay empty.
thread_local std::vector<CefRefPtr<CefV8Context>> t_entered;

// The frame as its page sees it: the page's URL and context, the rest the frame's own.
class PageFrame final : public CefFrame {
public:
    PageFrame(CefRefPtr<FrameImpl> frame, CefRefPtr<V8ContextImpl> context)
        : frame_(frame), context_(context) {}

    // A page that went away makes its view invalid even while the frame lives on with a newer
    // page.
    bool IsValid() override { return context_->IsValid() && frame_->IsValid(); }
    void Undo() override { frame_->Undo(); }
    void Redo() override { frame_->Redo(); }
    void Cut() override { frame_->Cut(); }
    void Copy() override { frame_->Copy(); }
    void Paste() override { frame_->Paste(); }
    void Delete() override { frame_->Delete(); }
    void SelectAll() override { frame_->SelectAll(); }
    void LoadURL(const CefString& url) override { frame_->LoadURL(url); }
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override {
        frame_->ExecuteJavaScript(code, script_url, start_line);
    }
    bool IsMain() override { return frame_->IsMain(); }
    CefString GetName() override { return frame_->GetName(); }
    int64_t GetIdentifier() override { return frame_->GetIdentifier(); }
    CefRefPtr<CefFrame> GetParent() override { return frame_->GetParent(); }
    CefString GetURL() override { return context_->PageUrl(); }
    CefRefPtr<CefBrowser> GetBrowser() override { return frame_->GetBrowser(); }
    CefRefPtr<CefV8Context> GetV8Context() override {
        return CefCurrentlyOn(TID_RENDERER) && context_->IsValid() ? context_.get() : nullptr;
    }

private:
    CefRefPtr<FrameImpl> frame_;
    CefRefPtr<V8ContextImpl> context_;
    IMPLEMENT_REFCOUNTING(PageFrame);
};

}  // namespace

V8ContextImpl::V8ContextImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, CefString pageUrl,
                             ScriptEngine* engine)
    : browser_(browser), frame_(frame), pageUrl_(std::move(pageUrl)), engine_(engine) {}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame() {
    // A new view is built on each call, so two results for one frame differ as pointers; compare
    // GetIdentifier instead.
    return new PageFrame(frame_, this);
}

bool V8ContextImpl::Enter() {
    if (!CefCurrentlyOn(TID_RENDERER))
        return false;
    t_entered.push_back(this);
    return true;
}

// Exits must mirror entries: after A.Enter and B.Enter, A.Exit returns false until B.Exit has run.
// A context entered twice needs two exits.
bool V8ContextImpl::Exit() {
    if (t_entered.empty() || t_entered.back().get() != this)
        return false;
    t_entered.pop_back();
    return true;
}

bool V8ContextImpl::Eval(const CefString& code, const CefString& script_url, int start_line,
                         CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) {
    // Loaded once, so the null check and the call below use the same pointer.
    ScriptEngine* engine = engine_.load();
    if (!engine || !CefCurrentlyOn(TID_RENDERER)) {
        exception = new CefV8Exception(CefString(L"the context is not valid here"), script_url, 0);
        return false;
    }
    // The destructor leaves the context on both return paths below.
    EnteredContext entered(this);
    ScriptEngine::Result result = engine->Run(
        code.ToString(), script_url.empty() ? pageUrl_.ToString() : script_url.ToString(), start_line, true);
    if (!result.ok) {
        exception = new CefV8Exception(CefString(result.error), script_url, result.line);
        return false;
    }
    // A run that yields no value reports undefined, so success never hands back null.
    retval = result.value ? result.value : CefV8Value::CreateUndefined();
    return true;
}

}  // namespace cef::detail

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    using cef::detail::t_entered;
    return t_entered.empty() ? nullptr : t_entered.back();
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
    return GetCurrentContext();
}

bool CefV8Context::InContext() {
    return GetCurrentContext() != nullptr;
}
