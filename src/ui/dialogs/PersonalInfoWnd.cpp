/*
 * Shows the signed-in user's name and account id in a small window with buttons for account
 * actions. It carries out none of them itself: a click is translated into a message for the main
 * window, and this window closes. It also closes when it loses the focus or on Escape or the left
 * arrow key.
 */
#include "ui/dialogs/PersonalInfoWnd.h"

#include "core/ControlHelpers.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Message.h"

CPersonalInfoWnd::CPersonalInfoWnd(HWND mainWnd) : m_hMainWnd(mainWnd) {}

CPersonalInfoWnd::~CPersonalInfoWnd() = default;

LPCTSTR CPersonalInfoWnd::GetWindowClassName() const {
    return L"PersonalInfoWnd";
}

std::wstring CPersonalInfoWnd::GetSkinFile() {
    return L"PersonalInfoWnd.xml";
}

void CPersonalInfoWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    // With no login information the name, id and expand button stay as the skin defines them. The
    // shared pointer keeps the user record alive while it is read.
    if (std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo()) {
        // Only a personal account can change its name.
        if (DuiLib::CControlUI* name = m_pm.FindControl(L"account_name_btn")) {
            name->SetText(user->UserName.c_str());
            name->SetToolTip(user->UserName.c_str());
            name->SetEnabled(user->IsPersonal);
        }
        SetControlText(L"account_id_label", GetLangString("UserID", L"账号：") + user->IMId, m_pm);
        SetControlVisible(L"expand_btn", user->IsPersonal, m_pm);
    }
    SetControlText(L"change_password_btn", GetLangString("ChangePassword", L"修改密码"), m_pm);
    SetControlText(L"logout_btn", GetLangString("LogoutAccount", L"注销登录"), m_pm);
}

LRESULT CPersonalInfoWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    const bool leaveKey = uMsg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_LEFT);
    if (uMsg == WM_KILLFOCUS || leaveKey)
        Close(CLOSE_CODE_DEFAULT);
    return 0;
}

void CPersonalInfoWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        // Zero means that the click was on no known button; then nothing is posted and the window
        // stays open.
        UINT request = 0;
        if (name == L"change_password_btn") {
            request = WM_UI_CHANGE_PASSWORD;
        } else if (name == L"logout_btn") {
            request = WM_UI_LOGOUT_CONFIRM;
        } else if (name == L"account_name_btn" || name == L"expand_btn") {
            request = WM_UI_CHANGE_USER_NAME;
        }
        if (request != 0) {
            // Posted rather than sent, so the main window handles the request later from its own
            // queue and this click handler is not held up by it.
            PostMessageW(m_hMainWnd, request, 0, 0);
            Close(CLOSE_CODE_DEFAULT);
        }
    }
    WindowImplBase::Notify(msg);
}
