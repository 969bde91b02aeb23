#pragma once
// The login window: six pages in one tab layout (password or SMS-code login, password
// reset, proxy settings, sign-up, verification, logging in) through which a user signs in
// against the backend and logs the meeting account in; it closes with the code the start-up
// loop acts on (core/CloseCodes.h): 18 quit, 218 signed in, 307 signed in on the verification
// page, 0 when the system closed it. Constructed on the loop's stack with the reason (the
// close code of the main window before it, -1 on the first pass) and the login mode
// (ui/login/LoginPages.h); it is the auth manager's event sink while it lives.
//
// Main thread only. The backend replies and the proxy test run on worker threads that hold
// the window's reply target (ui/login/LoginTask.h), never the window: every change to the
// window, and every decision on the cancel count, the mode or the captcha path, is made here
// on the window's thread. A reply after the window closed is dropped.
//
// The class is split by concern: LoginForm.cpp (life, set-up, messages), LoginTexts.cpp (the
// texts of the set-up), LoginPages.cpp (pages and labels), LoginEvents.cpp (control events),
// LoginSignIn.cpp (the sign-in), LoginDialogs.cpp (the confirmations it opens),
// LoginVerificationCodes.cpp (SMS codes and the captcha), LoginSignUp.cpp (sign-up,
// verification, password reset), LoginProxyPage.cpp (the proxy page; the test itself in
// ProxyCheck.cpp), LoginInputRules.cpp (the forms' input rules).

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Endpoints.h"
#include "duilib/WindowImplBase.h"
#include "meeting/IAuthServiceMgrEvent.h"
#include "ui/login/LoginTask.h"
#include "ui/login/ProxyCheck.h"

class CAuthServiceMgr;

namespace DuiLib {
class CButtonUI;
class CCheckBoxUI;
class CControlUI;
class CEditUI;
class CGifAnimUI;
class CLabelUI;
class CTabLayoutUI;
}  // namespace DuiLib

class CLoginForm : public DuiLib::WindowImplBase, public IAuthServiceMgrEvent {
public:
    CLoginForm(int reason, int loginMode);
    ~CLoginForm() override;

    LPCTSTR GetWindowClassName() const override;
    // The window lives on its opener's stack: nothing to free when it is destroyed.
    void OnFinalMessage(HWND hwnd) override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    int GetReason() const { return close_reason; }
    // The login mode the window was built with, and the one it is in now.
    int GetStartMode() const { return start_mode_; }
    int GetLoginMode() const { return login_mode; }
    int GetCurrentPage() const { return cur_page; }

    // IAuthServiceMgrEvent: the engine's authentication and the meeting account's login.
    void onAuthenticationReturn(int result) override;
    void onLoginRet(int status, HLVSDK::IAccountInfo* account) override;
    void onLogout() override;
    void onSDKIdentityExpired() override;

    // Pages and labels.
    void SwitchPage(int page, bool resetCountdown);
    void ShowErrorMsg(const std::wstring& text);
    void ShowResetPwdErrorMsg(const std::wstring& text);
    void ShowProxyErrorMsg(const std::wstring& text);
    void LoginFail();
    void CancelLogin();
    void HighlightInputFrame(const std::wstring& name);
    void ShowSettingButtons(bool back, bool settings);
    void EnableProxyInputs(bool enable);
    void LoadProxySettings(bool enabled, const std::wstring& host, const std::wstring& port,
                           const std::wstring& userName, const std::wstring& password);
    void ShowNetworkDetection();

    // The sign-in.
    void login();
    void doLogin();
    void PostLoginFailed(int code);
    void ShowKickingConfirmWnd(const Json::Value& data, int source);
    void CheckAndWriteLocalUserData(const Json::Value& data, int source);
    void requestLoginApiSuccess();
    void LoginZoom();

    // SMS codes and the captcha.
    void SendLoginVCode();
    void SendResetPwdVCode();
    void SendRegisterVCode();
    void SendVerifyVCode();
    void RefreshCaptcha(DuiLib::CControlUI* refresh);
    LRESULT OnTimer(UINT_PTR timerId);
    void OnSendVCodeTick(UINT_PTR timerId, int& counter, DuiLib::CButtonUI* button);
    void ResetSendVCodeButton(UINT_PTR timerId, bool resend);

    // Sign-up, verification and password reset.
    void ResetPwd();
    void VerifyRegister();

    // The proxy page.
    void StartCheckProxy(bool save);
    void SaveProxySettings(const ProxyCheckInput& proxy);

    // Input rules.
    void FilterEditInput(DuiLib::CEditUI* edit, const std::wstring& name);
    void UpdateSubmitButtons(const std::wstring& name);
    void ClearErrorLabelFor(const std::wstring& name);

private:
    // One of the four send-code buttons (slots 1 to 4, also their timer ids).
    struct SendCodeSlot {
        int* counter;
        DuiLib::CButtonUI* button;
        DuiLib::CEditUI* mobileEdit;
        const wchar_t* path;
    };
    SendCodeSlot Slot(int id);
    void SendVCode(int id);
    void OnVCodeReply(int id, int status, const Json::Value& reply, const std::wstring& message,
                      const std::wstring& mobile);
    void ShowSlotText(int id, const std::wstring& text);

