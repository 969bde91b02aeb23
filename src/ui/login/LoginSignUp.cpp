// Sign-up, verification and password reset: the pages that send a user's SMS code back to the
// backend. A registration signs the new number in on the common sign-in path; a reset sets a
// new password and returns to the page before after three seconds.

#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "core/Crypto.h"
#include "core/InputValidators.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/Version.h"
#include "db/dbhelper.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginInputRules.h"
#include "ui/login/LoginMessages.h"
#include "ui/login/LoginPages.h"
#include "win32/Message.h"
#include "win32/Timer.h"

namespace {

constexpr UINT_PTR kResetReturnTimer = 7103;
constexpr UINT kResetReturnDelay = 3000;
constexpr int kFailureRequest = 500;

}  // namespace

// Checks number and password in turn; the first that fails gets the focus and nothing is sent. The
// request's reply comes back to the window's thread in OnResetReply.
void CLoginForm::ResetPwd() {
    dbhelper::GetInstance().updateDataPoint("LoginForm", "Login", "ResetPwd",
                                            static_cast<int64_t>(std::time(nullptr)), "", 0);
    const std::wstring mobile = EditText(L"edit_Mobile");
    const std::wstring password = EditText(L"edit_NewPassword");
    const std::wstring code = EditText(L"edit_ResetPwdVCode");
    // Ten characters or fewer only move the focus, with no message; from eleven on, IsMobileNumber
    // decides and a wrong number gets a text.
    if (WideToUtf16(mobile).size() <= 10) {
        if (edit_Mobile)
            edit_Mobile->SetFocus();
        return;
    }
    if (!IsMobileNumber(mobile)) {
        if (edit_Mobile)
            edit_Mobile->SetFocus();
        ShowResetPwdErrorMsg(GetLangString("MobileFormatError", L"手机号码格式不正确"));
        return;
    }
    // Tested before the password rule, so an empty box asks for a password and does not recite the
    // rule.
    if (password.empty()) {
        if (edit_NewPassword)
            edit_NewPassword->SetFocus();
        ShowResetPwdErrorMsg(GetLangString("InputNewPwd", L"请输入新密码"));
        return;
    }
    if (!IsAcceptablePassword(password)) {
        if (edit_NewPassword)
            edit_NewPassword->SetFocus();
        ShowResetPwdErrorMsg(
            GetLangString("PwdRole", L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊字符"));
        return;
    }
    // The code is checked by the submit rule: six letters or digits.
    ShowResetPwdErrorMsg(L"");
    // Stays off until OnResetReply, which keeps a second click from sending another reset while
    // this one is under way.
    if (btn_RestPwd)
        btn_RestPwd->SetEnabled(false);

    Json::Value body(Json::objectValue);
    body["Mobile"] = WideToUtf8(mobile);
    // Converted and encrypted just as doLogin does with the password; changing only one of the two
    // could make the backend compare different bytes.
    body["NewPassword"] = RsaEncrypt(WideToAnsi(password));
    body["VCode"] = WideToUtf8(code);
    body["PwdLevel"] = 1;
    // The callback holds the reply target, not the form, since the window may be gone when the
    // reply comes.
    std::shared_ptr<ReplyTarget> token = token_;
    PostAsynJson(
        endpoints_.CurrentCapiBaseUrl(), L"v22/user/restPassword", L"", body,
        [token](int status, const Json::Value& reply, const std::wstring& message) {
            RunOnLoginWindow(*token, "reset reply", [status, reply, message](CLoginForm& form) {
                form.OnResetReply(status, reply, message);
            });
        },
        NowEpochMs());
}

// Switches the button on again before anything else, so every outcome allows another try.
void CLoginForm::OnResetReply(int status, const Json::Value& reply, const std::wstring& message) {
    if (btn_RestPwd)
        btn_RestPwd->SetEnabled(true);
    int code = 0;
    if (ReadReplyCode(status, reply, "restPassword", code)) {
        LOGI << "restPassword ret code : " << code;
        if (code != 0) {
            LOGI << "error msg : " << ReplyMessage(reply);
        }
        if (code == 0) {
            // The timer set next has no callback, so it arrives at the window as WM_TIMER. Setting
            // the same id again restarts the delay and does not add a second timer.
            ShowResetPwdErrorMsg(GetLangString("PwdResetSuccess", L"密码重置成功,请登录"));
            ::SetTimer(m_hWnd, kResetReturnTimer, kResetReturnDelay, nullptr);
        } else if (code == 7001) {
            // For this request 7001 means a wrong or expired SMS code, whereas the sign-in and
            // registration replies use the same number for a contact service error.
            ShowResetPwdErrorMsg(GetLangString("InvalidCodeOrExpired", L"验证码错误或已过期"));
        } else {
            ShowResetPwdErrorMsg(ErrorCodeText(code, ReplyMessage(reply)));
        }
        return;
    }
    // No code could be read, so the page shows a general text and the label's tooltip takes the
    // message that came with the reply.
    ShowResetPwdErrorMsg(GetLangString("ResetPwdException", L"重置密码异常"));
    if (label_ChangePassword_ErrorMsg)
        label_ChangePassword_ErrorMsg->SetToolTip(message.c_str());
}

// Serves two pages: the verification page in LOGIN_MODE_VERIFY_NEW and the sign-up page otherwise,
// each with its own agreement box, number and code. Both send the same request, and the reply goes
// to OnRegisterReply.
void CLoginForm::VerifyRegister() {
    if (btn_cancle_login) {
        btn_cancle_login->SetVisible(true);
        btn_cancle_login->SetEnabled(true);
    }
    const bool verifying = login_mode == LOGIN_MODE_VERIFY_NEW;
    if (!IsChecked(verifying ? L"chk_auto_register" : L"chk_register_agreement", true)) {
        ShowErrorMsg(GetLangString("NotSelectAgreement", L"未勾选隐私条例和服务协议"));
        return;
    }
    std::wstring mobile;
    std::wstring code;
    if (verifying) {
        mobile = EditText(L"edit_verify_mobile");
        // A number that differs from verify_code_mobile is turned down here with the text for a
        // wrong code, and no request is sent. Only the verification page has this check.
        if (mobile != verify_code_mobile) {
            ShowErrorMsg(GetLangString("ErrorCode10504", L"10504:验证码错误"));
            return;
        }
        code = EditText(L"edit_verify_vcode");
    } else {
        mobile = EditText(L"edit_register_Mobile");
        code = EditText(L"edit_register_VCode");
    }
    if (!IsMobileNumber(mobile)) {
        ShowErrorMsg(GetLangString("MobileFormatError", L"账号格式不正确"));
        return;
    }
    // An exception while the request is built or posted becomes a failed attempt, so the user is
    // not left on the logging-in page.
    try {
        Json::Value body(Json::objectValue);
        body["Mobile"] = WideToUtf8(mobile);
        body["VCode"] = WideToUtf8(code);
        body["Device"] = "Windows";
        body["OS"] = WideToUtf8(GetOsName());
        body["Version"] = kAppVersion;
        body["Lang"] = GetLanguage();
        SwitchPage(PAGE_LOGGING_IN, true);
        ShowErrorMsg(L"");  // as a sign-in does: the last attempt's text goes
        LOGI << "LoginForm begin register mobile : " << mobile;
        // The number is captured along with the reply target because OnRegisterReply adds it to
        // the login data, where it is later checked.
        std::shared_ptr<ReplyTarget> token = token_;
        PostAsynJson(
            endpoints_.CurrentCapiBaseUrl(), L"v22/auth/regAutoLogin", L"", body,
            [token, mobile](int status, const Json::Value& reply, const std::wstring&) {
                RunOnLoginWindow(*token, "registration reply", [status, reply, mobile](CLoginForm& form) {
                    form.OnRegisterReply(status, reply, mobile);
                });
            },
            NowEpochMs());
    } catch (const std::exception& error) {
        LOGE << "reg user request error : " << error.what();
        PostLoginFailed(kFailureRequest);
    }
}

// Logs the code, then settles a cancellation before looking at success or failure. Only a reply
// that was not cancelled may post a failure or start the sign-in.
void CLoginForm::OnRegisterReply(int status, const Json::Value& reply, const std::wstring& mobile) {
    int code = 0;
    const bool answered = ReadReplyCode(status, reply, "LoginForm Register", code);
    if (answered) {
        LOGI << "LoginForm Register Response Code " << code;
        if (code != 0) {
            LOGI << "error msg : " << ReplyMessage(reply);
        }
    }
    // A cancelled registration ends here whatever came back: its result must not be taken
    // for the next attempt's.
    if (cancel_login_count >= 1) {
        LOGI << "cancle verify login count : " << cancel_login_count;
        --cancel_login_count;
        // Returns to the verification page without posting WM_LOGIN_FAILED, since the user ended
        // this attempt.
        SwitchPage(PAGE_VERIFY, false);
        return;
    }
    if (!answered) {
        if (status == 407)
            ShowErrorMsg(GetLangString("ProxyAuthFailed", L"网络代理认证失败"));
        else if (status != 200)
            ShowErrorMsg(GetLangString("LoginException", L"登录异常"));
        PostLoginFailed(kFailureRequest);
        return;
    }
    // A registration also signs the user in: its data takes the same message as a password login,
    // with 1 in lParam where OnLoginReply passes 0.
    if (code == 0) {
        const Json::Value& data = reply["Data"];
        // Data that is no object is replaced by an empty one, so mobile_ can be set whatever the
        // backend sent.
        auto loginData =
            std::make_unique<Json::Value>(data.isObject() ? data : Json::Value(Json::objectValue));
        (*loginData)["mobile_"] = WideToAnsi(mobile);
        // Once posted, the object belongs to OnKickingConfirm; if the window has gone, the
        // unique_ptr frees it here.
        if (token_->Post(WM_KICKING_CONFIRM, reinterpret_cast<WPARAM>(loginData.get()), 1))
            loginData.release();
    } else if (code == 7001) {
        ShowErrorMsg(GetLangString("ContactServiceError", L"通讯录服务错误"));
        PostLoginFailed(7001);
    } else if (code == 10004) {
        // The code the sign-in treats as a wrong password. There only the box is emptied; here the
        // stored login user is deleted as well, before the box is cleared.
        dbhelper::GetInstance().DeleteLoginUser(false);
        SetEditText(edit_Password, L"");
        PostLoginFailed(10004);
    } else {
        ShowErrorMsg(ErrorCodeText(code, ReplyMessage(reply)));
        PostLoginFailed(code);
    }
}
