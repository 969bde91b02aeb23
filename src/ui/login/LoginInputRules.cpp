/*
 * Keeps the text of the login window's edits within per-edit rules and decides when each form's
 * submit button may be pressed. Everything is keyed by the edit's control name: FilterEditInput
 * looks the rule up in a table, applies it and writes the result back, while UpdateSubmitButtons
 * picks the form the name belongs to and reads its controls afresh. The form checks hold no state
 * of their own; the password form also depends on the window's captcha_path, which says whether a
 * captcha has to be filled in.
 */
#include "ui/login/LoginInputRules.h"

#include <cwchar>

#include "core/InputValidators.h"
#include "core/Text.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "duilib/Option.h"
#include "duilib/PaintManager.h"
#include "ui/login/LoginForm.h"

namespace {

struct NamedRule {
    const wchar_t* name;
    EditRule rule;
};

constexpr const wchar_t* kDigits = L"[0-9]+";
constexpr const wchar_t* kLettersAndDigits = L"[A-Za-z0-9]+";

// The three rows with false are needed although they filter nothing: a name absent from the table
// gets the default EditRule, which does filter, so a host such as a.b would lose its dot.
const NamedRule kRules[] = {
    {L"edit_UserName", {true, kDigits, 20}},
    {L"edit_VCodeMobile", {true, kDigits, 20}},
    {L"edit_Mobile", {true, kDigits, 11}},
    {L"edit_register_Mobile", {true, kDigits, 11}},
    {L"edit_verify_mobile", {true, kDigits, 11}},
    {L"edit_Password", {true, kLettersAndDigits, 16}},
    {L"edit_NewPassword", {true, kLettersAndDigits, 16}},
    {L"edit_LoginVCode", {true, kLettersAndDigits, 6}},
    {L"edit_ResetPwdVCode", {true, kLettersAndDigits, 6}},
    {L"edit_register_VCode", {true, kLettersAndDigits, 6}},
    {L"edit_verify_vcode", {true, kLettersAndDigits, 6}},
    {L"edit_vcode", {true, kLettersAndDigits, 4}},
    {L"edit_proxy_port", {true, kDigits, 5}},
    {L"edit_proxy_server_name", {false, kLettersAndDigits, 0}},
    {L"edit_proxy_username", {false, kLettersAndDigits, 0}},
    {L"edit_proxy_password", {false, kLettersAndDigits, 0}},
};

// A control missing from the skin reads as empty text, so the form checks treat it as not filled
// in.
std::wstring Text(const DuiLib::CPaintManagerUI& manager, const wchar_t* name) {
    DuiLib::CControlUI* control = manager.FindControl(name);
    return control ? control->GetText() : L"";
}

std::wstring Trimmed(const DuiLib::CPaintManagerUI& manager, const wchar_t* name) {
    std::wstring text = Text(manager, name);
    return Trim(text);
}

bool Is(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

void Enable(DuiLib::CPaintManagerUI& manager, const wchar_t* name, bool enabled) {
    if (DuiLib::CControlUI* control = manager.FindControl(name))
        control->SetEnabled(enabled);
}

}  // namespace

EditRule RuleForEdit(const std::wstring& name) {
    for (const NamedRule& named : kRules)
        if (name == named.name)
            return named.rule;
    return EditRule{};
}

// With the port rule (digits, 5), "80-80801" is filtered to "8080801" and then cut to "80808".
// Filtering comes first, so rejected characters do not use up the limit. A rule with filtered
// false returns at once, and its maxLength is not applied either.
std::wstring ApplyEditRule(const EditRule& rule, const std::wstring& text) {
    if (!rule.filtered)
        return text;
    std::wstring kept = FilterByRegex(text, rule.pattern);
    if (rule.maxLength == 0)
        return kept;
    // Cut where the UTF-16 length would pass the limit.
    size_t units = 0;
    size_t end = 0;
    for (; end < kept.size(); ++end) {
        // A character above 0xFFFF takes two UTF-16 units and is kept or dropped whole. On leaving
        // the loop, end is the index of the first character that does not fit, or the full size,
        // in which case the resize changes nothing.
        units += kept[end] > 0xFFFF ? 2 : 1;
        if (units > rule.maxLength)
            break;
    }
    kept.resize(end);
    return kept;
}

bool IsAcceptablePassword(const std::wstring& password) {
    // The upper bound equals the 16 that kRules allows edit_NewPassword, so text that went through
    // the filter cannot fail here for being too long.
    const size_t length = WideToUtf16(password).size();
    return length >= 8 && length <= 16 && PasswordStrength(password) == 3;
}

// UpdateSubmitButtons and SwitchPage both pass whether captcha_path is non-empty; the two must
// agree, or the button would change state on a page switch alone. The password is tested
// untrimmed.
bool PasswordFormComplete(const DuiLib::CPaintManagerUI& manager, bool captchaShown) {
    return !Trimmed(manager, L"edit_UserName").empty() && !Text(manager, L"edit_Password").empty() &&
           (!captchaShown || !Text(manager, L"edit_vcode").empty());
}

bool CodeLoginFormComplete(const DuiLib::CPaintManagerUI& manager) {
    return !Trimmed(manager, L"edit_VCodeMobile").empty() && !Trimmed(manager, L"edit_LoginVCode").empty();
}

void CLoginForm::FilterEditInput(DuiLib::CEditUI* edit, const std::wstring& name) {
    const EditRule rule = RuleForEdit(name);
    if (!edit || !rule.filtered)
        return;
    const std::wstring text = edit->GetText();
    const std::wstring kept = ApplyEditRule(rule, text);
    // Writing back only on a difference leaves the caret alone while the input is acceptable, for
    // instance when typing in the middle. After a correction the caret goes to the end: "80a"
    // becomes "80" with the selection at 2, 2.
    if (kept != text) {
        edit->SetText(kept.c_str());
        const long end = static_cast<long>(kept.size());
        edit->SetSel(end, end);
    }
}

void CLoginForm::UpdateSubmitButtons(const std::wstring& name) {
    // Runs for any name, even one that no branch below handles; the label it clears depends on
    // login_mode, not on the name.
    ShowErrorMsg(L"");
    if (Is(name, {L"edit_UserName", L"edit_Password", L"edit_vcode"})) {
        Enable(m_pm, L"btn_Login", PasswordFormComplete(m_pm, !captcha_path.empty()));
    } else if (Is(name, {L"edit_VCodeMobile", L"edit_LoginVCode"})) {
        Enable(m_pm, L"btn_Login", CodeLoginFormComplete(m_pm));
    } else if (Is(name, {L"edit_Mobile", L"edit_ResetPwdVCode", L"edit_NewPassword"})) {
        // Stricter than the login forms: all three fields must be well formed, not just filled in,
        // before the button is enabled.
        Enable(m_pm, L"btn_RestPwd",
               IsMobileNumber(EditText(L"edit_Mobile")) && IsSixAlnumCode(EditText(L"edit_ResetPwdVCode")) &&
                   IsAcceptablePassword(EditText(L"edit_NewPassword")));
        // Needed besides the call at the top, because ShowErrorMsg chooses among the login,
        // sign-up and verification labels and does not reach this one.
        ShowResetPwdErrorMsg(L"");
    } else if (Is(name, {L"edit_register_Mobile", L"edit_register_VCode"})) {
        Enable(m_pm, L"btn_register_verify",
               IsMobileNumber(EditText(L"edit_register_Mobile")) &&
                   !Trimmed(m_pm, L"edit_register_VCode").empty());
    } else if (Is(name, {L"edit_verify_mobile", L"edit_verify_vcode"})) {
        // Two filled fields are not enough: the button stays disabled while chk_auto_register is
        // unticked.
        Enable(m_pm, L"btn_verify_next",
               !Trimmed(m_pm, L"edit_verify_mobile").empty() &&
                   !Trimmed(m_pm, L"edit_verify_vcode").empty() && IsChecked(L"chk_auto_register", true));
    }
}

// Goes by the edit's name, where ShowErrorMsg goes by the login mode. A name outside the three
// groups leaves label null, which skips the lookup and changes nothing.
void CLoginForm::ClearErrorLabelFor(const std::wstring& name) {
    const wchar_t* label = nullptr;
    if (Is(name, {L"edit_UserName", L"edit_Password", L"edit_VCodeMobile", L"edit_LoginVCode"}))
        label = L"label_ErrorMsg";
    else if (Is(name, {L"edit_Mobile", L"edit_ResetPwdVCode", L"edit_NewPassword"}))
        label = L"label_ChangePassword_ErrorMsg";
    else if (Is(name, {L"edit_proxy_server_name", L"edit_proxy_port", L"edit_proxy_username",
                       L"edit_proxy_password"}))
        label = L"label_proxy_ErrorMsg";
    if (DuiLib::CControlUI* control = label ? m_pm.FindControl(label) : nullptr)
        control->SetText(L"");
}
