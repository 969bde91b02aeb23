// The sign-in: the engine's authentication, the backend login (password, SMS code, login key),
// its reply and failure texts, the captcha the backend may demand, the confirmation when the
// account is signed in elsewhere, the login data, the remembered account, the password-change
// prompt, the meeting account's login and the rule that drops results of cancelled attempts.

#include <memory>
#include <string>

#include "core/Crypto.h"
#include "core/GlobalData.h"
#include "core/LangNumber.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/QueltSDKHelper.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/VcodeImage.h"
#include "core/Version.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Edit.h"
#include "duilib/Option.h"
#include "meeting/AuthServiceMgr.h"
#include "net/BusinessLogic.h"
#include "net/HttpHelper.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginMessages.h"
#include "ui/login/LoginPages.h"
#include "ui/login/LoginReply.h"
#include "win32/Message.h"
#include "win32/Window.h"

namespace {

// The first two codes are set on this side and travel through PostLoginFailed like a backend code;
// the last three are compared with the code of a login reply.
constexpr int kFailureEngineAuth = 5;
constexpr int kFailureRequest = 500;
constexpr int kCodeCaptchaRequired = 4010;
constexpr int kCodeContactService = 7001;
constexpr int kCodeWrongPassword = 10004;

// Used for mobile numbers and SMS codes, which go through UTF-8. The password in doLogin is
// converted with WideToAnsi instead and does not come through here.
std::string Encrypt(const std::wstring& text) {
    return RsaEncrypt(WideToUtf8(text));
}

// The part of a "prefix,Base64" text after its first comma; the whole text without one.
std::wstring Base64Part(const std::wstring& text) {
    // The Base64 alphabet has no comma, so the first one can only end a prefix, and a bare Base64
    // text is never cut.
    const size_t comma = text.find(L',');
    return comma == std::wstring::npos ? text : text.substr(comma + 1);
}

}  // namespace

// Starts an attempt in one of two ways. With the engine already authenticated, the backend login
// begins at once; otherwise the engine is authenticated first and onAuthenticationReturn posts the
// message that carries the sign-in on. Without a manager, or when SDKAuth refuses, the attempt
// ends as failed.
void CLoginForm::login() {
    QueltSDKHelper::GetInstance().Init(WideToAnsi(EditText(L"edit_UserName")));
    QueltSDKHelper::GetInstance().QueltBegin(QueltSDKHelper::kFirstTimedProcess);
    SwitchPage(PAGE_LOGGING_IN, true);
    ShowErrorMsg(L"");
    if (auth_mgr && auth_mgr->IsSDKAuthSuccess()) {
        if (btn_cancle_login) {
            btn_cancle_login->SetVisible(true);
            btn_cancle_login->SetEnabled(true);
        }
        doLogin();
        return;
    }
    if (auth_mgr) {
        if (!auth_mgr->IsInitialized()) {
            LOGI << "SDK re init";
            auth_mgr->Init();
        }
        LOGI << "SDK re auth";
        // Must be cleared before SDKAuth: onAuthenticationReturn stays silent about a failure
        // while it is set, and outside the link modes does not continue the sign-in either.
        startup_auth = false;
        if (auth_mgr->SDKAuth())
            return;  // the sign-in goes on when the authentication returns
    }
    ShowErrorMsg(GetLangString("SDKAuthFailed", L"认证失败, 请重试"));
    PostLoginFailed(kFailureEngineAuth);
}

