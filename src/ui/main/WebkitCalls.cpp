// The main window's calls into its browser controls (the "wkeWebkit" controls of its layout):
// made by the layout's control factory, each one's browser created at its address, moved,
// shown, loaded and scripted. Every call takes a control that may be missing (null) and then
// does nothing. Main thread.

#include <string>

#include "browser/CEFWebkitUI.h"
#include "core/Log.h"
#include "ui/main/FrameWnd.h"

namespace {

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
    const std::wstring other = b;
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (towlower(a[i]) != towlower(other[i]))
            return false;
    }
    return true;
}

}  // namespace

DuiLib::CControlUI* CFrameWnd::CreateControl(LPCTSTR className) {
    if (className != nullptr && EqualsNoCase(className, L"wkeWebkit"))
        return new DuiLib::CCEFWebkitUI(m_hWnd);
    return nullptr;
}

DuiLib::CCEFWebkitUI* CFrameWnd::FindWebkit(LPCTSTR name) {
    DuiLib::CControlUI* control = m_pm.FindControl(name);
    return control != nullptr ? static_cast<DuiLib::CCEFWebkitUI*>(control->GetInterface(L"WKEWebkit"))
                              : nullptr;
}

void CFrameWnd::SetWebkitUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url) {
    if (webkit != nullptr)
        webkit->CreateBrowser(url);
}

void CFrameWnd::ResetWebkitPos(DuiLib::CCEFWebkitUI* webkit) {
    if (webkit != nullptr)
        webkit->ResetPos();
}

void CFrameWnd::RunWebkitScript(DuiLib::CCEFWebkitUI* webkit, const std::wstring& script) {
    if (webkit != nullptr)
        webkit->RunJs(script);
}

void CFrameWnd::LoadWebkitUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url) {
    if (webkit != nullptr)
        webkit->LoadURL(url);
}

void CFrameWnd::ReloadWebkit(DuiLib::CCEFWebkitUI* webkit) {
    if (webkit != nullptr)
        webkit->Reload();
}

bool CFrameWnd::WebkitHasPage(DuiLib::CCEFWebkitUI* webkit) {
    return webkit != nullptr && !webkit->GetURL().empty();
}

int CFrameWnd::WebkitBrowserId(DuiLib::CCEFWebkitUI* webkit) {
    return webkit != nullptr ? webkit->GetBrowserIdentifier() : 0;
}

void CFrameWnd::CEFWebkitVisible(DuiLib::CCEFWebkitUI* webkit, bool visible) {
    if (webkit == nullptr) {
        LOGE << "["
             << "CFrameWnd::CEFWebkitVisible"
             << "] webkit is null ";
        return;
    }
    webkit->SetVisible(visible);
}
