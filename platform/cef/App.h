#pragma once
// The runtime's life in a process, and the application's part in it.
//
// A process calls CefExecuteProcess first (it returns -1 in the client's own process), then
// CefInitialize once, on its main thread, before the first browser; CefShutdown on the same
// thread after the last window, which closes every browser that is still open and ends the
// runtime's threads. The stand-in runs the renderer in the same process and its own
// user-interface thread (CefSettings::multi_threaded_message_loop); the calling thread pumps
// nothing for it.
//
// The application's handlers are called: OnBeforeCommandLineProcessing on the thread that
// calls CefInitialize, during it; OnContextInitialized on the user-interface thread when the
// runtime is up; OnWebKitInitialized, OnContextCreated and OnContextReleased on the renderer
// thread (the first before any page script, once per start of the runtime).

#include "cef/Browser.h"
#include "cef/CommandLine.h"
#include "cef/RefCounting.h"
#include "cef/Types.h"
#include "cef/V8.h"

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnContextInitialized() {}
};

class CefRenderProcessHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnWebKitInitialized() {}
    // A frame's page got its script context (before the page's own scripts run).
    virtual void OnContextCreated(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                  CefRefPtr<CefV8Context> /*context*/) {}
    // A frame's page goes away (navigation, frame removed, browser closed).
    virtual void OnContextReleased(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                   CefRefPtr<CefV8Context> /*context*/) {}
};

class CefApp : public virtual CefBaseRefCounted {
public:
    // `process_type` is empty for the client's own process.
    virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                               CefRefPtr<CefCommandLine> /*command_line*/) {}
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// -1 in the client's own process. A process started as one of the runtime's sub-processes
// (a "--type" switch) runs it and returns its exit code; the stand-in has none to run and
// returns 0 at once.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);

// Starts the runtime. False (and nothing started) when it already runs, when the settings ask
// for what the stand-in cannot do (a message loop on the caller's thread) or for certificate
// errors to be ignored.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);

// Ends the runtime: closes the browsers still open (each client hears DoClose and
// OnBeforeClose), stops loads, releases every page context, and ends the threads. Nothing
// when it does not run. The process may start it again afterwards.
void CefShutdown();

// The stand-in draws nothing; the call is accepted.
void CefEnableHighDPISupport();
