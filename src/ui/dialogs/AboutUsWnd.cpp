/*
 * Fills the about window with texts in the current language and the client's version, then waits
 * for one of the two shared buttons to close it. InitWindow does all the filling once, finding the
 * skin's controls by name, and each text has a Chinese default in case the language has none.
 * Control classes the skin builder does not know are passed to the rich text factory.
 */
#include "ui/dialogs/AboutUsWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/Text.h"
#include "core/Version.h"
#include "core/WindowScaling.h"
#include "duilib/Label.h"
#include "ui/dialogs/AcceptCancelButtons.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/RichTextUI.h"
#include "ui/dialogs/WindowShape.h"

namespace {

// Turns on automatic width so that the label fits its text in whichever language is shown. Nothing
// happens when the lookup finds no such label.
void SizeLabelToItsText(DuiLib::CPaintManagerUI& manager, LPCTSTR name, const std::wstring& text) {
    if (auto* label = FindControlAs<DuiLib::CLabelUI>(manager, name, L"Label")) {
        label->SetText(text.c_str());
        label->SetAutoCalcWidth(true);
    }
}

}  // namespace

CAboutUsWnd::CAboutUsWnd() = default;

CAboutUsWnd::~CAboutUsWnd() = default;

LPCTSTR CAboutUsWnd::GetWindowClassName() const {
    return L"AboutUsWnd";
}

std::wstring CAboutUsWnd::GetSkinFile() {
    return L"AboutUsWnd.xml";
}

void CAboutUsWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlText(L"title_label", GetLangString("AboutUs", L"关于我们"), m_pm);
    // The text's own colon gives way to the version.
    std::wstring version = GetLangString("VersionInfo", L"版本信息：");
    // Whatever character comes last is removed, so a translation must end in its colon. With the
    // default text and a version "1.2" the label reads "版本信息  V1.2". The test is needed because
    // pop_back on an empty string is undefined.
    if (!version.empty())
        version.pop_back();
    SetControlText(L"version_label", version + L" " + L" V" + AnsiToWide(kAppVersion), m_pm);
    SetControlText(
        L"aboutus_context",
        GetLangString("AboutUsContext",
                      L"Halvo是Larkon全网集中运营的会议产品，系统一点 建设、服务全网，提供语音、多媒体、"
                      L"高清三类会议服 务，兼具媒体播报功能，通过丰富的会议终端系列全面 覆盖客户需求。"),
        m_pm);
    SizeLabelToItsText(m_pm, L"call_us", GetLangString("CallUs", L"联系我们："));
    SizeLabelToItsText(m_pm, L"trade_mask", GetLangString("TradeMask", L"版权所有"));
    // Other languages keep the picture set by the skin.
    if (GetLanguage() == "en-US") {
        if (DuiLib::CControlUI* mark = m_pm.FindControl(L"trade_mark"))
            mark->SetBkImage(L"file='image\\trademark_eu.png'");
    }
    CenterWindow();
}

LRESULT CAboutUsWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CAboutUsWnd::Notify(DuiLib::TNotifyUI& msg) {
    // The base class gets the notification as well, whether or not it closed the window.
    CloseOnAcceptOrCancel(*this, msg);
    WindowImplBase::Notify(msg);
}

DuiLib::CControlUI* CAboutUsWnd::CreateControl(LPCTSTR pstrClass) {
    return CreateRichTextControl(pstrClass);
}