// Builds one request from fields common to all modes plus the endpoint and credential of the
// current mode. The reply goes to the window's thread and ends in OnLoginReply, together with the
// mobile number used here.
void CLoginForm::doLogin() {
    Json::Value body(Json::objectValue);
    body["Device"] = 0;
    body["OS"] = WideToUtf8(GetOsName());
    body["Version"] = kAppVersion;
    body["Lang"] = GetLanguage();
    body["DeviceUUID"] = GetMachineGuid();

    std::wstring path;
    std::wstring mobile;
    // The key alone identifies the account, so mobile stays empty. CheckAndWriteLocalUserData
    // therefore compares the login data with the key instead of a number.
    if (login_mode == LOGIN_MODE_LOGIN_KEY) {
        path = L"v22/auth/loginByVak";
        body["VAK"] = gdata::GlobalData::getInstance().getAutoJoinParam().Vak;
    } else if (IsVerifyMode(login_mode)) {
        path = L"v22/auth/loginByVCode";
        mobile = EditText(L"edit_verify_mobile");
        body["VCode"] = Encrypt(EditText(L"edit_verify_vcode"));
    } else if (IsPasswordMode(login_mode)) {
        path = L"v22/auth/loginByPwd";
        mobile = EditText(L"edit_UserName");
        // A non-empty captcha_path means a captcha image is on show, and only then is its text
        // sent. In this mode VCode carries the captcha; in the two SMS branches the same member
        // carries the encrypted SMS code.
        if (!captcha_path.empty())
            body["VCode"] = WideToAnsi(EditText(L"edit_vcode"));
        body["PwdLevel"] = 1;
        body["Password"] = RsaEncrypt(WideToAnsi(EditText(L"edit_Password")));
    } else {
        // Takes whatever mode the tests above left over, with the number and code from the SMS
        // boxes.
        path = L"v22/auth/loginByVCode";
        mobile = EditText(L"edit_VCodeMobile");
        body["VCode"] = Encrypt(EditText(L"edit_LoginVCode"));
    }
    // An empty number is sent as an empty string, not as the encryption of one.
    body["Mobile"] = mobile.empty() ? std::string() : Encrypt(mobile);

    LOGI << "LoginForm Begin Login " << mobile;
    // The reply may come after the window has closed, so the callback keeps the reply target alive
    // and reaches the form only through RunOnLoginWindow.
    std::shared_ptr<ReplyTarget> token = token_;
    PostAsynJson(
        endpoints_.CurrentCapiBaseUrl(), path, L"", body,
        [token, mobile](int status, const Json::Value& reply, const std::wstring&) {
            RunOnLoginWindow(*token, "login reply", [status, reply, mobile](CLoginForm& form) {
                form.OnLoginReply(status, reply, mobile);
            });
        },
        NowEpochMs());
}

// Ends a backend login in one of three ways: no readable reply, code 0, or an error code. Success
// goes on through WM_KICKING_CONFIRM; the other two post WM_LOGIN_FAILED and settle a pending
// cancellation.
void CLoginForm::OnLoginReply(int status, const Json::Value& reply, const std::wstring& mobile) {
    int code = 0;
    if (!ReadReplyCode(status, reply, "LoginForm Login", code)) {
        LOGI << "LoginForm Login Response status " << status;
        // 407 is the proxy asking for credentials, not the backend, so it gets a text of its own.
        if (status == 407)
            ShowErrorMsg(GetLangString("ProxyAuthFailed", L"网络代理认证失败"));
        else
            ShowErrorMsg(GetLangString("NetworkExceptionPleaseCheck", L"网络异常,请检查网络"));
        PostLoginFailed(kFailureRequest);
        // A cancelled attempt is over whichever way it ended: left counted, its count would
        // drop the next attempt's result.
        ConsumeCancelledReply(status);
        return;
    }
    // Of the reply only its code and message are logged, never its data.
    LOGI << "LoginForm Login Response Code " << code << " Message " << ReplyMessage(reply);
    const Json::Value& data = reply["Data"];
    if (code == 0) {
        // Data that is missing or no object becomes an empty object, so that the number can be
        // added under mobile_ for the later check.
        auto loginData =
            std::make_unique<Json::Value>(data.isObject() ? data : Json::Value(Json::objectValue));
        (*loginData)["mobile_"] = WideToAnsi(mobile);
        // A posted message owns the object, and OnKickingConfirm frees it. If the post fails, the
        // unique_ptr keeps it and frees it here. A cancellation is not counted off on this path,
        // because OnKickingConfirm does that.
        if (token_->Post(WM_KICKING_CONFIRM, reinterpret_cast<WPARAM>(loginData.get()), 0))
            loginData.release();
        return;
    }
    // A demanded captcha only replaces the image, and a wrong password only empties its box. The
    // remaining codes show a text, and the last branch also takes a new captcha image if the reply
    // brings one.
    if (code == kCodeCaptchaRequired) {
        ReplaceCaptchaImage(ReplyDataText(data, "VCodeImg"));
    } else if (code == kCodeContactService) {
        ShowErrorMsg(GetLangString("ContactServiceError", L"通讯录服务错误"));
    } else if (code == kCodeWrongPassword) {
        SetEditText(edit_Password, L"");
    } else {
        if (data.isObject() && data.isMember("VCodeImg"))
            ReplaceCaptchaImage(ReplyDataText(data, "VCodeImg"));
        // Leaves the key mode after a refusal, so that a further doLogin builds a password request
        // and does not send the same key again.
        if (login_mode == LOGIN_MODE_LOGIN_KEY)
            login_mode = LOGIN_MODE_PASSWORD;
        ShowErrorMsg(ErrorCodeText(code, ReplyMessage(reply)));
    }
    PostLoginFailed(code);
    ConsumeCancelledReply(code);
}

