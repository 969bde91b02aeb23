/*
 * Offers a menu whose clicks become messages posted to the main window. InitWindow labels the
 * items, hides the parts that the constructor's flags switch off and widens the window for
 * English. Notify looks up the clicked control's name in kItems and posts the message found there,
 * while closing is left to HandleCustomMessage, which reacts to focus loss and two keys.
 */
#include "ui/dialogs/SettingMenuWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "duilib/DPI.h"
#include "ui/dialogs/ControlTexts.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Message.h"
#include "win32/WindowPlacement.h"

namespace {

constexpr ControlText kTexts[] = {
    {L"menu_meeting_setting", "MeetingSet", L"会议设置"},
    {L"menu_pre_meeting_setting", "pre_mt_set", L"会前设置"},
    {L"menu_check_update", "CheckUpdate", L"检查更新"},
    {L"menu_about_us", "AboutUs", L"关于我们"},
    {L"menu_feedback", "Feedback", L"意见反馈"},
    {L"menu_question", "Question", L"帮助中心"},
    {L"menu_network_detection", "networkDetection", L"网络检测工具"},
};

// What each item asks the main window for.
struct MenuItem {
    const wchar_t* name;
    UINT message;
};

// Names must match the skin's controls exactly, as Notify compares them with case; a click on a
// control not listed posts nothing. A new item needs a row here and one in kTexts.
constexpr MenuItem kItems[] = {
    {L"menu_meeting_setting", WM_UI_SETTINGS},
    {L"menu_pre_meeting_setting", WM_UI_PRE_MEETING_SETTINGS},
    {L"menu_check_update", WM_UI_CHECK_UPDATE},
    {L"menu_about_us", WM_UI_ABOUT},
    {L"menu_feedback", WM_UI_FEEDBACK},
    {L"menu_question", WM_UI_QUESTION},
    {L"menu_network_detection", WM_UI_NETWORK_DETECTION},
};

// English texts are longer.
constexpr int kEnglishExtraWidth = 40;

}  // namespace

CSettingMenuWnd::CSettingMenuWnd(HWND mainWnd, bool showUpdateDot, bool showPreMeetingItem)
    : m_hMainWnd(mainWnd), m_bShowUpdateDot(showUpdateDot), m_bShowPreMeetingItem(showPreMeetingItem) {}

CSettingMenuWnd::~CSettingMenuWnd() = default;

LPCTSTR CSettingMenuWnd::GetWindowClassName() const {
    return L"SettingMenuWnd";
}

std::wstring CSettingMenuWnd::GetSkinFile() {
    return L"SettingMenuWnd.xml";
}

void CSettingMenuWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlTexts(kTexts, m_pm);
    SetControlVisible(L"menu_pre_meeting_setting", m_bShowPreMeetingItem, m_pm);
    SetControlVisible(L"update_dot", m_bShowUpdateDot, m_pm);
    if (GetLanguage() == "en-US") {
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        // Dividing by 96.0 keeps the fraction: at 144 DPI the extra is 40 * 1.5 = 60 pixels, where
        // whole-number division would give 40.
        const int extra = static_cast<int>(kEnglishExtraWidth * (DuiLib::CDPI::GetMainMonitorDPI() / 96.0));
        // The top-left corner stays put, so the added width goes to the right.
        MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left + extra, rc.bottom - rc.top, FALSE);
    }
}

LRESULT CSettingMenuWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_KILLFOCUS || (uMsg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_LEFT)))
        Close(CLOSE_CODE_DEFAULT);
    return 0;
}

void CSettingMenuWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        for (const MenuItem& item : kItems) {
            if (name == item.name) {
                // Posted, not sent, so this handler returns without waiting for the main window to
                // carry out the action.
                PostMessageW(m_hMainWnd, item.message, 0, 0);
                break;
            }
        }
    }
    WindowImplBase::Notify(msg);
}
