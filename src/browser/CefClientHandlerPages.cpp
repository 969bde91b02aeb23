// CCefClientHandler: what the pages show and load, and which requests go on.
#include <Poco/String.h>

#include "browser/CefClientHandler.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "net/HttpHelper.h"
#include "net/ProxyAndDeviceInfo.h"
#include "win32/Message.h"

namespace {

constexpr int kPageLoadTrace = 4;

// Gives the address of the top page even when a subframe caused the event, or empty text without a
// browser or main frame.
std::wstring MainFrameUrl(const CefRefPtr<CefBrowser>& browser) {
    CefRefPtr<CefFrame> main = browser ? browser->GetMainFrame() : nullptr;
    return main ? main->GetURL().ToWString() : std::wstring();
}

// Pages go only to web addresses; "about:blank" is an empty frame, not a navigation away.
bool MayNavigateTo(const std::wstring& url) {
    const std::wstring scheme = Poco::toLower(url.substr(0, url.find(L':')));
    return url == L"about:blank" ||
           ((scheme == L"http" || scheme == L"https") && url.find(L':') != std::wstring::npos);
}

}  // namespace

void CCefClientHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString&) {}

bool CCefClientHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString& message,
                                         const CefString& source, int line) {
    LOGI << "cef console message : " << hlog::RedactSecrets(message.ToWString())
         << " source : " << hlog::RedactUrl(source.ToWString()) << " line : " << line;
    // False lets the message go on to the runtime's own console output as well.
    return false;
}

void CCefClientHandler::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, TransitionType) {
    if (!IsPageBrowser(browser))
        return;
    LOGI << "Browser begin load " << hlog::RedactUrl(MainFrameUrl(browser));
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // One start time serves the whole browser: a subframe that begins loading later overwrites it,
    // and OnLoadEnd measures from the latest start.
    m_loadStartTime = NowEpochMs();
}

void CCefClientHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int) {
    if (!IsPageBrowser(browser))
        return;
    const std::wstring url = MainFrameUrl(browser);
    LOGI << "Browser loadEnd " << hlog::RedactUrl(url);
    int64_t started = 0;
    {
        // The lock covers just the copy, so the report and the post below run without holding up
        // the download callbacks that share this mutex.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        started = m_loadStartTime;
    }
    ReportRequestQuality(started, kPageLoadTrace, L"", url, 0, L"");
    // The window message carries the address of a heap string. The receiver owns it once the post
    // succeeds; otherwise it is deleted here.
    auto* payload = new CefString(url);
    if (!PostMessageW(GetOwnerWindow(), WM_WEB_LOAD_END, static_cast<WPARAM>(browser->GetIdentifier()),
                      reinterpret_cast<LPARAM>(payload)))
        delete payload;
}

void CCefClientHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, ErrorCode errorCode,
                                    const CefString& errorText, const CefString& failedUrl) {
    // An aborted load is not a page failure: the runtime reports it when a navigation is stopped
    // or refused, or when the response turns into a download. Telling the owner window would
    // present these as errors.
    if (errorCode == ERR_ABORTED || !IsPageBrowser(browser))
        return;
    LOGI << "Browser loadError url=" << hlog::RedactUrl(failedUrl.ToWString())
         << ",code=" << errorText.ToWString();
    Post(WM_WEB_LOAD_ERROR, static_cast<WPARAM>(browser->GetIdentifier()), 0);
}

// True cancels the navigation, false lets it proceed. The frame is not looked at, so subframes
// obey the same rule as the main page.
bool CCefClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                       CefRefPtr<CefRequest> request, bool, bool) {
    const std::wstring url = request->GetURL().ToWString();
    if (MayNavigateTo(url))
        return false;
    LOGW << "Browser refused a navigation to " << hlog::RedactUrl(url) << ": pages go to http(s) only";
    return true;
}

// Answers a challenge only if it comes from a proxy whose host equals the configured one, so the
// stored password is not handed to another host. The settings are read anew for each challenge.
// Returning false cancels the request; true means the callback has been given the credentials.
bool CCefClientHandler::GetAuthCredentials(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, bool isProxy,
                                           const CefString& host, int port, const CefString&,
                                           const CefString&, CefRefPtr<CefAuthCallback> callback) {
    LOGI << "Browser getAuthCredentials " << host.ToWString() << ":" << port << " isProxy " << isProxy;
    if (!isProxy)
        return false;  // a server's challenge is cancelled
    ProxySettings proxy = GetProxySettings();
    if (host.ToWString() != proxy.host)
        return false;
    if (proxy.userName.empty() || proxy.password.empty()) {
        LOGI << "Browser has no stored proxy credentials to answer with";
        return false;
    }
    LOGI << "Browser set credentials userName=" << proxy.userName;
    callback->Continue(CefString(proxy.userName), CefString(proxy.password));
    return true;
}
