#pragma once
// The application object the browser runtime is started with. In the client's single process
// it serves both sides: on the browser side it sets the runtime's command line (the user's
// proxy, touch events); on the renderer side it registers the page object `app` (extension
// "v8/app") with the one page bridge it holds. OnBeforeCommandLineProcessing runs on the
// thread that starts the runtime; OnWebKitInitialized and OnContextReleased on the renderer
// thread, which alone touches the bridge reference afterwards. Counted; deletes itself.

#include "browser/CEFV8HandlerEx.h"
#include "cef/App.h"

class CCefClientApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
public:
    CCefClientApp();

    // CefApp
    void OnBeforeCommandLineProcessing(const CefString& process_type,
                                       CefRefPtr<CefCommandLine> command_line) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // CefBrowserProcessHandler
    void OnContextInitialized() override {}

    // CefRenderProcessHandler
    void OnWebKitInitialized() override;
    // The object lets go of the bridge; the registered extension keeps it for every page.
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;

    // The bridge while this object still holds it (null afterwards).
    CefRefPtr<CCEFV8HandlerEx> GetBridge() const { return m_v8Handler; }

private:
    CefRefPtr<CCEFV8HandlerEx> m_v8Handler;

    IMPLEMENT_REFCOUNTING(CCefClientApp);
};