// cancel_login_count holds the cancelled attempts whose results are still due, and each result
// takes one off. The test keeps the count from falling below zero when nothing was cancelled.
void CLoginForm::ConsumeCancelledReply(int code) {
    if (cancel_login_count > 0) {
        LOGI << "cancle login count code : " << code << " : " << cancel_login_count;
        --cancel_login_count;
    }
}

// Saves the new image before deleting the old one, so a reply that does not decode leaves
// captcha_path valid. The DPI is kept beside the path because both are needed to delete the image,
// and the monitor's DPI may have changed by then.
void CLoginForm::ReplaceCaptchaImage(const std::wstring& dataText) {
    const int dpi = DuiLib::CDPI::GetMainMonitorDPI();
    const std::wstring path = SaveVcodeImage(dpi, Base64Part(dataText));
    if (path.empty()) {
        // The image on show, if any, stays.
        LOGE << "the captcha image of the reply does not decode";
        return;
    }
    DeleteVcodeImage(captcha_dpi_, captcha_path);
    captcha_dpi_ = dpi;
    captcha_path = path;
}

// Posted, not called, so the failure is handled after the current function has returned. The code
// travels in lParam.
void CLoginForm::PostLoginFailed(int code) {
    PostMessageW(m_hWnd, WM_LOGIN_FAILED, 0, static_cast<LPARAM>(code));
}

// Takes ownership of the object in wParam first, so every return below frees it. lParam tells the
// source: 0 from OnLoginReply, 1 from OnRegisterReply.
void CLoginForm::OnKickingConfirm(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<Json::Value> data(reinterpret_cast<Json::Value*>(wParam));
    if (!data) {
        LOGI << "data is null.";
        return;
    }
    // The backend has accepted the login, but the user cancelled it meanwhile. Stopping here keeps
    // its data from being written and the meeting engine's login from starting.
    if (cancel_login_count > 0) {
        LOGI << "check cancel_login_count is " << cancel_login_count
             << ".we will reduce one count and end login.";
        --cancel_login_count;
        SwitchPage(PAGE_LOGIN, false);
        return;
    }
    ShowKickingConfirmWnd(*data, static_cast<int>(lParam));
}

// Asks only when the reply has the flag and it reads as true; a missing or false flag goes
// straight on to the login data.
void CLoginForm::ShowKickingConfirmWnd(const Json::Value& data, int source) {
    if (data.isMember("KickingConfirm")) {
        const bool kicking = ReadReplyFlag(data["KickingConfirm"]);
        LOGI << "KickingConfirm = " << kicking;
        if (kicking) {
            const std::string content = WideToAnsi(
                GetLangString("KickingConfirmContent",
                              L"您的账号已在其它设备登录，继续登录将强制退出其他设备登录状态，是否继续？"));
            const UINT answer = AskToSignOtherDeviceOut(content);
            if (!::IsWindow(m_hWnd))
                return;  // closed while the question was open
            // Only an explicit cancel stops the sign-in; any other answer falls through and
            // continues it.
            if (answer == CLOSE_CODE_CANCEL) {
                PostMessageW(m_hWnd, WM_KICKED_LOGOUT, 0, 0);
                --cancel_login_count;  // the cancel just posted counts this attempt; the two balance
                return;
            }
        }
    }
    CheckAndWriteLocalUserData(data, source);
}

// Checks the login data against the number or key this attempt used, then starts the steps after
// the backend login. ApplyLoginData gets login_json, which onLoginRet stores once the engine has
// signed in too. The source number is not used.
void CLoginForm::CheckAndWriteLocalUserData(const Json::Value& data, int) {
    CBusinessLogic& logic = CBusinessLogic::GetInstance();
    // The expected values hold for this one check, whichever way it ends.
    struct ClearExpected {
        CBusinessLogic& logic;
        ~ClearExpected() {
            logic.SetCheckMobile("");
            logic.SetCheckToken("");
        }
    } clearExpected{logic};
    logic.SetCheckMobile(data["mobile_"].isString() ? data["mobile_"].asString() : std::string());
    // A login key's sign-in names no mobile number: the key is what its data must match.
    logic.SetCheckToken(login_mode == LOGIN_MODE_LOGIN_KEY
                            ? gdata::GlobalData::getInstance().getAutoJoinParam().Vak
                            : std::string());
    if (!logic.ApplyLoginData(data, login_json)) {
        ShowErrorMsg(GetLangString("LoginFailed", L"登录失败"));
        PostLoginFailed(kFailureRequest);
        return;
    }
    requestLoginApiSuccess();
    // Has to follow requestLoginApiSuccess, which sets the remember value read here. That call has
    // already saved the number from the SMS box with an empty password; this save takes the
    // password page's two boxes.
    if (login_mode == LOGIN_MODE_SMS_CODE) {
        LOGI << "vcode flag autologin.";
        SaveRememberedAccount(EditText(L"edit_UserName"), EditText(L"edit_Password"),
                              gdata::GlobalData::getInstance().getRememberPwd());
    }
    if (vcode_layout)
        vcode_layout->SetVisible(false);
    if (layout_LoginByPasswrod)
        layout_LoginByPasswrod->SetFixedHeight(150);
    // The path is cleared along with the image, since doLogin takes a non-empty path as a captcha
    // on show and would send the captcha box's text with the next password login.
    DeleteVcodeImage(captcha_dpi_, captcha_path);
    captcha_path.clear();
}

