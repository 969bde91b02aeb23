#pragma once
// A frame of a browser: the main frame, or an inner frame of a page. Its public calls are
// safe on every thread; the load state below is the user-interface thread's.

#include <memory>
#include <mutex>
#include <utility>

#include "cef/Browser.h"
#include "cef/detail/Network.h"

namespace cef::detail {

class BrowserImpl;

class FrameImpl final : public CefFrame {
public:
    FrameImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> parent, CefString name);

    bool IsValid() override;
    void Undo() override {}
    void Redo() override {}
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    void Delete() override {}
    void SelectAll() override {}
    void LoadURL(const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
    bool IsMain() override { return !parent_; }
    CefString GetName() override { return name_; }
    int64_t GetIdentifier() override { return id_; }
    CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
    CefString GetURL() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefV8Context> GetV8Context() override;

    int64_t Id() const { return id_; }
    CefRefPtr<BrowserImpl> Browser();
    CefRefPtr<FrameImpl> Parent() const { return parent_; }
    int Depth() const;
    void SetURL(const CefString& url);
    // Removed from its page or its browser closed: every later call does nothing.
    void Invalidate();

    // Loads, on the user-interface thread. A frame fetches at most one page (the provisional
    // load) while it shows another (the document, loading until its scripts and frames are
    // done); a page that arrives replaces the document.
    struct Provisional {
        bool active = false;
        uint64_t navigation = 0;
        std::shared_ptr<LoadControl> control;
        CefString url;
        TransitionType transition = TT_EXPLICIT;
    };
    struct Document {
        enum class Phase { None, Loading, WaitingForFrames, Done } phase = Phase::None;
        uint64_t navigation = 0;
        int status = 0;
        int pendingFrames = 0;
    };
    Provisional& Fetch() { return provisional_; }
    Document& Page() { return document_; }
    uint64_t NextNavigation() { return ++navigations_; }
    // An inner frame's first load ended (either way): its page counts it once.
    bool TakeFirstLoadEnd() { return !std::exchange(firstLoadEnded_, true); }

private:
    const int64_t id_;
    const CefString name_;
    const CefRefPtr<FrameImpl> parent_;
    std::mutex mutex_;
    CefRefPtr<BrowserImpl> browser_;
    CefString url_;
    bool valid_ = true;
    Provisional provisional_;
    Document document_;
    uint64_t navigations_ = 0;
    bool firstLoadEnded_ = false;

    IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cef::detail
