#pragma once
// One page's script context and the frame view it hands out (a CefFrame whose URL is this
// page's). The stack of entered contexts is the renderer thread's: script that runs enters
// its context, so a native call finds its caller as the current context.

#include <atomic>

#include "cef/V8.h"
#include "cef/detail/BrowserImpl.h"

namespace cef::detail {

class ScriptEngine;

class V8ContextImpl final : public CefV8Context {
public:
    V8ContextImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, CefString pageUrl,
                  ScriptEngine* engine);

    bool IsValid() override { return engine_.load() != nullptr; }
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
    CefRefPtr<CefFrame> GetFrame() override;
    bool Enter() override;
    bool Exit() override;
    bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
    bool Eval(const CefString& code, const CefString& script_url, int start_line,
              CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) override;

    const CefString& PageUrl() const { return pageUrl_; }
    CefRefPtr<FrameImpl> Frame() const { return frame_; }
    // The page went away.
    void Invalidate() { engine_.store(nullptr); }

private:
    CefRefPtr<BrowserImpl> browser_;
    CefRefPtr<FrameImpl> frame_;
    const CefString pageUrl_;
    std::atomic<ScriptEngine*> engine_;  // read on any thread (IsValid), cleared on the renderer

    IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

// While it lives, `context` is the current one.
class EnteredContext {
public:
    explicit EnteredContext(CefRefPtr<CefV8Context> context) : context_(context) { context_->Enter(); }
    ~EnteredContext() { context_->Exit(); }
    EnteredContext(const EnteredContext&) = delete;
    EnteredContext& operator=(const EnteredContext&) = delete;

private:
    CefRefPtr<CefV8Context> context_;
};

}  // namespace cef::detail
