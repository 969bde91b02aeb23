/*
 * Wraps the runtime's process-wide calls behind one flag, so that a running runtime is not started
 * again and a shutdown only follows a start that succeeded. A failed start leaves the flag false,
 * which makes the later stop do nothing and lets a following start try again.
 */
#include "browser/BrowserRuntime.h"

#include "browser/CefClientApp.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"

namespace {

bool g_started = false;

}  // namespace

int RunBrowserSubProcess(HINSTANCE instance) {
    return CefExecuteProcess(CefMainArgs(instance), new CCefClientApp, nullptr);
}

void StartBrowserRuntime(HINSTANCE instance) {
    if (g_started)
        return;
    CefEnableHighDPISupport();
    CefSettings settings;
    settings.single_process = 1;
    settings.no_sandbox = 1;
    settings.multi_threaded_message_loop = 1;
    settings.log_severity = LOGSEVERITY_ERROR;
    settings.ignore_certificate_errors = 0;
    settings.locale = CefString(GetLanguage());
    settings.user_agent = CefString(AnsiToWide(GetUserAgent()));
    LOGI << "cefinitialize";
    // The main window opens whatever the outcome; without the runtime its pages stay empty.
    if (!CefInitialize(CefMainArgs(instance), settings, new CCefClientApp, nullptr)) {
        LOGE << "the browser runtime did not start";
        return;
    }
    g_started = true;
}

void StopBrowserRuntime() {
    if (!g_started)
        return;
    // Cleared before the shutdown, so a repeated call returns early and CefShutdown runs once per
    // successful start.
    g_started = false;
    CefShutdown();
}
