/*
 * Turns a frame's loaded content into a running page and takes it down again. MakePage replaces
 * the frame's old page, scans the HTML, runs extensions, the application's hook and the inline
 * scripts in that order, then posts the findings to the user-interface thread. Each Page is also
 * the PageHost its ScriptEngine calls back into, and it forwards those calls as tasks to the other
 * thread. Only Dialog waits for an outcome; the other forwarded requests return while the script
 * is still running.
 */
#include "cef/detail/Renderer.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include "cef/detail/Extensions.h"
#include "cef/detail/HtmlScan.h"
#include "cef/detail/Log.h"
#include "cef/detail/Navigation.h"
#include "cef/detail/PageEvents.h"
#include "cef/detail/Records.h"
#include "cef/detail/Runtime.h"
#include "cef/detail/ScriptEngine.h"
#include "cef/detail/V8ContextImpl.h"

namespace cef::detail {
namespace {

// `url` against the page's address; the text itself when it does not resolve.
CefString Resolve(const CefString& base, const std::wstring& url) {
    try {
        // Poco merges the two by the usual relative-reference rules: with a base path of
        // /a/b.html, c.html becomes /a/c.html, and a complete address replaces the base.
        return CefString(Poco::URI(Poco::URI(base.ToString()), CefString(url).ToString()).toString());
    } catch (const Poco::Exception&) {
        return CefString(url);
    }
}

CefString OriginOf(const CefString& url) {
    // Keeps scheme and authority and drops path, query and fragment. Text that Poco cannot parse
    // comes back whole, so a dialog caption still shows something.
    try {
        Poco::URI uri(url.ToString());
        std::string origin = uri.getScheme() + "://" + uri.getAuthority();
        return CefString(origin);
    } catch (const Poco::Exception&) {
        return url;
    }
}

}  // namespace

// Tasks posted from here capture references to the browser and frame and copies of the text, not
// `this`: the page may be released before the other thread gets to them. The Runtime is captured
// by plain reference, which holds because Stop ends the user-interface thread before it lets the
// runtime go.
class Renderer::Page final : public PageHost {
public:
    Page(Runtime& runtime, CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, const CefString& url,
         const PageSetup& setup)
        : runtime_(runtime), browser_(browser), frame_(frame), url_(url), engine_(*this, setup) {
        context_ = new V8ContextImpl(browser, frame, url, &engine_);
    }

    // Others may still hold references to the context, which was given a pointer to engine_. It is
    // invalidated in the destructor's body, while engine_ still exists, because members are
    // destroyed only afterwards.
    ~Page() { context_->Invalidate(); }

    ScriptEngine& Engine() { return engine_; }
    CefRefPtr<V8ContextImpl> Context() const { return context_; }
    CefRefPtr<BrowserImpl> Browser() const { return browser_; }
    const CefString& Url() const { return url_; }

    // Runs code of the page; an uncaught error goes to the console as a page's would.
    void Run(const std::string& code, const CefString& source, int line) {
        EnteredContext entered(context_.get());
        ScriptEngine::Result result = engine_.Run(code, source.ToString(), line, false);
        if (!result.ok)
            Console(LOGSEVERITY_ERROR, L"Uncaught " + result.error, source.ToWString(), result.line);
    }

    void Console(cef_log_severity_t level, const std::wstring& message, const std::wstring& source,
                 int line) override {
        const std::wstring where = source.empty() ? url_.ToWString() : source;
        // Recorded before the task is posted, so the line is kept even if the browser has closed
        // by the time DeliverConsoleMessage looks at it.
        RecordConsole(ConsoleRecord{browser_->GetIdentifier(), level, message, where, line});
        CefRefPtr<BrowserImpl> browser = browser_;
        runtime_.Ui().Post([browser, level, message, where, line] {
            DeliverConsoleMessage(browser, level, CefString(message), CefString(where), line);
        });
    }

