#include "ui/main/FrameWnd.h"

#include "core/AutoJoinLink.h"
#include "core/CopyDataLink.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Redact.h"

CFrameWnd::CFrameWnd(bool joinViewRequested) : m_bJoinViewRequested(joinViewRequested) {
    // The process's one meeting manager; a later main window finds it made.
    gdata::GlobalData::getInstance().createMeetingServiceMgr();
}

CFrameWnd::~CFrameWnd() = default;

LPCTSTR CFrameWnd::GetWindowClassName() const {
    return L"HLVForm";
}

std::wstring CFrameWnd::GetSkinFile() {
    return L"MainFrame.xml";
}

void CFrameWnd::OnFinalMessage(HWND) {}

LRESULT CFrameWnd::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    if (message == WM_COPYDATA) {
        if (std::wstring link; TakeCopiedLaunchLink(lParam, link))
            OnLaunchLinkReceived(link);
        handled = TRUE;
        return TRUE;
    }
    handled = FALSE;
    return 0;
}

void CFrameWnd::OnLaunchLinkReceived(const std::wstring& link) {
    LOGI << "link join meeting param " << hlog::RedactLaunchLink(link);
    // The join that follows (WM_UI_JOIN_BY_LINK) comes with the main window's meeting work.
    ApplyLaunchLinkToSession(link);
}