    // Parts of the set-up (LoginTexts.cpp, LoginForm.cpp).
    void LookUpControls();
    void SetControlTexts();
    void LoadRememberedAccount();
    void LoadStoredProxy();
    // Parts of the sign-in (LoginSignIn.cpp).
    void OnLoginReply(int status, const Json::Value& reply, const std::wstring& mobile);
    void ConsumeCancelledReply(int code);
    void ReplaceCaptchaImage(const std::wstring& dataText);
    void OnKickingConfirm(WPARAM wParam, LPARAM lParam);
    void OnUpdatePasswordPrompt();
    // The confirmations over the window (LoginDialogs.cpp): their close codes.
    UINT AskToSignOtherDeviceOut(const std::string& content);
    UINT AskToChangePassword(const std::wstring& text);
    void ShowCloseReason();
    void SaveRememberedAccount(const std::wstring& userId, const std::wstring& password, int remember);
    // Parts of the registration and the reset (LoginSignUp.cpp).
    void OnResetReply(int status, const Json::Value& reply, const std::wstring& message);
    void OnRegisterReply(int status, const Json::Value& reply, const std::wstring& mobile);
    // Parts of the proxy page (LoginProxyPage.cpp).
    void OnProxyChecked(const ProxyCheckInput& proxy, const ProxyCheckResult& result);
    void ShowInputPage();
    ProxyCheckInput ReadProxyPage() const;
    // Control events (LoginEvents.cpp).
    void OnControlClick(const std::wstring& name, DuiLib::TNotifyUI& msg);
    void OnTextChanged(DuiLib::TNotifyUI& msg);
    void OnReturn(const std::wstring& name);
    void OnLink(DuiLib::TNotifyUI& msg);
    void LeaveProxyPage();
    void ShowPasswordWay();
    // Shows an edit's clear button, when it has one.
    void ShowClearButtonFor(const std::wstring& editName, bool shown);

    DuiLib::CEditUI* FindEdit(const wchar_t* name);
    DuiLib::CButtonUI* FindButton(const wchar_t* name);
    DuiLib::CLabelUI* FindLabel(const wchar_t* name);
    std::wstring EditText(const wchar_t* name) const;
    void SetEditText(DuiLib::CEditUI* edit, const std::wstring& text);
    bool IsChecked(const wchar_t* name, bool whenMissing) const;

    int close_reason;
    bool reason_pending = true;

    DuiLib::CEditUI* edit_UserName = nullptr;
    DuiLib::CEditUI* edit_VCodeMobile = nullptr;
    DuiLib::CEditUI* edit_Password = nullptr;
    DuiLib::CEditUI* edit_LoginVCode = nullptr;
    DuiLib::CEditUI* edit_Mobile = nullptr;
    DuiLib::CEditUI* edit_NewPassword = nullptr;
    DuiLib::CEditUI* edit_ResetPwdVCode = nullptr;
    DuiLib::CEditUI* edit_register_VCode = nullptr;
    DuiLib::CEditUI* edit_register_Mobile = nullptr;
    DuiLib::CEditUI* edit_verify_mobile = nullptr;
    DuiLib::CEditUI* edit_verify_vcode = nullptr;
    DuiLib::CLabelUI* label_ErrorMsg = nullptr;
    DuiLib::CLabelUI* label_ChangePassword_ErrorMsg = nullptr;
    DuiLib::CLabelUI* label_register_ErrorMsg = nullptr;
    DuiLib::CButtonUI* btn_ForgetPwd = nullptr;
    DuiLib::CLabelUI* label_verify_ErrorMsg = nullptr;
    DuiLib::CGifAnimUI* loadGif = nullptr;
    DuiLib::CTabLayoutUI* tabLayout = nullptr;
    DuiLib::CControlUI* layout_LoginByPasswrod = nullptr;
    DuiLib::CControlUI* layout_LoginByVCode = nullptr;
    DuiLib::CControlUI* logo_layout = nullptr;
    DuiLib::CControlUI* newuser_layout = nullptr;
    DuiLib::CControlUI* verify_layout = nullptr;
    DuiLib::CControlUI* vcode_layout = nullptr;
    DuiLib::CButtonUI* btn_change_login_way = nullptr;
    DuiLib::CButtonUI* btn_Login = nullptr;
    DuiLib::CButtonUI* btn_SendLoginVCode = nullptr;
    DuiLib::CButtonUI* btn_SendResetPwdVCode = nullptr;
    DuiLib::CButtonUI* btn_Send_register_VCode = nullptr;
    DuiLib::CButtonUI* btn_verify_vcode = nullptr;
    DuiLib::CButtonUI* btn_setting_back = nullptr;
    DuiLib::CButtonUI* btn_setting = nullptr;
    DuiLib::CButtonUI* btn_verify_next = nullptr;
    DuiLib::CButtonUI* btn_RestPwd = nullptr;
    DuiLib::CButtonUI* btn_cancle_login = nullptr;
    DuiLib::CCheckBoxUI* chk_rememberPwd = nullptr;
    DuiLib::CLabelUI* lbl_rememberPwd = nullptr;

    CAuthServiceMgr* auth_mgr;
    bool startup_auth = true;
    int login_vcode_countdown = 0;
    int reset_pwd_vcode_countdown = 0;
    int register_vcode_countdown = 0;
    int verify_vcode_countdown = 0;
    std::wstring focused_frame;
    int login_mode;
    int prev_page = 0;
    int cur_page = 0;
    bool password_way = true;
    std::wstring verify_code_mobile;
    int64_t sdk_login_start_ms = 0;
    int cancel_login_count = 0;
    std::string login_json;
    bool save_proxy_after_check = false;
    std::wstring captcha_path;
    int captcha_dpi_ = 96;  // the DPI the captcha image file was written for

    const int start_mode_;
    WorkingEndpoints endpoints_;
    std::shared_ptr<ReplyTarget> token_ = ReplyTarget::Create();
};
