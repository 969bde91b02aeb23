// SMS verification codes: the four send-code buttons (code login, password reset, sign-up,
// verification) with their signed requests and 59-second countdowns, and the captcha image of
// the password login, fetched with the same signed request.

#include <memory>
#include <string>

#include "core/Crypto.h"
#include "core/InputValidators.h"
#include "core/LangNumber.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginMessages.h"
#include "ui/login/LoginPages.h"
#include "ui/login/LoginReply.h"
#include "win32/Message.h"
#include "win32/Timer.h"

namespace {

// The first number on the button. With one tick a second the button comes back after about 59
// seconds.
constexpr int kCountdownSeconds = 59;
constexpr UINT kCountdownStep = 1000;
// Must stay outside 1 to 4, the ids of the countdown timers, because OnTimer tells the timers
// apart by id alone.
constexpr UINT_PTR kResetReturnTimer = 7103;

// The signed body {"Mobile", "Sign"} of a code request; `requestId` receives the id that the
// signature covers, which the request must carry as its "RID".
Json::Value SignedCodeBody(const std::wstring& mobile, std::wstring& requestId) {
    // Yields the time text and fills in `requestId`, so it has to come before both fields. For
    // mobile M, time T and id R, "Mobile" is the encrypted "M:T" and "Sign" the MD5 of "M:T:R";
    // both must use the same T.
    const std::wstring ms = MakeRequestId(requestId);
    Json::Value body(Json::objectValue);
    body["Mobile"] = RsaEncrypt(WideToAnsi(mobile + L":" + ms));
    body["Sign"] = Md5String(WideToAnsi(mobile + L":" + ms + L":" + requestId));
    return body;
}

HttpRunnable SignedCodeRequest(const std::wstring& baseUrl, const std::wstring& path,
                               const std::wstring& mobile, HttpCallback callback) {
    HttpRunnable request;
    // The id is written straight into the request, so the one sent is the one signed. Building a
    // second body for the same request would overwrite it.
    request.body = SignedCodeBody(mobile, request.requestId);
    request.startTime = NowEpochMs();
    request.baseUrl = baseUrl;
    request.path = path;
    request.isPost = true;
    request.callback = std::move(callback);
    return request;
}

}  // namespace

// Maps an id to what its button needs: the countdown field, the button, the edit with the number
// and the request path. The counter is a pointer to the form's own field, so a change through the
// slot lasts, although the slot itself is built anew on each call.
CLoginForm::SendCodeSlot CLoginForm::Slot(int id) {
    switch (id) {
        case 1:
            return {&login_vcode_countdown, btn_SendLoginVCode, edit_VCodeMobile,
                    L"v22/user/sendLoginVCodeEncode"};
        case 2:
            return {&reset_pwd_vcode_countdown, btn_SendResetPwdVCode, edit_Mobile,
                    L"v22/user/sendRestPwdVCodeEncode"};
        case 3:
            return {&register_vcode_countdown, btn_Send_register_VCode, edit_register_Mobile,
                    L"v22/user/sendRegVCodeEncode"};
        // Takes 4 and also any id outside 1 to 3, so callers with an id from elsewhere check the
        // range first.
        default:
            return {&verify_vcode_countdown, btn_verify_vcode, edit_verify_mobile,
                    L"v22/user/sendDynamicVCodeEncode"};
    }
}

void CLoginForm::SendLoginVCode() {
    SendVCode(1);
}

void CLoginForm::SendResetPwdVCode() {
    SendVCode(2);
}

void CLoginForm::SendRegisterVCode() {
    SendVCode(3);
}

void CLoginForm::SendVerifyVCode() {
    SendVCode(4);
}

void CLoginForm::ShowSlotText(int id, const std::wstring& text) {
    // The password reset page has its own message method; the other three ids share ShowErrorMsg.
    if (id == 2)
        ShowResetPwdErrorMsg(text);
    else
        ShowErrorMsg(text);
}

