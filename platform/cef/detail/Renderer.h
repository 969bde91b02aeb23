#pragma once
// The in-process renderer: one page (script engine and context) per frame that shows one.
// Renderer thread only. A page is made when its frame's response arrived: its context
// gets the extensions, the application hears OnContextCreated, and the page's inline
// scripts run; the user-interface thread then learns what the page holds (title, inner
// frames). A page goes when its frame navigates, is removed or its browser closes
// (OnContextReleased first).

#include <map>
#include <memory>
#include <string>

#include "cef/detail/BrowserImpl.h"

namespace cef::detail {

class Runtime;
class V8ContextImpl;

class Renderer {
public:
    explicit Renderer(Runtime& runtime);
    ~Renderer();

    // The renderer started: the application's OnWebKitInitialized.
    void Initialize();

    struct Content {
        CefString url;
        std::string body;
        bool html = true;
        uint64_t navigation = 0;
    };
    void MakePage(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, const Content& content);
    void ReleasePage(int64_t frameId);
    void ReleaseBrowser(int browserId);
    void ReleaseAll();

    void RunScript(int64_t frameId, const CefString& code, const CefString& scriptUrl, int startLine);
    CefRefPtr<V8ContextImpl> ContextOf(int64_t frameId);

private:
    class Page;

    Runtime& runtime_;
    std::map<int64_t, std::unique_ptr<Page>> pages_;
};

}  // namespace cef::detail
