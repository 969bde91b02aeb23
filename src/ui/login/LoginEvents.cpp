// The login window's control events: clicks by control name, Enter in the password and code
// edits, the highlighted frame of the focused input, typing, the two agreement boxes and the
// agreement line's links.

#include <cwchar>
#include <string>

#include "core/InputValidators.h"
#include "core/Language.h"
#include "core/Log.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "duilib/Option.h"
#include "duilib/Text.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginInputRules.h"
#include "ui/login/LoginPages.h"
#include "win32/Message.h"
#include "win32/Shell.h"
#include "win32/Window.h"

namespace {

// One row of the tables below: a control's name is matched against the first field and the second
// is the answer.
struct NamePair {
    const wchar_t* first;
    const wchar_t* second;
};

// Each edit's clear button, shown while the edit holds text.
constexpr NamePair kClearButtons[] = {
    {L"edit_UserName", L"btn_clear_username"},
    {L"edit_VCodeMobile", L"btn_clear_vcodemobile"},
    {L"edit_Mobile", L"btn_clear_mobile"},
    {L"edit_verify_mobile", L"btn_clear_verify_mobile"},
    {L"edit_register_Mobile", L"btn_clear_register_mobile"},
};

// The frame drawn highlighted while a control has the focus.
constexpr NamePair kInputFrames[] = {
    {L"edit_UserName", L"layout_edit_username"},
    {L"btn_clear_username", L"layout_edit_username"},
    {L"edit_Password", L"layout_LogonByPwd"},
    {L"edit_VCodeMobile", L"layout_LoginByVCode_Mobile"},
    {L"btn_clear_vcodemobile", L"layout_LoginByVCode_Mobile"},
    {L"edit_LoginVCode", L"layout_LoginByVCode_VCode"},
    {L"btn_SendLoginVCode", L"layout_LoginByVCode_VCode"},
    {L"edit_Mobile", L"layout_changepwd_mobile"},
    {L"btn_clear_mobile", L"layout_changepwd_mobile"},
    {L"edit_ResetPwdVCode", L"layout_changepwd_vcode"},
    {L"btn_SendResetPwdVCode", L"layout_changepwd_vcode"},
    {L"edit_NewPassword", L"layout_changepwd_pwd"},
    {L"show_password_btn", L"layout_changepwd_pwd"},
    {L"hide_password_btn", L"layout_changepwd_pwd"},
    {L"edit_register_Mobile", L"layout_register_mobile"},
    {L"btn_clear_register_mobile", L"layout_register_mobile"},
    {L"edit_register_VCode", L"layout_register_vcode"},
    {L"btn_Send_register_VCode", L"layout_register_vcode"},
    {L"edit_verify_mobile", L"layout_verify_mobile"},
    {L"btn_clear_verify_mobile", L"layout_verify_mobile"},
    {L"edit_verify_vcode", L"layout_verify_vcode"},
    {L"btn_verify_vcode", L"layout_verify_vcode"},
    {L"edit_vcode", L"edit_vcode"},
};

// Compares names exactly, including case, and returns the first match, so a second row with the
// same key would never be reached. A name without a row gives null, which callers must check.
const wchar_t* Lookup(const NamePair* pairs, size_t count, const std::wstring& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == pairs[i].first)
            return pairs[i].second;
    return nullptr;
}

// Takes the row count from the array's type, so a table can grow without a separate count to keep
// in step.
template <size_t N>
const wchar_t* Lookup(const NamePair (&pairs)[N], const std::wstring& name) {
    return Lookup(pairs, N, name);
}

// These three may hold dots and symbols, which the letters-and-digits pattern in OnTextChanged
// does not match. The port is not among them because it has a digits-only pattern of its own.
bool IsUnfilteredProxyEdit(const std::wstring& name) {
    return name == L"edit_proxy_server_name" || name == L"edit_proxy_username" ||
           name == L"edit_proxy_password";
}

bool IsWebAddress(const std::wstring& url) {
    return url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0;
}

