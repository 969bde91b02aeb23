/*
 * Takes a frame from a requested URL to a finished page. Navigate asks the client, replaces the
 * fetch in progress and starts a new one; a loader thread does the blocking load and posts the
 * result back to the user-interface thread, where Commit installs the document and hands its
 * content to the renderer thread. OnPageReady then creates the inner frames and navigates them,
 * and a page finishes once their first loads have ended. Fetch and document state belongs to the
 * user-interface thread, and navigation numbers let late results be recognised and ignored.
 */
#include "cef/detail/Navigation.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include "cef/detail/Log.h"
#include "cef/detail/Renderer.h"
#include "cef/detail/Runtime.h"

namespace cef::detail {
namespace {

constexpr int kMaxFrameDepth = 4;
constexpr size_t kMaxInnerFrames = 16;
constexpr char kDevToolsUrl[] = "devtools://devtools/devtools_app.html";

std::string SchemeOf(const CefString& url) {
    const std::string text = url.ToString();
    const size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : Poco::toLower(text.substr(0, colon));
}

CefRefPtr<CefLoadHandler> LoadHandlerOf(BrowserImpl& browser) {
    CefRefPtr<CefClient> client = browser.GetClient();
    return client ? client->GetLoadHandler() : nullptr;
}

using Phase = FrameImpl::Document::Phase;

bool IsLoading(Phase phase) {
    return phase == Phase::Loading || phase == Phase::WaitingForFrames;
}

// Declared early because it and ChildEnded call each other: a finished child may finish its
// parent, and so on up to the main frame.
void FinishDocument(Runtime& runtime, CefRefPtr<FrameImpl> frame);

// An inner frame's first load ended, either way: its page may be done.
void ChildEnded(Runtime& runtime, CefRefPtr<FrameImpl> child) {
    CefRefPtr<FrameImpl> parent = child->Parent();
    // TakeFirstLoadEnd is true once per frame, so a later navigation inside the child does not
    // lower its page's count again.
    if (!parent || !child->TakeFirstLoadEnd() || !parent->IsValid())
        return;
    FrameImpl::Document& page = parent->Page();
    // With two inner frames the count goes from 2 to 1 at the first end and to 0 at the second,
    // which finishes the page.
    if (page.phase == Phase::WaitingForFrames && --page.pendingFrames <= 0)
        FinishDocument(runtime, parent);
}

// The frame's fetch came to nothing.
void FailFetch(Runtime& runtime, CefRefPtr<FrameImpl> frame, cef_errorcode_t error, const CefString& url) {
    // Cleared before the client is called, so a handler finds no fetch in progress. For the same
    // reason `url` must not refer to the fetch's own url, which is wiped here.
    frame->Fetch() = FrameImpl::Provisional{};
    CefRefPtr<BrowserImpl> browser = frame->Browser();
    if (!browser || !browser->IsOpen())
        return;
    if (CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(*browser))
        handler->OnLoadError(browser.get(), frame.get(), error, CefString(ErrorText(error)), url);
    browser->LoadingFinished();
    ChildEnded(runtime, frame);
}

void FinishDocument(Runtime& runtime, CefRefPtr<FrameImpl> frame) {
    FrameImpl::Document& page = frame->Page();
    if (!IsLoading(page.phase))
        return;
    // Set before the handler runs, so a nested call returns at the check above and OnLoadEnd is
    // not told twice for one document.
    page.phase = Phase::Done;
    CefRefPtr<BrowserImpl> browser = frame->Browser();
    if (!browser || !browser->IsOpen())
        return;
    if (CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(*browser))
        handler->OnLoadEnd(browser.get(), frame.get(), page.status);
    browser->LoadingFinished();
    ChildEnded(runtime, frame);
}

// The page arrived: the frame shows it from now on (a document still loading is given up).
void Commit(Runtime& runtime, CefRefPtr<FrameImpl> frame, const CefString& url, int status, std::string body,
            bool html) {
    CefRefPtr<BrowserImpl> browser = frame->Browser();
    if (!browser || !browser->IsOpen())
        return;
    // Copied because the next line clears the frame's fetch, while its navigation number and
    // transition are still needed below.
    const FrameImpl::Provisional fetch = frame->Fetch();
    frame->Fetch() = FrameImpl::Provisional{};
    // The old document will not reach FinishDocument any more, so its share of the browser's
    // loading count is given back here. The new document's share was taken in Navigate.
    if (IsLoading(frame->Page().phase))
        browser->LoadingFinished();
    // The inner frames belong to the old document and go with it, before the client hears that the
    // new one starts.
    for (const CefRefPtr<FrameImpl>& child : browser->ChildrenOf(frame->Id()))
        browser->RemoveFrameTree(child->Id());
    frame->SetURL(url);
    FrameImpl::Document& page = frame->Page();
    // The document takes over the fetch's number, which OnPageReady compares to tell this page
    // from one that has been replaced.
    page = FrameImpl::Document{Phase::Loading, fetch.navigation, status, 0};
    if (CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(*browser))
        handler->OnLoadStart(browser.get(), frame.get(), fetch.transition);
    if (!frame->IsValid() || frame->Page().navigation != fetch.navigation ||
        frame->Page().phase != Phase::Loading)
        return;  // the handler closed the browser meanwhile
    Renderer::Content content{url, std::move(body), html, fetch.navigation};
    // If the renderer thread takes no more tasks, no page will ever report ready, so the document
    // is finished at once instead of loading forever.
    if (!runtime.RendererThread().Post(
            [&runtime, browser, frame, content] { runtime.Pages().MakePage(browser, frame, content); }))
        FinishDocument(runtime, frame);
}

// Parameters are cut off and case is ignored: "Text/HTML; charset=utf-8" counts as HTML. A missing
// content type does too.
bool IsHtml(const std::string& contentType) {
    const std::string type = Poco::toLower(contentType.substr(0, contentType.find(';')));
    return type.empty() || type == "text/html" || type == "application/xhtml+xml";
}

void Fetched(Runtime& runtime, CefRefPtr<FrameImpl> frame, uint64_t navigation, LoadResult result,
             CefString requested) {
    const FrameImpl::Provisional& fetch = frame->Fetch();
    if (!frame->IsValid() || !fetch.active || fetch.navigation != navigation)
        return;  // replaced by a newer navigation, which reported this one
    if (result.error != ERR_NONE) {
        FailFetch(runtime, frame, result.error, requested);
        return;
    }
    const bool html = IsHtml(result.contentType);
    // The frame takes the address the load ended at, while a failure above is reported with the
    // address that was requested.
    Commit(runtime, frame, CefString(result.finalUrl), result.status, std::move(result.body), html);
}

class AuthCallback final : public CefAuthCallback {
public:
    AuthCallback(std::shared_ptr<LoadControl> control, uint64_t serial)
        : control_(std::move(control)), serial_(serial) {}
    // A callback dropped without an answer counts as cancelled, which releases the loader thread
    // waiting in AskClient. This also runs after Continue or Cancel, so LoadControl has to cope
    // with a second answer to the same serial.
    ~AuthCallback() override { control_->Answer(serial_, std::nullopt); }
    void Continue(const CefString& username, const CefString& password) override {
        control_->Answer(serial_, Credentials{username.ToString(), password.ToString()});
    }
    void Cancel() override { control_->Answer(serial_, std::nullopt); }

private:
    std::shared_ptr<LoadControl> control_;
    uint64_t serial_;
    IMPLEMENT_REFCOUNTING(AuthCallback);
};

// Needs the fetch's navigation number to be set already. Frame state and settings are read here,
// on the user-interface thread; the loader thread works on copies.
void StartFetch(Runtime& runtime, CefRefPtr<FrameImpl> frame, const CefString& url) {
    auto control = std::make_shared<LoadControl>();
    // Kept in the frame so that CancelLoad can abort the load from the user-interface thread.
    frame->Fetch().control = control;
    const uint64_t navigation = frame->Fetch().navigation;
    LoadRequest request;
    request.url = url.ToString();
    request.userAgent = runtime.Settings().user_agent.ToString();
    request.acceptLanguage = runtime.Settings().locale.ToString();
    request.proxy = runtime.Net().Proxy();
    request.askCredentials = [&runtime, frame, control](const Challenge& challenge) {
        return AskClient(runtime, frame, control, challenge);
    };
    runtime.Net().Start(control, [&runtime, frame, control, request, navigation, url] {
        LoadResult result = Load(request, *control);
        // The result carries the number it was started with, so Fetched can drop it if the frame
        // has moved on.
        runtime.Ui().Post([&runtime, frame, navigation, result = std::move(result), url]() mutable {
            Fetched(runtime, frame, navigation, std::move(result), url);
        });
    });
}

// Gives up the frame's fetch in progress for a new one; it reports ERR_ABORTED.
void Replace(CefRefPtr<FrameImpl> frame) {
    // A copy, because CancelLoad clears the frame's fetch and the url is still needed for the
    // report.
    const FrameImpl::Provisional fetch = frame->Fetch();
    if (!fetch.active)
        return;
    CancelLoad(*frame);
    CefRefPtr<BrowserImpl> browser = frame->Browser();
    if (!browser || !browser->IsOpen())
        return;
    if (CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(*browser))
        handler->OnLoadError(browser.get(), frame.get(), ERR_ABORTED, CefString(ErrorText(ERR_ABORTED)),
                             fetch.url);
    browser->LoadingFinished();
}

}  // namespace

// Called on the loader thread in the middle of a load, and blocks it until the client answers. It
// must not run on the user-interface thread, which would then wait for a task only it can run.
std::optional<Credentials> AskClient(Runtime& runtime, CefRefPtr<FrameImpl> frame,
                                     const std::shared_ptr<LoadControl>& control,
                                     const Challenge& challenge) {
    // The serial is taken before the task is posted, so an answer can be matched to this question
    // however soon it comes.
    const uint64_t serial = control->Ask();
    const bool posted = runtime.Ui().Post([frame, control, serial, challenge] {
        // Created before the checks, so an early return destroys it and thereby answers the
        // question.
        CefRefPtr<CefAuthCallback> callback = new AuthCallback(control, serial);
        CefRefPtr<BrowserImpl> browser = frame->Browser();
        if (!browser || !browser->IsOpen() || !frame->IsValid())
            return;  // the callback goes unanswered: cancelled
        CefRefPtr<CefClient> client = browser->GetClient();
        CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
        // A handler that returns true may keep the callback and answer later; false, or no
        // handler, cancels at once.
        if (!handler ||
            !handler->GetAuthCredentials(browser.get(), frame.get(), challenge.proxy,
                                         CefString(challenge.host), challenge.port,
                                         CefString(challenge.realm), CefString(challenge.scheme), callback))
            callback->Cancel();
    });
    // Nobody would answer a question that was not posted, so waiting for it would block for good.
    if (!posted)
        return std::nullopt;
    return control->Await(serial);
}

// Ends the fetch without telling the client. Clearing it also makes Fetched ignore the aborted
// load's result; the document on show is untouched.
void CancelLoad(FrameImpl& frame) {
    if (frame.Fetch().control)
        frame.Fetch().control->Abort();
    frame.Fetch() = FrameImpl::Provisional{};
}

// Stops the fetch only, with a report of ERR_ABORTED; a document that has already arrived goes on
// loading.
void StopLoading(CefRefPtr<FrameImpl> frame) {
    Replace(frame);
}

void Navigate(Runtime& runtime, CefRefPtr<FrameImpl> frame, const Navigation& navigation) {
    CefRefPtr<BrowserImpl> browser = frame->Browser();
    if (!browser || !browser->IsOpen() || !frame->IsValid())
        return;
    if (navigation.askClient) {
        CefRefPtr<CefClient> client = browser->GetClient();
        CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
        if (handler) {
            CefRefPtr<CefRequest> request = CefRequest::Create();
            request->SetURL(navigation.url);
            request->SetTransitionType(navigation.transition);
            // A refusal comes before Replace and LoadingStarted, so a fetch already in progress
            // carries on and there is no loading count to give back.
            if (handler->OnBeforeBrowse(browser.get(), frame.get(), request, navigation.userGesture, false)) {
                if (CefRefPtr<CefLoadHandler> loads = LoadHandlerOf(*browser))
                    loads->OnLoadError(browser.get(), frame.get(), ERR_ABORTED,
                                       CefString(ErrorText(ERR_ABORTED)), navigation.url);
                ChildEnded(runtime, frame);  // an inner frame that never loads
                return;
            }
            // The handler may have closed the browser or removed the frame, so both are checked
            // again.
            if (!browser->IsOpen() || !frame->IsValid())
                return;
        }
    }
    // The old fetch is reported and counted as finished before the new one fills the same slot and
    // is counted as started.
    Replace(frame);
    FrameImpl::Provisional& fetch = frame->Fetch();
    fetch.active = true;
    fetch.navigation = frame->NextNavigation();
    fetch.url = navigation.url;
    fetch.transition = navigation.transition;
    browser->LoadingStarted();

    const std::string scheme = SchemeOf(navigation.url);
    // Schemes compare without regard to case, but the two built-in addresses below must match
    // exactly. The DevTools page opens only in a DevTools browser; elsewhere its address fails as
    // an unknown scheme.
    if (scheme == "http" || scheme == "https")
        StartFetch(runtime, frame, navigation.url);
    else if (navigation.url.ToString() == "about:blank")
        Commit(runtime, frame, navigation.url, 0, std::string(), true);
    else if (navigation.url.ToString() == kDevToolsUrl && browser->GetKind() == BrowserImpl::Kind::DevTools)
        Commit(runtime, frame, navigation.url, 0, "<title>DevTools</title>", true);
    else
        FailFetch(runtime, frame, scheme.empty() ? ERR_INVALID_URL : ERR_UNKNOWN_URL_SCHEME, navigation.url);
}

void OnPageReady(Runtime& runtime, int browserId, int64_t frameId, uint64_t navigation,
                 const PageFacts& facts) {
    CefRefPtr<BrowserImpl> browser = runtime.FindBrowser(browserId);
    CefRefPtr<FrameImpl> frame = browser ? browser->FindFrame(frameId) : nullptr;
    if (!frame || !frame->IsValid())
        return;
    FrameImpl::Document& page = frame->Page();
    // Drops news of a page that has been replaced or is already past its loading phase.
    if (page.navigation != navigation || page.phase != Phase::Loading)
        return;
    if (frame->IsMain()) {
        CefRefPtr<CefClient> client = browser->GetClient();
        if (CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr)
            display->OnTitleChange(browser.get(), facts.title.empty() ? frame->GetURL() : facts.title);
    }
    std::vector<CefRefPtr<FrameImpl>> children;
    // The main frame has depth 0, so frames at depths 0 to 3 get inner frames and those at depth 4
    // do not. Frames after the sixteenth on a page are ignored.
    if (frame->Depth() < kMaxFrameDepth) {
        for (size_t i = 0; i < facts.frames.size() && i < kMaxInnerFrames; ++i) {
            CefRefPtr<FrameImpl> child = new FrameImpl(browser, frame, facts.frames[i].name);
            browser->AddFrame(child);
            children.push_back(child);
        }
    }
    if (children.empty()) {
        FinishDocument(runtime, frame);
        return;
    }
    // The phase and the full count are set before the first child navigates, because a child can
    // end inside Navigate, by refusal or a bad address. With two frames, an immediate failure of
    // the first leaves 1 pending; counting along the way would finish the page too early.
    page.phase = Phase::WaitingForFrames;
    page.pendingFrames = static_cast<int>(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const CefString& url = facts.frames[i].url;
        // An inner frame without an address still loads a blank page, so it too ends and is
        // counted.
        Navigate(runtime, children[i],
                 Navigation{url.empty() ? CefString(L"about:blank") : url, TT_AUTO_SUBFRAME, false, true});
    }
}

void RequestPopup(Runtime& runtime, CefRefPtr<BrowserImpl> opener, CefRefPtr<FrameImpl> frame,
                  const CefString& url, const CefString& name, WindowOpenDisposition disposition,
                  bool userGesture) {
    if (!opener->IsOpen())
        return;
    CefRefPtr<CefClient> client = opener->GetClient();
    CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
    CefWindowInfo windowInfo;
    windowInfo.SetAsPopup(opener->GetWindowHandle(), CefString());
    CefBrowserSettings settings;
    // The popup shares its opener's client unless the handler puts another in its place. Without a
    // life span handler the popup is made with these defaults.
    CefRefPtr<CefClient> popupClient = client;
    bool noScriptAccess = false;
    CefPopupFeatures features;
    if (handler && handler->OnBeforePopup(opener.get(), frame.get(), url, name, disposition, userGesture,
                                          features, windowInfo, popupClient, settings, &noScriptAccess))
        return;  // blocked
    // Built after the handler has run, so its changes to the window and the client take effect.
    NewBrowser popup;
    popup.kind = BrowserImpl::Kind::Popup;
    popup.windowInfo = windowInfo;
    popup.client = popupClient;
    popup.url = url;
    MakeBrowser(runtime, popup);
}

}  // namespace cef::detail