// Takes the account and password to remember from the boxes of the current mode, leaving empty
// what the mode does not have: a sign-up, for example, saves its number with an empty password.
// Then it posts either the password-change prompt or the meeting login.
void CLoginForm::requestLoginApiSuccess() {
    std::wstring userId;
    std::wstring password;
    if (IsPasswordMode(login_mode)) {
        userId = EditText(L"edit_UserName");
        password = EditText(L"edit_Password");
    } else if (login_mode == LOGIN_MODE_SMS_CODE) {
        userId = EditText(L"edit_VCodeMobile");
    } else if (login_mode == LOGIN_MODE_SIGN_UP) {
        userId = EditText(L"edit_register_Mobile");
    } else if (IsVerifyMode(login_mode)) {
        userId = EditText(L"edit_verify_mobile");
    } else if (login_mode == LOGIN_MODE_LOGIN_KEY) {
        password = EditText(L"edit_Password");
    }
    // A page without the checkbox counts as not remembering.
    const int remember = chk_rememberPwd && chk_rememberPwd->IsSelected() ? 1 : 0;
    gdata::GlobalData::getInstance().setRememberPwd(remember);
    SaveRememberedAccount(userId, password, remember);

    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    // Returning here holds the meeting login back until the prompt is answered;
    // OnUpdatePasswordPrompt posts WM_LOGIN_SDK_LOGIN itself when the user declines.
    if (user && user->UpdatePwd) {
        PostMessageW(m_hWnd, WM_LOGIN_UPDATE_PASSWORD, 0, 0);
        return;
    }
    LOGI << "begin login zoom.";
    PostMessageW(m_hWnd, WM_LOGIN_SDK_LOGIN, 0, 0);
}

void CLoginForm::SaveRememberedAccount(const std::wstring& userId, const std::wstring& password,
                                       int remember) {
    std::string plain = WideToAnsi(password);
    dbhelper::GetInstance().SaveLoginUser(WideToAnsi(userId), plain, remember);
    // Overwrites the narrow copy made for the store call; the caller's wide string is not touched.
    std::fill(plain.begin(), plain.end(), '\0');
}

// Accepting leaves the sign-in and opens the reset page; any other answer goes on to the meeting
// login.
void CLoginForm::OnUpdatePasswordPrompt() {
    const UINT answer =
        AskToChangePassword(GetLangString("UpdatePwd", L"为保证您的账号密码安全，建议您首次登录时修改密码"));
    if (!::IsWindow(m_hWnd))
        return;
    if (answer == CLOSE_CODE_ACCEPT) {
        // Carries the account name over as the number to reset, which ResetPwd reads back from
        // this box. The code and new password start empty.
        SetEditText(edit_Mobile, EditText(L"edit_UserName"));
        SetEditText(edit_ResetPwdVCode, L"");
        SetEditText(edit_NewPassword, L"");
        SwitchPage(PAGE_RESET_PASSWORD, true);
        ResetSendVCodeButton(2, false);
        return;
    }
    PostMessageW(m_hWnd, WM_LOGIN_SDK_LOGIN, 0, 0);
}

// Signs the meeting account in with the e-mail and password from the backend's login data. The
// outcome arrives in onLoginRet.
void CLoginForm::LoginZoom() {
    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user || !auth_mgr)
        return;
    HLVSDK::LoginParam param;
    param.loginKind = HLVSDK::LOGIN_KIND_EMAIL;
    // The parameters point into the strings of user, so that shared pointer must live until Login
    // has returned.
    param.userName = user->Email.c_str();
    param.password = user->AccountPassword.c_str();
    param.rememberMe = false;
    LOGI << "SDK Begin Login";
    // Taken before the call, because onLoginRet passes it on as the start of the request it
    // reports.
    sdk_login_start_ms = NowEpochMs();
    if (!auth_mgr->Login(param)) {
        // The engine took no login: no result will come, so the attempt ends here.
        LOGE << "SDK Login refused";
        ShowErrorMsg(GetLangString("LoginMeetingServiceFailed", L"登录会议服务失败"));
        LoginFail();
    }
}

