// CCefClientHandler: the owner window, the page browser's life and its close.
#include "browser/CefClientHandler.h"

#include "cef/Task.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "win32/Message.h"

void CCefClientHandler::SetOwnerWindow(HWND owner) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hOwner = owner;
}

HWND CCefClientHandler::GetOwnerWindow() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_hOwner;
}

CefRefPtr<CefBrowser> CCefClientHandler::GetBrowser() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The caller gets a counted reference, so the object stays valid for it even if m_browser is
    // cleared right afterwards.
    return m_browser;
}

bool CCefClientHandler::IsPageBrowser(const CefRefPtr<CefBrowser>& browser) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Matches by identifier, which stays set when m_browser is cleared, so OnBeforeClose still
    // recognises the page browser after DoClose. A null browser matches nothing.
    return browser && browser->GetIdentifier() == m_pageBrowserId;
}

void CCefClientHandler::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    // The owner may be gone (a control closing with its window); the post then fails.
    PostMessageW(GetOwnerWindow(), message, wParam, lParam);
}

bool CCefClientHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                      const CefString&, WindowOpenDisposition, bool, const CefPopupFeatures&,
                                      CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
    return true;  // no page opens windows of its own
}

void CCefClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    bool closeNow = false;
    {
        // Storing the browser and reading the flag under one lock leaves no gap for a close task
        // that came without a browser: it either set the flag earlier or finds m_browser
        // afterwards.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pageBrowserId != 0)
            return;  // the DevTools of the page: the control keeps its page
        m_pageBrowserId = browser->GetIdentifier();
        m_browser = browser;
        closeNow = m_closeOnCreate;
    }
    // Posted ahead of the close below, so the owner hears of the creation before the closing even
    // when the browser is shut at once.
    Post(WM_WEB_BROWSER_CREATED, static_cast<WPARAM>(browser->GetIdentifier()), 0);
    if (closeNow)
        CloseBrowser(browser, true);
}

bool CCefClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
    if (!IsPageBrowser(browser))
        return false;
    LOGI << "Browser Close";
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_browser = nullptr;
    }
    Post(WM_WEB_BROWSER_CLOSED, 0, 0);
    // False lets the runtime go on with its normal close.
    return false;
}

void CCefClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    if (!IsPageBrowser(browser))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_browser = nullptr;
    }
    // When DoClose ran before, the reference is already null and this is a second closed message,
    // so the owner's handling must not count on a single one.
    Post(WM_WEB_BROWSER_CLOSED, 0, 0);
}

void CCefClientHandler::CloseBrowser(CefRefPtr<CefBrowser> browser, bool force) {
    if (!CefCurrentlyOn(TID_UI)) {
        // The task holds a counted reference, which keeps this handler alive until the task runs,
        // even if the control has been destroyed by then.
        CefRefPtr<CCefClientHandler> self = this;
        if (!CefPostTask(TID_UI, CefCreateClosureTask(
                                     [self, browser, force] { self->CloseBrowser(browser, force); })) &&
            !browser) {
            // With no task to carry the request and no browser to close, the flag is what remains
            // for OnAfterCreated to act on.
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_closeOnCreate = true;
        }
        return;
    }
    if (!browser) {
        // Asked before the browser existed; it may have come meanwhile.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_browser) {
            m_closeOnCreate = true;
            return;
        }
        browser = m_browser;
    }
    Post(WM_WEB_BROWSER_CLOSING, static_cast<WPARAM>(browser->GetIdentifier()), 0);
    browser->GetHost()->CloseBrowser(force);
}

void CCefClientHandler::ShowDevTools(CefRefPtr<CefBrowser> browser, const CefPoint& inspect) {
    if (!browser)
        return;
    CefWindowInfo windowInfo;
    windowInfo.SetAsPopup(browser->GetHost()->GetWindowHandle(), CefString(L"DevTools"));
    // The tools use this same client, so their browser also passes through OnAfterCreated, which
    // turns it away because m_pageBrowserId is already set.
    browser->GetHost()->ShowDevTools(windowInfo, this, CefBrowserSettings(), inspect);
}