// Accepts null, so callers can pass a FindControl result straight in and a control absent from the
// layout is skipped.
void Show(DuiLib::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

}  // namespace

void CLoginForm::Notify(DuiLib::TNotifyUI& msg) {
    // An event without a sender gets an empty name, which matches no branch and no table row
    // below.
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : L"";
    if (msg.sType == DuiLib::DUI_MSGTYPE_TEXTCHANGED) {
        OnTextChanged(msg);
        return;  // typing ends here; the library has nothing to add
    }
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK) {
        OnControlClick(name, msg);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_RETURN) {
        OnReturn(name);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_SETFOCUS) {
        // A control without a row gives null, which is turned into an empty frame name before the
        // call.
        const wchar_t* frame = Lookup(kInputFrames, name);
        HighlightInputFrame(frame ? frame : L"");
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_SELECTCHANGED) {
        // Ticking a box takes the same route as typing in the mobile edit of its page, so the
        // submit button is judged again by the same rules.
        if (name == L"chk_register_agreement")
            UpdateSubmitButtons(L"edit_register_Mobile");
        else if (name == L"chk_auto_register")
            UpdateSubmitButtons(L"edit_verify_mobile");
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_LINK) {
        OnLink(msg);
    }
    // The window may have closed while the event was handled.
    if (::IsWindow(m_hWnd))
        WindowImplBase::Notify(msg);
}

