// The login window's pages: the page switch and what each page shows, the error labels, the
// return to the input page after a failure or a cancel, and the highlighted input frame.

#include "ui/login/LoginPages.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/QueltSDKHelper.h"
#include "duilib/Button.h"
#include "duilib/Label.h"
#include "duilib/TabLayout.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginInputRules.h"
#include "win32/Timer.h"

namespace {

// SwitchPage kills this timer on every page change, so it does not keep running after the user has
// moved on. Its id must stay apart from 1 to 4, which the send-code buttons use for their timers.
constexpr UINT_PTR kResetReturnTimer = 7103;
constexpr DWORD kFrameColor = 0xFFD4D4D4;
constexpr DWORD kFocusedFrameColor = 0xFF035BED;

void Show(DuiLib::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

}  // namespace

// Pages do not restore each other's state, so each input page sets the logo, sign-up and
// verification layouts itself. With resetCountdown the send-code button of the entered page is
// reset as well: CancelLogin asks for that, LoginFail does not.
void CLoginForm::SwitchPage(int page, bool resetCountdown) {
    if (tabLayout)
        tabLayout->SelectItem(page);
    ::KillTimer(m_hWnd, kResetReturnTimer);
    // The page being left, unless it is the logging-in page: a return from that page, and the
    // end of a reset, go back to the page before.
    if (cur_page != PAGE_LOGGING_IN)
        prev_page = cur_page;
    // Must follow the update of prev_page, which needs the old value. Going from page 4 to 5 and
    // back to 4 sets prev_page to 4 on the first switch and leaves it on the second. Switching to
    // the page already shown makes prev_page that same page.
    cur_page = page;

    switch (page) {
        case PAGE_LOGIN:
            Show(logo_layout, true);
            Show(newuser_layout, false);
            Show(verify_layout, false);
            ShowSettingButtons(false, true);
            if (resetCountdown)
                ResetSendVCodeButton(1, false);
            // An empty captcha_path means no captcha is asked for, and the whole row is hidden.
            if (vcode_layout) {
                if (DuiLib::CControlUI* image = m_pm.FindControl(L"vcode_label"))
                    image->SetBkImage(captcha_path.c_str());
                vcode_layout->SetVisible(!captcha_path.empty());
            }
            if (btn_Login) {
                // Worked out again on entry because a captcha may have appeared since the last
                // keystroke, which makes a filled-in password form incomplete. In modes other than
                // these two the button is disabled here; UpdateSubmitButtons, which goes by edit
                // name, can enable it later.
                bool complete = false;
                if (login_mode == LOGIN_MODE_PASSWORD)
                    complete = PasswordFormComplete(m_pm, !captcha_path.empty());
                else if (login_mode == LOGIN_MODE_SMS_CODE)
                    complete = CodeLoginFormComplete(m_pm);
                btn_Login->SetEnabled(complete);
            }
            break;
        case PAGE_RESET_PASSWORD:
            Show(logo_layout, true);
            Show(newuser_layout, false);
            Show(verify_layout, false);
            ShowSettingButtons(true, false);
            if (resetCountdown)
                ResetSendVCodeButton(2, false);
            ShowResetPwdErrorMsg(L"");
            break;
        case PAGE_PROXY:
            Show(logo_layout, true);
            Show(newuser_layout, false);
            Show(verify_layout, false);
            ShowSettingButtons(login_mode != LOGIN_MODE_JOIN_BY_NUMBER, false);
            ShowProxyErrorMsg(L"");
            break;
        case PAGE_SIGN_UP:
            // Set together with the page because ShowErrorMsg and LoginFail choose their label and
            // page by the mode. PAGE_LOGIN only reads login_mode, so the mode must be right before
            // switching there.
            login_mode = LOGIN_MODE_SIGN_UP;
            Show(newuser_layout, true);
            Show(logo_layout, false);
            Show(verify_layout, false);
            ShowSettingButtons(true, false);
            if (resetCountdown)
                ResetSendVCodeButton(3, false);
            break;
        case PAGE_VERIFY:
            // Every entry ends in mode 6, including a return from a sign-in that failed or was
            // cancelled in mode 5. Code that wants LOGIN_MODE_VERIFY_REGISTERED has to set it
            // after this switch.
            login_mode = LOGIN_MODE_VERIFY_NEW;
            Show(verify_layout, true);
            Show(logo_layout, false);
            Show(newuser_layout, false);
            ShowSettingButtons(true, true);
            if (resetCountdown)
                ResetSendVCodeButton(4, false);
            break;
        case PAGE_LOGGING_IN:
            if (IsVerifyMode(login_mode))
                Show(verify_layout, false);
            ShowSettingButtons(false, false);
            Show(btn_setting, false);
            break;
        default:
            break;
    }
}

// Follows login_mode rather than the visible page, so the mode must be set before a text is shown.
// An empty text blanks the label but leaves it visible.
void CLoginForm::ShowErrorMsg(const std::wstring& text) {
    DuiLib::CLabelUI* label = label_ErrorMsg;
    if (login_mode == LOGIN_MODE_SIGN_UP)
        label = label_register_ErrorMsg;
    else if (IsVerifyMode(login_mode))
        label = label_verify_ErrorMsg;
    if (!label)
        return;
    label->SetVisible(true);
    label->SetText(text.c_str());
    label->SetToolTip(text.c_str());
}

void CLoginForm::ShowResetPwdErrorMsg(const std::wstring& text) {
    if (!label_ChangePassword_ErrorMsg)
        return;
    label_ChangePassword_ErrorMsg->SetText(text.c_str());
    label_ChangePassword_ErrorMsg->SetToolTip(text.c_str());
}

// The mode still holds the way the user tried to sign in, so it leads back to the right input
// page. The timed process is then ended as failed.
void CLoginForm::LoginFail() {
    LOGI << "LoginForm LoginFail : " << login_mode;
    if (IsVerifyMode(login_mode))
        SwitchPage(PAGE_VERIFY, false);
    else if (login_mode == LOGIN_MODE_SIGN_UP)
        SwitchPage(PAGE_SIGN_UP, false);
    else
        SwitchPage(PAGE_LOGIN, false);
    QueltSDKHelper::GetInstance().QueltEnd(QueltSDKHelper::kFirstTimedProcess, QueltSDKHelper::kStatusFailure,
                                           1, "Login Failed");
}

void CLoginForm::CancelLogin() {
    LOGI << "login cancled";
    // Nothing here stops a request already sent; the count records that a reply still to come
    // belongs to a cancelled attempt. A counter, unlike a flag, can cover several such attempts at
    // once.
    ++cancel_login_count;
    SwitchPage(IsVerifyMode(login_mode) ? PAGE_VERIFY : PAGE_LOGIN, true);
}

void CLoginForm::HighlightInputFrame(const std::wstring& name) {
    // The old frame is restored before its name is overwritten; otherwise two frames would stay
    // highlighted. An empty name just removes the highlight.
    if (DuiLib::CControlUI* old = focused_frame.empty() ? nullptr : m_pm.FindControl(focused_frame.c_str()))
        old->SetBorderColor(kFrameColor);
    focused_frame = name;
    if (DuiLib::CControlUI* frame = name.empty() ? nullptr : m_pm.FindControl(name.c_str()))
        frame->SetBorderColor(kFocusedFrameColor);
}

void CLoginForm::ShowSettingButtons(bool back, bool settings) {
    Show(btn_setting_back, back);
    Show(btn_setting, settings);
    // The network detection button has no member of its own, so it is looked up on each call and
    // shares the visibility of the settings button.
    Show(m_pm.FindControl(L"btn_network_detection"), settings);
}

void CLoginForm::ShowNetworkDetection() {
    PointSkinsAtProgramFolder();
    // A local object, gone when this method returns. If Create fails there is no window to centre,
    // so the method only logs and leaves.
    CNetworkDetectioTool tool;
    if (!tool.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle)) {
        LOGE << "the network detection tool cannot be created";
        return;
    }
    CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &tool);
}