// Receives the result of the start-up authentication and of the one login() asks for; startup_auth
// tells them apart. 0 is success, and 1 to 9 are handled as failures.
void CLoginForm::onAuthenticationReturn(int result) {
    if (!::IsWindow(m_hWnd))
        return;
    LOGI << "SDK onAuthenticationReturn AuthResult=" << result;
    if (result == 0) {
        LOGI << "SDK Auth Success";
        // The attempt was cancelled while the engine authenticated: count it off, go back to the
        // page before and do not start the backend login.
        if (cancel_login_count > 0) {
            LOGI << "cancle sdk auth count : " << cancel_login_count;
            --cancel_login_count;
            SwitchPage(prev_page, true);
            return;
        }
        // The link modes sign in without a click, so they go on even after the start-up
        // authentication, as long as close_reason is still -1. In password mode the start-up
        // result posts nothing and the page waits for the user; after login() has cleared
        // startup_auth, any mode goes on.
        const bool linkMode = login_mode == LOGIN_MODE_JOIN_BY_NUMBER || login_mode == LOGIN_MODE_LOGIN_KEY ||
                              login_mode == LOGIN_MODE_UNUSED;
        if ((linkMode && close_reason == -1) || !startup_auth)
            PostMessageW(m_hWnd, WM_LOGIN_AUTO_LOGIN, 0, 0);
        return;
    }
    if (result >= 1 && result <= 9) {
        if (cancel_login_count > 0) {
            LOGI << "cancle sdk auth error count : " << cancel_login_count;
            --cancel_login_count;
        }
        // A failed start-up authentication shows nothing, because login() tries again when the
        // user signs in. The result replaces the %d of the text, so 5 ends the message in 5.
        if (!startup_auth) {
            ShowErrorMsg(ReplaceFirstNumber(GetLangString("AuthFailed", L"网络代理认证失败 %d"), result));
            LoginFail();
        }
    }
}

// Last step of the sign-in. Only here are the login data stored and the window closed; statuses
// other than success and failure change nothing on the page.
void CLoginForm::onLoginRet(int status, HLVSDK::IAccountInfo*) {
    if (!::IsWindow(m_hWnd))
        return;
    LOGI << "SDK onLoginRet LoginStatus=" << status;
    if (status == HLVSDK::LOGIN_SUCCESS) {
        // The engine is signed in, so there is nothing left to cancel and the button is switched
        // off.
        if (btn_cancle_login)
            btn_cancle_login->SetEnabled(false);
        if (cancel_login_count > 0) {
            LOGI << "cancle sdk login count : " << cancel_login_count;
            --cancel_login_count;
            // The engine's login succeeded although the user had cancelled, so it has to be signed
            // out again before the page returns.
            if (auth_mgr)
                auth_mgr->Logout();
            SwitchPage(prev_page, true);
        } else {
            dbhelper::GetInstance().saveLocalUser(login_json);
            // clear() alone only sets the length and can leave the characters in the buffer, so
            // they are overwritten first. The data must be saved before this point.
            std::fill(login_json.begin(), login_json.end(), '\0');
            login_json.clear();
            // The close code tells the window's opener whether this was a verification or an
            // ordinary sign-in.
            Close(IsVerifyMode(login_mode) ? CLOSE_CODE_VERIFY_SIGNED_IN : CLOSE_CODE_RELOGIN);
        }
    } else if (status == HLVSDK::LOGIN_FAILED) {
        // A cancelled attempt that fails is counted off as well, otherwise the next attempt's
        // result would be taken for the cancelled one.
        if (cancel_login_count > 0) {
            LOGI << "cancle sdk login error count : " << cancel_login_count;
            --cancel_login_count;
        }
        ShowErrorMsg(GetLangString("LoginMeetingServiceFailed", L"登录会议服务失败"));
        LoginFail();
    }
    // Reports final results only: LOGIN_PROCESSING and the statuses below it are left out.
    if (status > HLVSDK::LOGIN_PROCESSING)
        ReportRequestQuality(sdk_login_start_ms, 3, L"", L"", status, L"");
}

void CLoginForm::onLogout() {
    LOGI << "SDK onLogout";
}