    bool Dialog(JSDialogType type, const std::wstring& message, const std::wstring& defaultText,
                std::wstring& input) override {
        auto dialog = std::make_shared<PendingDialog>();
        CefRefPtr<BrowserImpl> browser = browser_;
        const CefString origin = OriginOf(url_);
        // A refused post means nobody would ever settle the dialog, so it counts as cancelled at
        // once instead of being waited for.
        if (!runtime_.Ui().Post([browser, dialog, origin, type, message, defaultText] {
                ShowPageDialog(browser, dialog, origin, type, CefString(message), CefString(defaultText));
            }))
            return false;
        std::unique_lock<std::mutex> lock(dialog->mutex);
        // Blocks the renderer thread, and with it every page, until Settle runs. Testing done in
        // the predicate covers both a spurious wake-up and an answer given before the wait began.
        dialog->answered.wait(lock, [&] { return dialog->done; });
        input = dialog->input.ToWString();
        return dialog->success;
    }

    void Navigate(const std::wstring& url) override {
        CefRefPtr<FrameImpl> frame = frame_;
        Runtime& runtime = runtime_;
        // Resolved here, against the address of the page that asked, before the frame can move on
        // to another one.
        const CefString target = Resolve(url_, url);
        runtime_.Ui().Post([&runtime, frame, target] {
            cef::detail::Navigate(runtime, frame, Navigation{target, TT_LINK, false, true});
        });
    }

    void Reload() override {
        CefRefPtr<FrameImpl> frame = frame_;
        Runtime& runtime = runtime_;
        const CefString target = url_;
        runtime_.Ui().Post([&runtime, frame, target] {
            cef::detail::Navigate(runtime, frame, Navigation{target, TT_RELOAD, false, true});
        });
    }

    void OpenWindow(const std::wstring& url, const std::wstring& name) override {
        CefRefPtr<FrameImpl> frame = frame_;
        CefRefPtr<BrowserImpl> browser = browser_;
        Runtime& runtime = runtime_;
        const CefString target = Resolve(url_, url);
        runtime_.Ui().Post([&runtime, browser, frame, target, name] {
            RequestPopup(runtime, browser, frame, target, CefString(name), WOD_NEW_FOREGROUND_TAB, false);
        });
    }

    std::wstring Location() override { return url_.ToWString(); }