// Picks the action by the control's name. A name without a branch does nothing here, and Notify
// then still passes the click on to the library. Branches that use msg.pSender need no null check,
// because a name that matches can only come from a real sender.
void CLoginForm::OnControlClick(const std::wstring& name, DuiLib::TNotifyUI& msg) {
    if (name == L"btn_close") {
        Close(CLOSE_CODE_QUIT);
    } else if (name == L"btn_min") {
        SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"btn_Login") {
        login();
    } else if (name == L"btn_ForgetPwd") {
        // Carries the typed account over to the reset page, while the code and the new password
        // are emptied so that nothing from an earlier visit remains.
        SetEditText(edit_Mobile, EditText(L"edit_UserName"));
        SetEditText(edit_ResetPwdVCode, L"");
        SetEditText(edit_NewPassword, L"");
        SwitchPage(PAGE_RESET_PASSWORD, true);
        ResetSendVCodeButton(2, false);
        UpdateSubmitButtons(L"edit_Mobile");
    } else if (name == L"btn_Return") {
        SwitchPage(PAGE_LOGIN, true);
        ResetSendVCodeButton(1, false);
    } else if (name == L"btn_change_login_way") {
        ShowErrorMsg(L"");
        // Only the password mode switches to the SMS code; every other value of login_mode leads
        // back to the password way.
        if (login_mode == LOGIN_MODE_PASSWORD) {
            Show(layout_LoginByPasswrod, false);
            Show(layout_LoginByVCode, true);
            if (btn_change_login_way)
                btn_change_login_way->SetText(GetLangString("PwdLogin", L"密码登录").c_str());
            SetEditText(edit_VCodeMobile, EditText(L"edit_UserName"));
            SetEditText(edit_LoginVCode, L"");
            // Remembers which of the two ways was last on show, so that LeaveProxyPage can restore
            // login_mode from it.
            password_way = false;
            login_mode = LOGIN_MODE_SMS_CODE;
            UpdateSubmitButtons(L"edit_VCodeMobile");
        } else {
            ShowPasswordWay();
        }
    } else if (name == L"btn_SendLoginVCode") {
        SendLoginVCode();
    } else if (name == L"btn_SendResetPwdVCode") {
        SendResetPwdVCode();
    } else if (name == L"btn_Send_register_VCode") {
        SendRegisterVCode();
    } else if (name == L"btn_RestPwd") {
        ResetPwd();
    } else if (name == L"btn_setting" || name == L"btn_wlc_setting") {
        SwitchPage(PAGE_PROXY, true);
    } else if (name == L"btn_clear_username" || name == L"btn_clear_vcodemobile" ||
               name == L"btn_clear_mobile" || name == L"btn_clear_register_mobile" ||
               name == L"btn_clear_verify_mobile") {
        // The table is read backwards here, from button to edit: btn_clear_mobile leads to
        // edit_Mobile.
        for (const NamePair& pair : kClearButtons) {
            if (name != pair.second)
                continue;
            DuiLib::CEditUI* edit = FindEdit(pair.first);
            // The emptied edit is as if the user had deleted its text.
            SetEditText(edit, L"");
            UpdateSubmitButtons(pair.first);
            // Only the two account edits of the login page get the focus back; the other three are
            // just emptied.
            if (edit && (name == L"btn_clear_username" || name == L"btn_clear_vcodemobile"))
                edit->SetFocus();
        }
    } else if (name == L"save_proxy_set") {
        ShowProxyErrorMsg(L"");
        Show(btn_cancle_login, false);
        // Saving and checking both go through StartCheckProxy; the argument tells them apart, true
        // for save_proxy_set and false for btn_check_proxy.
        StartCheckProxy(true);
    } else if (name == L"show_password_btn" || name == L"hide_password_btn") {
        const bool shown = name == L"show_password_btn";
        if (edit_NewPassword)
            edit_NewPassword->SetPasswordMode(!shown);
        // The two buttons replace each other: a click on show_password_btn turns the masking off,
        // hides that button and shows hide_password_btn, and the other click reverses all three.
        Show(m_pm.FindControl(L"show_password_btn"), !shown);
        Show(m_pm.FindControl(L"hide_password_btn"), shown);
    } else if (name == L"btn_check_proxy") {
        ShowProxyErrorMsg(L"");
        Show(btn_cancle_login, false);
        StartCheckProxy(false);
    } else if (name == L"btn_setting_back" || name == L"cancle_proxy_set") {
        LeaveProxyPage();
    } else if (name == L"btn_register_verify") {
        VerifyRegister();
    } else if (name == L"btn_wlc_login") {
        SwitchPage(PAGE_LOGIN, true);
        login_mode = LOGIN_MODE_PASSWORD;
        ShowPasswordWay();
    } else if (name == L"btn_wlc_joinmeeting") {
        ShowErrorMsg(L"");
        SwitchPage(PAGE_VERIFY, true);
        SetEditText(edit_verify_vcode, L"");
    } else if (name == L"btn_RegUser") {
        SwitchPage(PAGE_SIGN_UP, true);
    } else if (name == L"btn_verify_vcode") {
        SendVerifyVCode();
    } else if (name == L"btn_verify_next") {
        // login_mode decides what the shared "next" button does: a registered number signs in and
        // a new one is registered. In any other mode the fixed error text is shown and no request
        // is made.
        if (login_mode == LOGIN_MODE_VERIFY_REGISTERED) {
            login();
        } else if (login_mode == LOGIN_MODE_VERIFY_NEW) {
            VerifyRegister();
        } else if (label_verify_ErrorMsg) {
            label_verify_ErrorMsg->SetText(L"10504:验证码错误");
            label_verify_ErrorMsg->SetToolTip(L"10504:验证码错误");
        }
    } else if (name == L"btn_cancle_login") {
        CancelLogin();
    } else if (name == L"refresh_btn") {
        RefreshCaptcha(msg.pSender);
    } else if (name == L"chk_proxy") {
        // The box changes its state after the click: the new state is the other one.
        auto* box = static_cast<DuiLib::COptionUI*>(msg.pSender->GetInterface(L"Option"));
        // For a ticked box this gives false, so the proxy inputs are disabled and the check button
        // is hidden. A sender that is not an option counts as unticked.
        const bool enable = box ? !box->IsSelected() : false;
        EnableProxyInputs(enable);
        Show(m_pm.FindControl(L"btn_check_proxy"), enable);
    } else if (name == L"btn_network_detection") {
        ShowNetworkDetection();
    }
}

// Called both for typed text and from SetEditText, so the clear button follows the edit's content
// either way. Edits without a row in kClearButtons are ignored.
void CLoginForm::ShowClearButtonFor(const std::wstring& editName, bool shown) {
    if (const wchar_t* clear = Lookup(kClearButtons, editName))
        Show(m_pm.FindControl(clear), shown);
}

