// The login window's set-up of its controls: looking them up and giving them their texts,
// with the few changes the English layout and Windows XP need.

#include <string>

#include "core/Language.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/Version.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Edit.h"
#include "duilib/GifAnim.h"
#include "duilib/Label.h"
#include "duilib/Option.h"
#include "duilib/TabLayout.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/login/LoginForm.h"

namespace {

// The font number is also written as text in this code, as "2" in the join button's font attribute
// and as {f 2} in the agreement markup, so a change here has to be made there too.
constexpr int kEnglishFont = 2;

void SetText(DuiLib::CPaintManagerUI& manager, const wchar_t* name, const std::wstring& text) {
    // A name the layout doesn't have is passed over, so one control can be left out of the layout
    // without stopping the rest of the set-up.
    if (DuiLib::CControlUI* control = manager.FindControl(name))
        control->SetText(text.c_str());
}

void SetTip(DuiLib::CEditUI* edit, const std::wstring& tip) {
    if (edit)
        edit->SetTipValue(tip.c_str());
}

// An English text needs a wider control in the layout's second font.
void WidenForEnglish(DuiLib::CPaintManagerUI& manager, const wchar_t* name, int width) {
    // The btn_ controls passed in are asked for as "Label" because duilib's button class derives
    // from its label class, which is where SetFont comes from.
    if (auto* label = FindControlAs<DuiLib::CLabelUI>(manager, name, L"Label")) {
        label->SetFixedWidth(width);
        label->SetFont(kEnglishFont);
    }
}

// The address texts of the agreement line name the web front end's base as "${AppBaseUrl}",
// so no host is written into a language file.
std::wstring AgreementText(const std::wstring& text, const std::wstring& appBaseUrl) {
    static const std::wstring kPlaceholder = L"${AppBaseUrl}";
    // Copies the text piece by piece. With the base "X/", the text "a${AppBaseUrl}b" gives "a" and
    // "X/" at position 1, moves `from` to 14 and ends with "b": "aX/b". The search goes on behind
    // the placeholder in the source text, so an inserted base is never searched itself and the
    // loop must end.
    std::wstring result;
    size_t from = 0;
    for (size_t at = text.find(kPlaceholder); at != std::wstring::npos; at = text.find(kPlaceholder, from)) {
        result.append(text, from, at - from).append(appBaseUrl);
        from = at + kPlaceholder.size();
    }
    // Adds what follows the last placeholder. Without a placeholder `from` is still 0 and the
    // whole text is copied; with one at the very end `from` equals the size, which append accepts
    // and adds nothing.
    return result.append(text, from, std::wstring::npos);
}

}  // namespace

