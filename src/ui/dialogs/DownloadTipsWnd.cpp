/*
 * Shows the release notes of an update and asks whether to install it, answering with the close
 * code. While the skin is being built the library asks CreateControl for tags it does not know, so
 * the rich text control exists before InitWindow fills in the texts.
 */
#include "ui/dialogs/DownloadTipsWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/WindowScaling.h"
#include "ui/dialogs/AcceptCancelButtons.h"
#include "ui/dialogs/RichTextUI.h"
#include "ui/dialogs/WindowShape.h"

CDownloadTipsWnd::CDownloadTipsWnd(std::wstring releaseNotes) : m_strReleaseNotes(std::move(releaseNotes)) {}

CDownloadTipsWnd::~CDownloadTipsWnd() = default;

LPCTSTR CDownloadTipsWnd::GetWindowClassName() const {
    return L"DownloadTipsWnd";
}

std::wstring CDownloadTipsWnd::GetSkinFile() {
    return L"DownloadTipsWnd.xml";
}

void CDownloadTipsWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    // Kept as the base control class, since setting the text needs nothing more; a skin without
    // the list shows no notes.
    m_pTipsList = m_pm.FindControl(L"tips_list");
    if (m_pTipsList != nullptr)
        m_pTipsList->SetText(m_strReleaseNotes.c_str());
    SetControlText(L"title_label", GetLangString("VersionUpdate", L"版本更新"), m_pm);
    SetControlText(L"accept_btn", GetLangString("Update", L"更新"), m_pm);
    SetControlText(L"cancel_btn", GetLangString("Cancle", L"取消"), m_pm);
    CenterWindow();
}

LRESULT CDownloadTipsWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CDownloadTipsWnd::Notify(DuiLib::TNotifyUI& msg) {
    // Goes before the library's handling, which still gets the same notification.
    CloseOnAcceptOrCancel(*this, msg);
    WindowImplBase::Notify(msg);
}

DuiLib::CControlUI* CDownloadTipsWnd::CreateControl(LPCTSTR pstrClass) {
    return CreateRichTextControl(pstrClass);
}