void CLoginForm::ShowPasswordWay() {
    Show(layout_LoginByPasswrod, true);
    Show(layout_LoginByVCode, false);
    if (btn_change_login_way)
        btn_change_login_way->SetText(GetLangString("VCodeLogin", L"验证码登录").c_str());
    // The button's text names the way a click would lead to, not the one on show, so here it
    // offers the code login.
    UpdateSubmitButtons(L"edit_UserName");
    password_way = true;
    login_mode = LOGIN_MODE_PASSWORD;
}

void CLoginForm::LeaveProxyPage() {
    ShowErrorMsg(L"");
    // In a verify mode the user goes back to the verify page and login_mode is kept, because
    // btn_verify_next still depends on it.
    if (IsVerifyMode(login_mode) && cur_page != PAGE_VERIFY) {
        SwitchPage(PAGE_VERIFY, true);
        return;
    }
    // Rebuilds the mode from password_way, so a mode such as LOGIN_MODE_JOIN_BY_NUMBER does not
    // survive leaving the proxy page this way.
    login_mode = password_way ? LOGIN_MODE_PASSWORD : LOGIN_MODE_SMS_CODE;
    SwitchPage(PAGE_LOGIN, true);
}

// Enter submits only when both inputs of the current way pass their checks. Otherwise the key is
// ignored without a message, and in other edits it does nothing here.
void CLoginForm::OnReturn(const std::wstring& name) {
    if (name == L"edit_Password") {
        if (IsMobileNumber(EditText(L"edit_UserName")) && IsAcceptablePassword(EditText(L"edit_Password")))
            login();
    } else if (name == L"edit_VCodeMobile") {
        if (IsMobileNumber(EditText(L"edit_VCodeMobile")) && IsSixDigitCode(EditText(L"edit_LoginVCode")))
            login();
    }
}

void CLoginForm::OnTextChanged(DuiLib::TNotifyUI& msg) {
    const std::wstring name = msg.pSender ? msg.pSender->GetName() : L"";
    auto* edit = msg.pSender ? static_cast<DuiLib::CEditUI*>(msg.pSender->GetInterface(L"Edit")) : nullptr;
    // A sender that is not an edit skips the filtering but still refreshes the submit buttons and
    // the error label below.
    if (edit) {
        ShowClearButtonFor(name, !edit->GetText().empty());
        FilterEditInput(edit, name);
        if (!IsUnfilteredProxyEdit(name)) {
            // Read again after FilterEditInput, so that a change made there is taken into account.
            const std::wstring text = edit->GetText();
            const std::wstring kept =
                FilterByRegex(text, name == L"edit_proxy_port" ? L"[0-9]+" : L"[A-Za-z0-9]+");
            // Written back only if something was removed; otherwise each keystroke would throw the
            // caret to the end. Typing "80a" as the port leaves "80", and SetSel(2, 2) puts the
            // caret behind it.
            if (kept != text) {
                edit->SetText(kept.c_str());
                const long end = static_cast<long>(kept.size());
                edit->SetSel(end, end);
            }
        }
    }
    // Runs after the filter, so the buttons are judged by the text that remains in the edit.
    UpdateSubmitButtons(name);
    ClearErrorLabelFor(name);
}

void CLoginForm::OnLink(DuiLib::TNotifyUI& msg) {
    auto* text = msg.pSender ? static_cast<DuiLib::CTextUI*>(msg.pSender->GetInterface(L"Text")) : nullptr;
    if (!text)
        return;
    // The link is found by the mouse position carried in the event, since one text control can
    // hold several links.
    const std::wstring url = text->GetLinkContent(text->HitTestLink(msg.ptMouse));
    // Only a web address goes to the shell; anything else a language file might put there
    // (a program, a file) is not opened.
    if (!IsWebAddress(url)) {
        LOGW << "link not opened: not a web address";
        return;
    }
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