// Fills the form's control pointers from the loaded layout. It has to run before SetControlTexts,
// which reads these fields, and before the code buttons are used, as their slots take button and
// edit from here. The form doesn't own the controls, and users of a field test it for null. The
// strings are lookup keys, so their spelling, as in "btn_RestPwd" or "btn_cancle_login", must stay
// equal to the layout's.
void CLoginForm::LookUpControls() {
    edit_UserName = FindEdit(L"edit_UserName");
    edit_VCodeMobile = FindEdit(L"edit_VCodeMobile");
    edit_Password = FindEdit(L"edit_Password");
    edit_LoginVCode = FindEdit(L"edit_LoginVCode");
    edit_Mobile = FindEdit(L"edit_Mobile");
    edit_NewPassword = FindEdit(L"edit_NewPassword");
    edit_ResetPwdVCode = FindEdit(L"edit_ResetPwdVCode");
    edit_register_VCode = FindEdit(L"edit_register_VCode");
    edit_register_Mobile = FindEdit(L"edit_register_Mobile");
    edit_verify_mobile = FindEdit(L"edit_verify_mobile");
    edit_verify_vcode = FindEdit(L"edit_verify_vcode");
    label_ErrorMsg = FindLabel(L"label_ErrorMsg");
    label_ChangePassword_ErrorMsg = FindLabel(L"label_ChangePassword_ErrorMsg");
    label_register_ErrorMsg = FindLabel(L"label_register_ErrorMsg");
    btn_ForgetPwd = FindButton(L"btn_ForgetPwd");
    label_verify_ErrorMsg = FindLabel(L"label_verify_ErrorMsg");
    loadGif = FindControlAs<DuiLib::CGifAnimUI>(m_pm, L"loadGif", L"GifAnim");
    tabLayout = FindControlAs<DuiLib::CTabLayoutUI>(m_pm, L"tabLayout", L"TabLayout");
    // The layouts are kept as plain controls, so no class name is checked for them.
    layout_LoginByPasswrod = m_pm.FindControl(L"layout_LoginByPasswrod");
    layout_LoginByVCode = m_pm.FindControl(L"layout_LoginByVCode");
    logo_layout = m_pm.FindControl(L"logo_layout");
    newuser_layout = m_pm.FindControl(L"newuser_layout");
    verify_layout = m_pm.FindControl(L"verify_layout");
    vcode_layout = m_pm.FindControl(L"vcode_layout");
    btn_change_login_way = FindButton(L"btn_change_login_way");
    btn_Login = FindButton(L"btn_Login");
    btn_SendLoginVCode = FindButton(L"btn_SendLoginVCode");
    btn_SendResetPwdVCode = FindButton(L"btn_SendResetPwdVCode");
    btn_Send_register_VCode = FindButton(L"btn_Send_register_VCode");
    btn_verify_vcode = FindButton(L"btn_verify_vcode");
    btn_setting_back = FindButton(L"btn_setting_back");
    btn_setting = FindButton(L"btn_setting");
    btn_verify_next = FindButton(L"btn_verify_next");
    btn_RestPwd = FindButton(L"btn_RestPwd");
    btn_cancle_login = FindButton(L"btn_cancle_login");
    chk_rememberPwd = FindControlAs<DuiLib::CCheckBoxUI>(m_pm, L"chk_rememberPwd", L"CheckBox");
    lbl_rememberPwd = FindLabel(L"lbl_rememberPwd");
}