// Checks the number, blocks the button and posts the signed request; OnVCodeReply continues with
// the answer. A missing edit counts as an empty number. Ids 3 and 4 differ from 1 and 2 only in
// the default wording of the two input errors.
void CLoginForm::SendVCode(int id) {
    SendCodeSlot slot = Slot(id);
    const std::wstring mobile = slot.mobileEdit ? slot.mobileEdit->GetText() : L"";
    const bool signUpOrVerify = id >= 3;
    if (mobile.empty()) {
        if (slot.mobileEdit)
            slot.mobileEdit->SetFocus();
        ShowSlotText(id,
                     GetLangString("InputMobile", signUpOrVerify ? L"手机号不能为空" : L"请输入手机号码"));
        return;
    }
    if (!IsMobileNumber(mobile)) {
        if (slot.mobileEdit)
            slot.mobileEdit->SetFocus();
        ShowSlotText(id, GetLangString("MobileFormatError",
                                       signUpOrVerify ? L"账号格式不正确" : L"手机号码格式不正确"));
        return;
    }
    // A countdown standing at 59 down to 2 means a code went out lately, so nothing is sent.
    if (*slot.counter >= 2)
        return;
    if (slot.button) {
        // The counter starts only with a good reply, so until then the disabled button is what
        // holds off a second click.
        slot.button->SetEnabled(false);
        slot.button->SetText(GetLangString("Sending", L"发送中").c_str());
    }
    if (id != 1)
        ShowSlotText(id, L"");

    // The callback holds the token and not the form, so a reply that comes after the window has
    // closed has no dangling pointer to use.
    std::shared_ptr<ReplyTarget> token = token_;
    PostAsyn(SignedCodeRequest(
        endpoints_.CurrentCapiBaseUrl(), slot.path, mobile,
        [token, id, mobile](int status, const Json::Value& reply, const std::wstring& message) {
            RunOnLoginWindow(*token, "code reply", [id, status, reply, message, mobile](CLoginForm& form) {
                form.OnVCodeReply(id, status, reply, message, mobile);
            });
        }));
}

void CLoginForm::OnVCodeReply(int id, int status, const Json::Value& reply, const std::wstring& message,
                              const std::wstring& mobile) {
    SendCodeSlot slot = Slot(id);
    int code = 0;
    if (ReadReplyCode(status, reply, "send code", code) && code == 0) {
        *slot.counter = kCountdownSeconds;
        // The full count is shown at once, since the first tick comes a second later. The slot id
        // doubles as the timer id, which lets OnTimer find the slot again.
        if (slot.button)
            slot.button->SetText(
                ReplaceFirstNumber(GetLangString("ReSend", L"重新发送(%d)"), kCountdownSeconds).c_str());
        ::SetTimer(m_hWnd, static_cast<UINT_PTR>(id), kCountdownStep, nullptr);
        ShowSlotText(id, GetLangString("VCodeSendSuccess", L"验证码发送成功"));
        if (id == 4) {
            // Keeps the number the code was requested for, which may no longer be the one in the
            // edit. "Data" then picks the login mode, 1 or 2; any other value leaves the mode as
            // it was.
            verify_code_mobile = mobile;
            const Json::Value& registered = reply["Data"];
            if (registered.isInt() && registered.asInt() == 1)
                login_mode = LOGIN_MODE_VERIFY_NEW;
            else if (registered.isInt() && registered.asInt() == 2)
                login_mode = LOGIN_MODE_VERIFY_REGISTERED;
        }
        return;
    }
    // Tells a readable reply with an error code, which has its own text, from one that couldn't be
    // read and gets a general message.
    if (ReadReplyCode(status, reply, "send code", code)) {
        ShowSlotText(id, ErrorCodeText(code, ReplyMessage(reply)));
    } else {
        ShowSlotText(id, id == 1 ? GetLangString("VCodeSendFailed", L"发送验证码失败")
                                 : GetLangString("VCodeSendException", L"发送验证码异常"));
        // The label shows the general text, and the tooltip carries the request's own message.
        if (id == 2 && label_ChangePassword_ErrorMsg)
            label_ChangePassword_ErrorMsg->SetToolTip(message.c_str());
    }
    if (slot.button) {
        slot.button->SetEnabled(true);
        slot.button->SetText(GetLangString("ReSendStr", L"重新发送").c_str());
    }
}

