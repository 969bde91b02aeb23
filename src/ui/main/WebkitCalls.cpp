// The main window's calls into its browser controls (the "wkeWebkit" controls of its layout).
// The browser control (DuiLib::CCEFWebkitUI, src/browser) is not part of this build yet: the
// layout's "wkeWebkit" tags make no control, so every tab control is missing (null) and each
// call below does what it does for a missing control. Main thread.

#include <string>

#include "core/Log.h"
#include "ui/main/FrameWnd.h"

DuiLib::CControlUI* CFrameWnd::CreateControl(LPCTSTR) {
    return nullptr;
}

DuiLib::CCEFWebkitUI* CFrameWnd::FindWebkit(LPCTSTR) {
    return nullptr;
}

void CFrameWnd::SetWebkitUrl(DuiLib::CCEFWebkitUI*, const std::wstring&) {}

void CFrameWnd::ResetWebkitPos(DuiLib::CCEFWebkitUI*) {}

void CFrameWnd::RunWebkitScript(DuiLib::CCEFWebkitUI*, const std::wstring&) {}

void CFrameWnd::LoadWebkitUrl(DuiLib::CCEFWebkitUI*, const std::wstring&) {}

void CFrameWnd::ReloadWebkit(DuiLib::CCEFWebkitUI*) {}

int CFrameWnd::WebkitBrowserId(DuiLib::CCEFWebkitUI*) {
    return 0;
}

void CFrameWnd::CEFWebkitVisible(DuiLib::CCEFWebkitUI* webkit, bool) {
    if (webkit == nullptr) {
        LOGE << "["
             << "CFrameWnd::CEFWebkitVisible"
             << "] webkit is null ";
    }
}
