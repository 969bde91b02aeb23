#pragma once
// The window-library control that shows one web page: skins name it "wkeWebkit" and the
// window's CreateControl makes it with the window's handle. CreateBrowser asks for its
// browser, a child window of the owner at the control's rectangle (made later; until the
// client's OnAfterCreated the control has no browser, GetBrowserIdentifier answers 0 and
// every page operation does nothing). The browser window then follows the control's
// position (k pixels narrower and shorter, k = the main monitor's DPI / 96) and visibility.
// The page's events reach the owner as the client's posted messages; destroying the control
// closes its browser. Window thread only.

#include <string>
#include <vector>

#include "browser/CefClientHandler.h"
#include "duilib/Control.h"

namespace DuiLib {

class CCEFWebkitUI : public CControlUI {
public:
    explicit CCEFWebkitUI(HWND owner);
    ~CCEFWebkitUI() override;

    LPCTSTR GetClass() const override;
    // The control itself for "WKEWebkit".
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    // No browser comes with the layout; the owner asks for it.
    void DoInit() override;
    void DoEvent(TEventUI& event) override;
    // A skin's "url" is ignored: the page is the one CreateBrowser names.
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

    void CreateBrowser(const std::wstring& url);
    void LoadURL(const CefString& url);
    void Reload();
    // Runs the script in the main frame's page; the log keeps the page's URL without its
    // query and the script up to its first "(" (arguments may hold credentials).
    void RunJs(const CefString& script);
    CefRefPtr<CefBrowser> GetBrowser() const;
    int GetBrowserIdentifier() const;
    CefString GetURL() const;
    // Lays the browser window on the control's rectangle again (after a layout change).
    void ResetPos();

    // The client's download queue (see CCefClientHandler).
    void download(const std::vector<DownloadRecord>& records);
    void cancleDownload(const std::wstring& fileId);
    bool networkError(bool down);

    CefRefPtr<CCefClientHandler> GetClient() const { return m_client; }

private:
    HWND BrowserWindow() const;

    HWND m_hOwner;
    CefRefPtr<CCefClientHandler> m_client;
};

}  // namespace DuiLib