    bool CallNative(int functionId, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                    std::wstring& exception) override {
        CefRefPtr<CefV8Handler> handler;
        CefString name;
        // An unknown id or a missing handler returns false, which the script sees as undefined
        // rather than as an error.
        if (!ExtensionRegistry::Get().Function(functionId, handler, name) || !handler)
            return false;
        CefString thrown;
        // The handler gets a fresh empty object as its receiver, not the object the script called
        // the function on.
        const bool handled = handler->Execute(name, CefV8Value::CreateObject(), arguments, retval, thrown);
        exception = thrown.ToWString();
        return handled;
    }

private:
    Runtime& runtime_;
    CefRefPtr<BrowserImpl> browser_;
    CefRefPtr<FrameImpl> frame_;
    const CefString url_;
    ScriptEngine engine_;
    CefRefPtr<V8ContextImpl> context_;
};

Renderer::Renderer(Runtime& runtime) : runtime_(runtime) {}

// Defined here, where Page is a complete type, because destroying the map of unique_ptr<Page>
// needs it.
Renderer::~Renderer() = default;

void Renderer::Initialize() {
    CefRefPtr<CefApp> app = runtime_.App();
    CefRefPtr<CefRenderProcessHandler> handler = app ? app->GetRenderProcessHandler() : nullptr;
    if (handler)
        handler->OnWebKitInitialized();
}

void Renderer::MakePage(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, const Content& content) {
    // The old page goes first, so the application hears OnContextReleased for it before
    // OnContextCreated for the new one. It goes even when the frame turns out to be invalid and no
    // new page follows.
    ReleasePage(frame->Id());
    if (!frame->IsValid())
        return;
    HtmlFacts facts;
    if (content.html)
        facts = ScanHtml(content.body);
    PageSetup setup;
    setup.url = content.url.ToString();
    setup.title = facts.title;
    setup.userAgent = runtime_.Settings().user_agent.ToString();
    setup.language = runtime_.Settings().locale.ToString();
    auto page = std::make_unique<Page>(runtime_, browser, frame, content.url, setup);
    Page& made = *page;
    // Stored before any code runs, so that ContextOf and RunScript already find the page from
    // within the hooks below. The map owns it by pointer, so `made` stays valid when other entries
    // come or go.
    pages_[frame->Id()] = std::move(page);

    // Without a working engine the page stays in the map and is still reported below, but no
    // extension, hook or script runs for it.
    if (made.Engine().Ok()) {
        EnteredContext entered(made.Context().get());
        for (const Extension& extension : ExtensionRegistry::Get().All()) {
            ScriptEngine::Result result =
                made.Engine().Run(extension.code, extension.name.ToString(), 0, false);
            // One failing extension is logged and the next ones still run.
            if (!result.ok)
                Log(LOGSEVERITY_ERROR, "extension " + extension.name.ToString() +
                                           " failed: " + CefString(result.error).ToString());
        }
        CefRefPtr<CefApp> app = runtime_.App();
        CefRefPtr<CefRenderProcessHandler> handler = app ? app->GetRenderProcessHandler() : nullptr;
        if (handler)
            handler->OnContextCreated(browser.get(), made.Context()->GetFrame(), made.Context().get());
        // script.line is passed on so that errors name the line in the document, not the line
        // within the script element.
        for (const HtmlScript& script : facts.scripts)
            made.Run(script.code, content.url, script.line);
    }

    PageFacts found;
    found.title = CefString(facts.title);
    for (const HtmlFrame& inner : facts.frames)
        found.frames.push_back(PageFacts::InnerFrame{Resolve(content.url, CefString(inner.src).ToWString()),
                                                     CefString(inner.name)});
    Runtime& runtime = runtime_;
    const int browserId = browser->GetIdentifier();
    const int64_t frameId = frame->Id();
    const uint64_t navigation = content.navigation;
    // Posted after the inline scripts have run. The task carries identifiers and the navigation
    // number rather than objects.
    runtime_.Ui().Post([&runtime, browserId, frameId, navigation, found] {
        OnPageReady(runtime, browserId, frameId, navigation, found);
    });
}

void Renderer::ReleasePage(int64_t frameId) {
    auto it = pages_.find(frameId);
    if (it == pages_.end())
        return;
    std::unique_ptr<Page> page = std::move(it->second);
    // Taken out of the map before the hook runs, so a handler that asks for this frame's context
    // gets null and a nested release finds nothing. The local `page` keeps the engine alive
    // through the hook and destroys it on return, after the context has been left again.
    pages_.erase(it);
    CefRefPtr<CefApp> app = runtime_.App();
    CefRefPtr<CefRenderProcessHandler> handler = app ? app->GetRenderProcessHandler() : nullptr;
    if (handler) {
        EnteredContext entered(page->Context().get());
        handler->OnContextReleased(page->Browser().get(), page->Context()->GetFrame(), page->Context().get());
    }
}

void Renderer::ReleaseBrowser(int browserId) {
    // Collected first, because ReleasePage erases from pages_ and would invalidate the iterator of
    // a direct loop.
    std::vector<int64_t> frames;
    for (const auto& [frameId, page] : pages_)
        if (page->Browser()->GetIdentifier() == browserId)
            frames.push_back(frameId);
    for (int64_t frameId : frames)
        ReleasePage(frameId);
}

void Renderer::ReleaseAll() {
    // Starts again from begin() each round, so no iterator is held across the erase or the
    // application's hook.
    while (!pages_.empty())
        ReleasePage(pages_.begin()->first);
}

void Renderer::RunScript(int64_t frameId, const CefString& code, const CefString& scriptUrl, int startLine) {
    auto it = pages_.find(frameId);
    if (it == pages_.end()) {
        Log(LOGSEVERITY_INFO, "a script for a frame without a page was dropped");
        return;
    }
    Page& page = *it->second;
    // A script without an address of its own is reported under the page's.
    page.Run(code.ToString(), scriptUrl.empty() ? page.Url() : scriptUrl, startLine);
}

CefRefPtr<V8ContextImpl> Renderer::ContextOf(int64_t frameId) {
    auto it = pages_.find(frameId);
    return it == pages_.end() ? nullptr : it->second->Context();
}

}  // namespace cef::detail
