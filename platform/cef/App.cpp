/*
 * Turns the runtime's global entry points into calls on the one current Runtime. Starting and
 * stopping go straight to Runtime, while tasks and browser creation are posted to one of its two
 * threads, user interface or renderer. Calls that need a running runtime fetch it through
 * Runtime::Current() and fail with false when there is none.
 */
#include "cef/App.h"

#include "cef/detail/BrowserImpl.h"
#include "cef/detail/Extensions.h"
#include "cef/detail/Log.h"
#include "cef/detail/Runtime.h"
#include "win32/CommandLine.h"
#include "win32/PlatformTrace.h"
#include "win32/Window.h"

using cef::detail::Runtime;

int CefExecuteProcess(const CefMainArgs&, CefRefPtr<CefApp>, void*) {
    win32::RecordPlatformCall("cef ExecuteProcess");
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    commandLine->InitFromString(CefString(GetCommandLineW()));
    if (!commandLine->HasSwitch("type"))
        return -1;
    cef::detail::Log(LOGSEVERITY_WARNING, "started as a runtime sub-process, which this runtime never uses");
    return 0;
}

bool CefInitialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
    win32::RecordPlatformCall("cef Initialize");
    return Runtime::Start(settings, application);
}

void CefShutdown() {
    // A shutdown without a running runtime leaves no platform trace either.
    if (!Runtime::Current())
        return;
    win32::RecordPlatformCall("cef Shutdown");
    Runtime::Stop();
}

void CefEnableHighDPISupport() {}

bool CefPostTask(cef_thread_id_t threadId, CefRefPtr<CefTask> task) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime || !task)
        return false;
    // Any id other than TID_UI goes to the renderer thread.
    return threadId == TID_UI ? runtime->Ui().Post(task) : runtime->RendererThread().Post(task);
}

bool CefCurrentlyOn(cef_thread_id_t threadId) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime)
        return false;
    return threadId == TID_UI ? runtime->Ui().IsCurrent() : runtime->RendererThread().IsCurrent();
}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings&,
                                   CefRefPtr<CefRequestContext>) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime) {
        cef::detail::Log(LOGSEVERITY_ERROR, "CreateBrowser: the runtime does not run");
        return false;
    }
    // Only child windows need a live parent; a popup passes with none.
    if ((windowInfo.style & WS_CHILD) && !IsWindow(windowInfo.parent_window))
        return false;
    cef::detail::NewBrowser request;
    request.windowInfo = windowInfo;
    request.client = client;
    request.url = url;
    Runtime* owner = runtime.get();
    // True means queued, not created. The task holds a plain pointer and does not keep the runtime
    // alive, so it must run before the Runtime is destroyed.
    return owner->Ui().Post([owner, request] { cef::detail::MakeBrowser(*owner, request); });
}

bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
    // Also refuses when no runtime runs, since CefCurrentlyOn is then false.
    if (!CefCurrentlyOn(TID_RENDERER))
        return false;
    return cef::detail::ExtensionRegistry::Get().Add(extension_name, javascript_code, handler);
}