LRESULT CLoginForm::OnTimer(UINT_PTR timerId) {
    if (timerId >= 1 && timerId <= 4) {
        // The counter goes on by reference, so the tick below counts down the form's field itself.
        SendCodeSlot slot = Slot(static_cast<int>(timerId));
        OnSendVCodeTick(timerId, *slot.counter, slot.button);
    } else if (timerId == kResetReturnTimer) {
        // Ends a password reset: back to the former page, with the new password and code emptied
        // so they aren't there when the page is next shown.
        SwitchPage(prev_page, true);
        SetEditText(edit_NewPassword, L"");
        SetEditText(edit_ResetPwdVCode, L"");
        ::KillTimer(m_hWnd, kResetReturnTimer);
    }
    return 0;
}

void CLoginForm::OnSendVCodeTick(UINT_PTR timerId, int& counter, DuiLib::CButtonUI* button) {
    // The first tick turns 59 into 58. The one that reaches 0 resets the button instead of showing
    // a zero.
    --counter;
    if (counter <= 0) {
        ResetSendVCodeButton(timerId, true);
        return;
    }
    if (button)
        button->SetText(ReplaceFirstNumber(GetLangString("ReSend", L"重新发送(%d)"), counter).c_str());
}

void CLoginForm::ResetSendVCodeButton(UINT_PTR timerId, bool resend) {
    ::KillTimer(m_hWnd, timerId);
    // Without this check another timer's id would fall into Slot's default case and reset the
    // verification page's button.
    if (timerId < 1 || timerId > 4)
        return;
    SendCodeSlot slot = Slot(static_cast<int>(timerId));
    if (slot.button) {
        // `resend` picks the wording: "send again" after a finished countdown, the first wording
        // otherwise. The counter is set to 0 as well, so SendVCode accepts the next click.
        slot.button->SetText(resend ? GetLangString("ReSendStr", L"重新发送").c_str()
                                    : GetLangString("SendVCode", L"发送验证码").c_str());
        slot.button->SetEnabled(true);
    }
    *slot.counter = 0;
}

void CLoginForm::RefreshCaptcha(DuiLib::CControlUI* refresh) {
    if (refresh)
        refresh->SetEnabled(false);
    std::shared_ptr<ReplyTarget> token = token_;
    // The user name goes out in the body's "Mobile" field, signed like a phone number. An
    // unreadable reply shows no message here, while an error code does.
    PostAsyn(SignedCodeRequest(
        endpoints_.CurrentCapiBaseUrl(), L"v22/auth/getLoginVCodeEncode", EditText(L"edit_UserName"),
        [token](int status, const Json::Value& reply, const std::wstring&) {
            RunOnLoginWindow(*token, "captcha reply", [status, reply](CLoginForm& form) {
                int code = 0;
                if (ReadReplyCode(status, reply, "captcha", code)) {
                    if (code != 0) {
                        form.ShowErrorMsg(ErrorCodeText(code, ReplyMessage(reply)));
                    } else {
                        // The new image is stored before the message is posted, so the handler
                        // finds it in place.
                        form.ReplaceCaptchaImage(ReplyDataText(reply, "Data"));
                        PostMessageW(form.GetHWND(), WM_LOGIN_CAPTCHA_IMAGE, 0, 0);
                    }
                }
                // The image on show stays when the request failed; the button works again.
                if (DuiLib::CControlUI* button = form.GetPaintManager().FindControl(L"refresh_btn"))
                    button->SetEnabled(true);
            });
        }));
}
