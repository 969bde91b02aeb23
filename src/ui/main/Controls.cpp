// The main window's control events: the left bar's tab buttons and their hover texts, the
// header's settings and photo buttons, the error panel's reload, and the toast.

#include <string>

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/Log.h"
#include "duilib/Control.h"
#include "duilib/PaintManager.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/AlertWnd.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// The left bar: each tab's button and the label under it.
struct LeftBarEntry {
    const wchar_t* button;
    const wchar_t* label;
    const char* key;
    const wchar_t* hoverText;
    const wchar_t* currentText;  // what the label keeps for the current tab
};

constexpr LeftBarEntry kLeftBar[] = {
    {L"btn_startMeeting", L"lbl_startMeeting", "StartMeeting", L"开会", L"开始"},
    {L"btn_mail", L"lbl_mail", "AddressBook", L"通讯录", L"通讯录"},
    {L"btn_schedule", L"lbl_schedule", "Schedule", L"日程", L"日程"},
    {L"btn_file", L"lbl_file", "File", L"文件", L"文件"},
    {L"btn_manager", L"lbl_manager", "ManageBackground", L"管理后台", L"管理后台"},
};

}  // namespace

void CFrameWnd::Notify(DuiLib::TNotifyUI& msg) {
    const std::wstring name = msg.pSender != nullptr ? msg.pSender->GetName() : std::wstring();
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK) {
        if (name == L"settingbtn")
            ShowSettingMenu(msg.pSender);
        else if (name == L"header_photo_btn")
            ShowPersonalInfo(msg.pSender);
        else
            OnLeftBarClick(name);
        if (msg.pSender != nullptr && msg.pSender == m_pOfflineTipsBtn)
            ShowOfflineTips(true);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_MOUSEENTER) {
        OnHover(name, true);
        if (msg.pSender != nullptr && msg.pSender == m_pOfflineTipsBtn)
            ShowOfflineTips(true);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_MOUSELEAVE) {
        OnHover(name, false);
        if (msg.pSender != nullptr && msg.pSender == m_pOfflineTipsBtn)
            ShowOfflineTips(false);
    }
    WindowImplBase::Notify(msg);
}

void CFrameWnd::OnLeftBarClick(const std::wstring& name) {
    // The four portal tabs: the page each button chooses and its data point.
    struct TabButton {
        const wchar_t* button;
        const char* dataPoint;
        const char* log;
    };
    constexpr TabButton kTabButtons[] = {
        {L"btn_startMeeting", "MeetingPage", " btn_startMeeting button click message, current page:"},
        {L"btn_mail", "ContactPage", " btn_mail button click message, current page:"},
        {L"btn_schedule", "SchedulePage", " btn_schedule button click message, current page:"},
        {L"btn_file", "FilePage", " btn_schedule button click message, current page:"},
    };
    for (int page = 0; page < 4; ++page) {
        if (name != kTabButtons[page].button)
            continue;
        m_nCurrentPage = page;
        ResetWebkitPos(TabSlots()[page].webkit);
        CBusinessLogic::GetInstance().AddDataPoint("MainFrame", kTabButtons[page].dataPoint, "Click");
        showTab();
        LOGI << kTabButtons[page].log << m_nCurrentPage;
        return;
    }
    if (name == L"btn_manager") {
        // The management platform opens outside; the tab shown before stays until showTab.
        m_nCurrentPage = 4;
        DoBtnManagementPlatform();
        SetControlText(L"lbl_manager", L"", m_pm);
    } else if (name == L"management_button") {
        DoBtnManagementPlatform();
    } else if (name == L"reload_web_btn") {
        ReloadCurrentTab();
    }
}

void CFrameWnd::OnHover(const std::wstring& name, bool entered) {
    for (size_t i = 0; i < std::size(kLeftBar); ++i) {
        const LeftBarEntry& entry = kLeftBar[i];
        if (name != entry.button)
            continue;
        std::wstring text;
        if (entered) {
            text = GetLangString(entry.key, entry.hoverText);
        } else {
            // The label keeps its text only for the current tab; the meeting tab's also while
            // no other tab is chosen.
            const int page = static_cast<int>(i);
            const bool current = page == 0 ? m_nCurrentPage <= 0 : (page < 4 && m_nCurrentPage == page);
            if (current)
                text = GetLangString(entry.key, entry.currentText);
        }
        SetControlText(entry.label, text, m_pm);
        return;
    }
}

void CFrameWnd::ShowAlert(const std::wstring& text, int milliseconds) {
    LOGI << "show alert : " << text;
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    AlertWnd alert(text, milliseconds);
    if (alert.Create(nullptr, L"AlertWnd", 0x96C80000, WS_EX_WINDOWEDGE) == nullptr) {
        LOGE << "the toast could not be made";
        return;
    }
    alert.ShowModal();
}