// Gives each control its text under a language key, with the Chinese wording as the default.
// Controls with a field are reached through it, the others by name. The English and Windows XP
// changes sit beside the texts they belong to, and a control that is absent is skipped.
void CLoginForm::SetControlTexts() {
    // Only exactly "en-US" gets the English sizes and pictures; every other language keeps the
    // layout's own.
    const bool english = GetLanguage() == "en-US";
    const bool windowsXp = GetWinVersionClass() == 2;

    const std::wstring mobileTip = GetLangString("InputMobile", L"请输入手机号");
    for (DuiLib::CEditUI* edit :
         {edit_UserName, edit_VCodeMobile, edit_Mobile, edit_register_Mobile, edit_verify_mobile})
        SetTip(edit, mobileTip);
    SetTip(edit_Password, GetLangString("InputPwd", L"请输入密码"));
    const std::wstring codeTip = GetLangString("PlaceInputVCode", L"请输入验证码");
    for (DuiLib::CEditUI* edit :
         {edit_LoginVCode, edit_ResetPwdVCode, edit_register_VCode, edit_verify_vcode})
        SetTip(edit, codeTip);
    SetTip(edit_NewPassword, GetLangString("PlaceInputPassword", L"请设置新密码"));
    if (btn_verify_next)
        btn_verify_next->SetText(GetLangString("Next", L"下一步").c_str());
    if (btn_Login) {
        btn_Login->SetText(GetLangString("Login", L"登录").c_str());
        // Puts the keyboard focus on the login button and not on an input field, so the tips set
        // above stay in view.
        btn_Login->SetFocus();
    }
    if (english)
        WidenForEnglish(m_pm, L"btn_change_login_way", 85);
    if (btn_change_login_way)
        btn_change_login_way->SetText(GetLangString("VCodeLogin", L"验证码登录").c_str());
    // Kept in a variable because the verification page's button, set further down, takes the same
    // wording.
    const std::wstring sendCode = GetLangString("SendVCode", L"发送验证码");
    for (DuiLib::CButtonUI* button : {btn_SendLoginVCode, btn_SendResetPwdVCode, btn_Send_register_VCode})
        if (button)
            button->SetText(sendCode.c_str());
    if (btn_setting_back) {
        btn_setting_back->SetText(GetLangString("ReturnLogin", L"返回登录").c_str());
        btn_setting_back->SetMaxWidth(100);
    }
    if (btn_RestPwd)
        btn_RestPwd->SetText(GetLangString("Submit", L"提交").c_str());
    // This button has no field of its own and is found by name; it shares the "ReturnLogin" text
    // with btn_setting_back.
    SetText(m_pm, L"btn_Return", GetLangString("ReturnLogin", L"返回登录"));
    if (english)
        WidenForEnglish(m_pm, L"btn_RegUser", 54);
    SetText(m_pm, L"btn_RegUser", GetLangString("VerifyReguser", L"注册"));
    if (btn_ForgetPwd) {
        const std::wstring forgot = GetLangString("ForgetPwd", L"忘记密码？");
        btn_ForgetPwd->SetText(forgot.c_str());
        btn_ForgetPwd->SetToolTip(forgot.c_str());
    }
    SetText(m_pm, L"label_auto_login", GetLangString("AutoLogin", L"自动登录"));
    SetText(m_pm, L"chk_proxy", GetLangString("HttpProxy", L"HTTP代理"));
    SetText(m_pm, L"btn_check_proxy", GetLangString("ProxyCheck", L"检测"));
    SetText(m_pm, L"label_proxy_url", GetLangString("HttpProxyUrl", L"代理服务器"));
    SetText(m_pm, L"label_proxy_port", GetLangString("HttpProxyPort", L"端口"));
    SetText(m_pm, L"label_proxy_username", GetLangString("HttpProxyUsername", L"用户名"));
    SetText(m_pm, L"label_proxy_password", GetLangString("HttpProxyPassword", L"密码"));
    SetText(m_pm, L"save_proxy_set", GetLangString("ProxySaveSet", L"保存设置"));
    SetText(m_pm, L"cancle_proxy_set", GetLangString("ProxyCancleSet", L"取消"));
    // One string serves both version labels, so the two can't differ. A version of 1.2 reads "版本信息
    // V1.2" with the default wording.
    const std::wstring version = GetLangString("VersionInfo", L"版本信息") + L" V" + AnsiToWide(kAppVersion);
    SetText(m_pm, L"lbl_Version", version);
    SetText(m_pm, L"lbl_verify_version", version);
    SetText(m_pm, L"btn_register_verify", GetLangString("RegisterVerify", L"验证并注册"));
    if (english) {
        // The lookup gives a plain control, which has no SetFont, so the font goes in as an
        // attribute. The padding is in the order left, top, right, bottom: 5 on the left only.
        if (DuiLib::CControlUI* join = m_pm.FindControl(L"btn_wlc_joinmeeting")) {
            join->SetFixedWidth(100);
            join->SetAttribute(L"padding", L"5,0,0,0");
            join->SetAttribute(L"font", L"2");
        }
    }
    SetText(m_pm, L"btn_wlc_joinmeeting", GetLangString("VerifyJoinMeeting", L"加入会议"));
    SetText(m_pm, L"btn_wlc_login", GetLangString("Login", L"登录"));
    if (btn_cancle_login)
        btn_cancle_login->SetText(GetLangString("CancleLogin", L"取消登录").c_str());
    if (btn_verify_vcode)
        btn_verify_vcode->SetText(sendCode.c_str());
    SetText(m_pm, L"label_register_callus", GetLangString("CallUs", L"联系我们："));
    SetText(m_pm, L"chk_auto_register", GetLangString("AutoRegister", L"未注册的手机号验证后将自动注册"));
    SetText(m_pm, L"register_label", GetLangString("NewRegister", L"新用户注册"));
    SetText(m_pm, L"verify_label", GetLangString("VerifyInfo", L"验证信息"));
    SetText(m_pm, L"text_changepassword_tips",
            GetLangString("PwdRole", L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊符号"));
    // 96 DPI is Windows' 100% scale. At 96 the layout's height stays, while at 120 (125%) the
    // English rule text gets the fixed height of 67.
    if (english && DuiLib::CDPI::GetMainMonitorDPI() > 96) {
        if (DuiLib::CControlUI* tips = m_pm.FindControl(L"text_changepassword_tips"))
            tips->SetFixedHeight(67);
    }
    // On Windows XP the two check boxes get padding at the top only, 14 and 12, which moves their
    // content down.
    if (windowsXp) {
        if (DuiLib::CControlUI* agreement = m_pm.FindControl(L"chk_register_agreement"))
            agreement->SetAttribute(L"padding", L"0,14,0,0");
        if (DuiLib::CControlUI* autoRegister = m_pm.FindControl(L"chk_auto_register"))
            autoRegister->SetAttribute(L"padding", L"0,12,0,0");
    }
    // The language code becomes the query of both links, so "en-US" gives "app/privacy?en-US".
    // This holds for the default text only; a text from the language file brings its own
    // addresses.
    const std::wstring language = AnsiToWide(GetLanguage());
    // In duilib's text markup {f} picks the font, {a} makes a link and {c} sets the colour. "app/"
    // follows the placeholder directly, so the slash between base and path has to come from the
    // base.
    const std::wstring agreementDefault =
        L"{f 2}勾选即代表您同意{a ${AppBaseUrl}app/privacy?" + language +
        L"}{c #0000ff}《Halvo用户隐私条例》{/c}{/a}和{a ${AppBaseUrl}app/terms?" + language +
        L"}{c #0000ff}《Halvo软件许可和服务协议》{/c}{/a}{/f}";
    // The placeholder is replaced after the language lookup, so a translated text and the default
    // are treated alike. The base is read at this moment; a later change of endpoint shows only
    // when this method runs again.
    SetText(m_pm, L"label_register_agreement",
            AgreementText(GetLangString("RegisterAgreementTest", agreementDefault),
                          endpoints_.CurrentAppBaseUrl()));
    // The label and its row grow together: the row's 74 leaves 14 beyond the label's 60, so change
    // both at once.
    if (english) {
        if (DuiLib::CControlUI* agreement = m_pm.FindControl(L"label_register_agreement"))
            agreement->SetFixedHeight(60);
        if (DuiLib::CControlUI* row = m_pm.FindControl(L"layout_register_agreement"))
            row->SetFixedHeight(74);
    }
    if (loadGif)
        loadGif->PlayGif();
    if (english) {
        // The English logo is another picture, and the control's width is set along with it.
        if (DuiLib::CControlUI* logo = m_pm.FindControl(L"logo_control")) {
            logo->SetBkImage(L"file='image\\logo_eu.png'");
            logo->SetFixedWidth(243);
        }
        if (DuiLib::CControlUI* logo = m_pm.FindControl(L"label_wlc_logo"))
            logo->SetBkImage(L"file='image\\wolcome_logo_eu.png'");
    }
    if (lbl_rememberPwd) {
        const std::wstring remember = GetLangString("RemeberAccountPwd", L"记住账号密码");
        // The text has to be set before MeasureText below, which would otherwise measure the old
        // one.
        lbl_rememberPwd->SetAttribute(L"text", remember.c_str());
        lbl_rememberPwd->SetAttribute(L"tooltip", remember.c_str());
        if (!english) {
            // MeasureText answers in screen pixels, while SetFixedWidth is given a width at 96
            // DPI, hence the division. At 120 DPI the scale is 1.25, so a text of 150 pixels gives
            // a width of 120; the cast drops any fraction. English keeps the layout's width.
            const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
            lbl_rememberPwd->SetFixedWidth(static_cast<int>(lbl_rememberPwd->MeasureText().cx / scale));
        }
    }
}
