/*
 * Ties a layout control to a native browser window that comes into being some time after it is
 * asked for. The control holds a client handler, which keeps the browser once it exists; page
 * operations fetch it through GetBrowser at each call, so none of them relies on a stale
 * reference. Changes of position and visibility are applied to the control first and then passed
 * to the browser's window, if there is one.
 */
#include "browser/CEFWebkitUI.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Redact.h"
#include "duilib/DPI.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace DuiLib {
namespace {

constexpr int kMinimumFontSize = 12;

}  // namespace

CCEFWebkitUI::CCEFWebkitUI(HWND owner) : m_hOwner(owner), m_client(new CCefClientHandler) {
    m_client->SetOwnerWindow(owner);
}

CCEFWebkitUI::~CCEFWebkitUI() {
    // The close is asked for even when GetBrowser gives null: the client then remembers the
    // request and closes the browser once it is made. The client is counted, so a close task still
    // waiting keeps it alive after this control is gone.
    if (m_client)
        m_client->CloseBrowser(m_client->GetBrowser(), true);
    m_client = nullptr;
}

LPCTSTR CCEFWebkitUI::GetClass() const {
    return L"CEFWebkitUI";
}

LPVOID CCEFWebkitUI::GetInterface(LPCTSTR name) {
    if (name && std::wstring(name) == L"WKEWebkit")
        return this;
    return CControlUI::GetInterface(name);
}

void CCEFWebkitUI::DoInit() {}

void CCEFWebkitUI::DoEvent(TEventUI& event) {
    CControlUI::DoEvent(event);
}

void CCEFWebkitUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name && std::wstring(name) == L"url")
        return;
    CControlUI::SetAttribute(name, value);
}

void CCEFWebkitUI::CreateBrowser(const std::wstring& url) {
    const RECT rc = GetPos();
    CefWindowInfo windowInfo;
    // CefRect takes a width and a height, not a right and bottom edge: a control from (10, 20) to
    // (810, 620) asks for 800 by 600 at (10, 20).
    windowInfo.SetAsChild(m_hOwner, CefRect{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top});
    CefBrowserSettings settings;
    settings.minimum_font_size = kMinimumFontSize;
    // Success here means only that the request was accepted; the browser itself arrives later,
    // through the client's OnAfterCreated.
    if (!CefBrowserHost::CreateBrowser(windowInfo, m_client.get(), CefString(url), settings, nullptr)) {
        LOGE << "the browser for " << hlog::RedactUrl(url) << " could not be asked for";
    }
    NeedParentUpdate();
}

void CCEFWebkitUI::LoadURL(const CefString& url) {
    if (CefRefPtr<CefBrowser> browser = GetBrowser())
        browser->GetMainFrame()->LoadURL(url);
}

void CCEFWebkitUI::Reload() {
    if (CefRefPtr<CefBrowser> browser = GetBrowser())
        browser->Reload();
}

void CCEFWebkitUI::RunJs(const CefString& script) {
    CefRefPtr<CefBrowser> browser = GetBrowser();
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    const std::wstring url = frame ? frame->GetURL().ToWString() : std::wstring();
    // Logged even when there is no frame; the URL is then empty, and the script is dropped, not
    // kept for later.
    LOGI << "webkit url : " << hlog::RedactUrl(url) << " runjs : " << hlog::ScriptForLog(script.ToWString());
    if (frame)
        frame->ExecuteJavaScript(script, frame->GetURL(), 0);
}

CefRefPtr<CefBrowser> CCEFWebkitUI::GetBrowser() const {
    return m_client ? m_client->GetBrowser() : nullptr;
}

int CCEFWebkitUI::GetBrowserIdentifier() const {
    CefRefPtr<CefBrowser> browser = GetBrowser();
    return browser ? browser->GetIdentifier() : 0;
}

CefString CCEFWebkitUI::GetURL() const {
    CefRefPtr<CefBrowser> browser = GetBrowser();
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    return frame ? frame->GetURL() : CefString();
}

HWND CCEFWebkitUI::BrowserWindow() const {
    CefRefPtr<CefBrowser> browser = GetBrowser();
    return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void CCEFWebkitUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    HWND window = BrowserWindow();
    if (!window || !IsWindow(window))
        return;
    const RECT& pos = GetPos();
    // Integer division, so 96 and 144 DPI both give 1 and 192 gives 2: an 800 by 600 control then
    // gets a 798 by 598 window. The max below keeps an empty control from producing a negative
    // size.
    const int inset = CDPI::GetMainMonitorDPI() / 96;
    MoveWindow(window, pos.left, pos.top, std::max(0, static_cast<int>(pos.right - pos.left) - inset),
               std::max(0, static_cast<int>(pos.bottom - pos.top) - inset), TRUE);
}

void CCEFWebkitUI::ResetPos() {
    // The rectangle is unchanged, but SetPos also moves the browser window, which may not have
    // existed at the last layout.
    SetPos(GetPos(), true);
}

void CCEFWebkitUI::download(const std::vector<DownloadRecord>& records) {
    if (m_client)
        m_client->download(records);
}

void CCEFWebkitUI::cancleDownload(const std::wstring& fileId) {
    if (m_client)
        m_client->cancleDownload(fileId);
}

bool CCEFWebkitUI::networkError(bool down) {
    return m_client && m_client->networkError(down);
}

void CCEFWebkitUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // The browser has a native window of its own, so it must be shown or hidden separately from
    // the control.
    HWND window = BrowserWindow();
    if (window && IsWindow(window))
        ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

}  // namespace DuiLib
