// The page block (2124-2223) and the contact block (2324-2423): what the portal's pages and
// the page bridge report. The portal tabs' own events (a browser made, a page loaded or
// failed) are handled here; the block's other messages only free their payload.

#include <memory>
#include <string>

#include "cef/String.h"
#include "core/WindowMessages.h"
#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameWnd.h"

void CFrameWnd::HandleCEFMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_WEB_LOAD_END: {
            std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
            OnPageLoadEnd(static_cast<int>(wParam), url ? url->ToWString() : std::wstring());
            break;
        }
        case WM_WEB_LOAD_ERROR:
            OnPageLoadError(static_cast<int>(wParam));
            break;
        case WM_WEB_BROWSER_CREATED:
            OnBrowserCreated(static_cast<int>(wParam));
            break;
        default:
            FreeBlockPayload(message, wParam, lParam);
            break;
    }
}

void CFrameWnd::HandleContactMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    FreeBlockPayload(message, wParam, lParam);
}
