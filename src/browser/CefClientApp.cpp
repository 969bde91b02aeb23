/*
 * Hands the runtime its command-line switches, with the proxy taken from the stored settings, and
 * later registers the extension script with the bridge made in the constructor.
 */
#include "browser/CefClientApp.h"

#include "browser/AppExtension.h"
#include "core/Log.h"
#include "core/Text.h"
#include "net/ProxyAndDeviceInfo.h"

CCefClientApp::CCefClientApp() : m_v8Handler(new CCEFV8HandlerEx) {}

void CCefClientApp::OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> command_line) {
    // The proxy's credentials stay off the command line: the client handler answers the
    // proxy's challenge from the same stored settings.
    ProxySettings proxy = GetProxySettings();
    if (proxy.enabled) {
        LOGI << "cef use proxy setting";
        // Host "proxy" and port "8080" give "proxy:8080".
        const std::string server = WideToAnsi(proxy.host) + ":" + WideToAnsi(proxy.port);
        command_line->AppendSwitchWithValue(CefString("--proxy-server"), CefString(AnsiToWide(server)));
    } else {
        LOGI << "cef not use proxy setting";
        // Without this switch the runtime would fall back on the system's proxy settings.
        command_line->AppendSwitch(CefString("--no-proxy-server"));
    }
    command_line->AppendSwitchWithValue(CefString("touch-events"), CefString("1"));
}

void CCefClientApp::OnWebKitInitialized() {
    CefRegisterExtension(CefString(kAppExtensionName), CefString(AppExtensionScript()), m_v8Handler.get());
}

void CCefClientApp::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) {
    // The first context released clears the reference; for later ones the assignment changes
    // nothing.
    m_v8Handler = nullptr;
}
