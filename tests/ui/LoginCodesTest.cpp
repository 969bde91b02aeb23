// SMS verification codes, the captcha image, sign-up and password reset of the login window,
// run through the start-up loop against the test service: the signed code requests, the
// 59-second countdown on the manual clock, the backend's answers and their texts.

#include <filesystem>

#include "core/Crypto.h"
#include "db/StoreFixture.h"
#include "ui/LoginWindowFixture.h"
#include "ui/login/LoginPages.h"
#include "win32/testing/ManualClock.h"

namespace {

using testsupport::AccountEndpoints;
using testsupport::LoginEndpoints;
using testsupport::Reply;
using uitest::EditOf;
using uitest::LoginFormOf;
using uitest::Retype;
using uitest::UiWindow;
using namespace std::chrono_literals;

// The countdown tests put a ManualClock in place inside the program's run and move it with Tick;
// the others work on real time and wait with PumpUntil.
class LoginCodesTest : public uitest::LoginWindowTest {
protected:
    // One second on the manual clock, and the timer it fires.
    void Tick(win32::testing::ManualClock& clock, int seconds = 1) {
        // The clock moves in steps of one second with the window settled after each, so a
        // countdown that changes once a second shows each of its values instead of being jumped
        // over.
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1s);
            Settle();
        }
    }
    // Waits for the window to go away and gives false if it is still open when the wait ends.
    bool Closed(UiWindow& login) {
        return PumpUntil([&] { return !login.IsOpen(); });
    }
};

TEST_F(LoginCodesTest, ACodeRequestIsCheckedSignedAndCountedDownOnItsButton) {
    RunProgram([&](UiWindow& login) {
        // The clock is set up before the first code request, so the countdowns started below run
        // on it and stand still between ticks.
        win32::testing::ManualClock clock;
        UI_DO(login.Click(L"btn_RegUser"));
        struct Refused {
            std::wstring mobile;
            std::wstring text;
        };
        // Empty or malformed numbers never reach the backend.
        const Refused refused[] = {{L"", L"请输入手机号"},
                                   {L"1380013800", L"手机号码格式不正确"},
                                   {L"23800138000", L"手机号码格式不正确"}};
        // The second number is one digit short and the third has the right length but starts with
        // 2. Each refusal is shown at once, without a wait, and puts the focus back in the edit.
        for (const Refused& r : refused) {
            SCOPED_TRACE(uitest::Narrow(r.mobile));
            Retype(login, L"edit_register_Mobile", r.mobile);
            UI_DO(login.Click(L"btn_Send_register_VCode"));
            EXPECT_EQ(login.Text(L"label_register_ErrorMsg"), r.text);
            EXPECT_TRUE(login.HasFocus(L"edit_register_Mobile"));
        }

        // Holding the reply at the gate keeps the request in flight, which makes the sending state
        // observable: the button is disabled and the label is cleared of the last refusal.
        auto gate = std::make_shared<testsupport::Gate>();
        backend_->Hold(LoginEndpoints::kSignUpCodePath, gate);
        Retype(login, L"edit_register_Mobile", L"13800138000");
        UI_DO(login.Click(L"btn_Send_register_VCode"));
        EXPECT_EQ(login.Text(L"btn_Send_register_VCode"), L"发送中");
        EXPECT_FALSE(login.IsControlEnabled(L"btn_Send_register_VCode"));
        EXPECT_EQ(login.Text(L"label_register_ErrorMsg"), L"");
        gate->Release();
        // The count starts at 59 when the reply arrives, not at the click, and before the clock
        // has moved at all.
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"btn_Send_register_VCode") == L"重新发送(59)"; }));
        EXPECT_EQ(login.Text(L"label_register_ErrorMsg"), L"验证码发送成功");
        EXPECT_FALSE(login.IsControlEnabled(L"btn_Send_register_VCode"));

        // 58 ticks take 59 down to 1, with the button still disabled. The tick after that drops
        // the number and enables it.
        Tick(clock, 58);
        EXPECT_EQ(login.Text(L"btn_Send_register_VCode"), L"重新发送(1)");
        UI_DO(login.Click(L"btn_Send_register_VCode"));  // disabled: the click does nothing
        Tick(clock);
        EXPECT_EQ(login.Text(L"btn_Send_register_VCode"), L"重新发送");
        EXPECT_TRUE(login.IsControlEnabled(L"btn_Send_register_VCode"));

        // A page switch with its reset stops a running countdown.
        backend_->Hold(LoginEndpoints::kSignUpCodePath, nullptr);
        // The countdown has run out, so this click sends the second request; with the gate lifted
        // its reply comes without a release.
        UI_DO(login.Click(L"btn_Send_register_VCode"));
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"btn_Send_register_VCode") == L"重新发送(59)"; }));
        // 29 ticks leave the count at 30, well before its end, so the fresh caption seen after the
        // page switch can't come from a countdown that ran out by itself.
        Tick(clock, 29);
        UI_DO(login.Click(L"btn_setting_back"));
        UI_DO(login.Click(L"btn_RegUser"));
        EXPECT_EQ(login.Text(L"btn_Send_register_VCode"), L"发送验证码");
        EXPECT_TRUE(login.IsControlEnabled(L"btn_Send_register_VCode"));
        // A timer still running would write its remaining seconds over the caption on these ticks.
        Tick(clock, 2);
        EXPECT_EQ(login.Text(L"btn_Send_register_VCode"), L"发送验证码") << "its timer is gone";
    });
    auto codes = backend_->CodeRequests(LoginEndpoints::kSignUpCodePath);
    // The two requests are the first send and the one after the countdown. The three refused
    // numbers and the click on the disabled button added none.
    ASSERT_EQ(codes.size(), 2u);
    for (const auto& code : codes) {
        EXPECT_EQ(code.mobile, "13800138000");
        EXPECT_TRUE(code.signValid) << "the signature covers the request's RID";
        // rfind with position 0 looks at the start alone: the RID has to begin with the request's
        // own timestamp and an underscore.
        EXPECT_EQ(code.request.Header("RID").rfind(code.timestamp + "_", 0), 0u);
        EXPECT_FALSE(code.request.HasHeader("v-token"));
    }
}

TEST_F(LoginCodesTest, EveryFailureOfACodeRequestShowsItsTextAndFreesTheButton) {
    // A row with a null `page` stays on the page the previous row ended on. A row with a null
    // `path` sends nothing and just clicks its button to move on, so its reply and text are
    // unused.
    struct Case {
        const wchar_t* page;
        const wchar_t* edit;
        const wchar_t* button;
        const wchar_t* label;
        const char* path;
        Reply reply;
        std::wstring text;
    };
    // The rows depend on their order, since each starts where the one before left the window:
    // sign-up, verify, login by code, then back to the password login and on to the reset page.
    // Code 10504 has a text of its own that replaces the backend's "x", 30001 shows the backend's
    // message, and an HTTP failure gets the page's general text, which differs for login codes.
    const Case cases[] = {
        {L"btn_RegUser", L"edit_register_Mobile", L"btn_Send_register_VCode", L"label_register_ErrorMsg",
         LoginEndpoints::kSignUpCodePath, Reply::Json(R"({"Code":10504,"Message":"x"})"),
         L"10504:验证码错误"},
        {nullptr, L"edit_register_Mobile", L"btn_Send_register_VCode", L"label_register_ErrorMsg",
         LoginEndpoints::kSignUpCodePath, Reply::Json(R"({"Code":30001,"Message":"发送太频繁"})"),
         L"发送太频繁"},
        {nullptr, L"edit_register_Mobile", L"btn_Send_register_VCode", L"label_register_ErrorMsg",
         LoginEndpoints::kSignUpCodePath, Reply::Status(500), L"发送验证码异常"},
        {L"btn_wlc_joinmeeting", L"edit_verify_mobile", L"btn_verify_vcode", L"label_verify_ErrorMsg",
         LoginEndpoints::kVerifyCodePath, Reply::Status(500), L"发送验证码异常"},
        {L"btn_wlc_login", L"edit_UserName", L"btn_change_login_way", nullptr, nullptr, Reply{}, L""},
        {nullptr, L"edit_VCodeMobile", L"btn_SendLoginVCode", L"label_ErrorMsg",
         LoginEndpoints::kLoginCodePath, Reply::Status(500), L"发送验证码失败"},
        {L"btn_change_login_way", L"edit_UserName", L"btn_ForgetPwd", nullptr, nullptr, Reply{}, L""},
        {nullptr, L"edit_Mobile", L"btn_SendResetPwdVCode", L"label_ChangePassword_ErrorMsg",
         AccountEndpoints::kCodePath, Reply::Status(502), L"发送验证码异常"},
    };
    RunProgram([&](UiWindow& login) {
        for (const Case& c : cases) {
            SCOPED_TRACE(uitest::Narrow(c.button));
            if (c.page)
                UI_DO(login.Click(c.page));
            if (!c.path) {  // a step to the next page's edit
                UI_DO(login.Click(c.button));
                continue;
            }
            // The comparison goes through std::string to compare the characters rather than two
            // pointers. Reset codes come from the account service, the other codes from the login
            // backend, so the answer must be set on the matching one.
            if (std::string(c.path) == AccountEndpoints::kCodePath)
                accounts_->Answer(c.path, c.reply);
            else
                backend_->Answer(c.path, c.reply);
            Retype(login, c.edit, L"13800138000");
            UI_DO(login.Click(c.button));
            // The caption goes straight to its resend text, without a number, since a failed
            // request starts no countdown. Rows that reuse a button don't pass on the caption left
            // by the row before, because the click first changes it to the sending text.
            ASSERT_TRUE(PumpUntil([&] { return login.Text(c.button) == L"重新发送"; }));
            EXPECT_TRUE(login.IsControlEnabled(c.button));
            EXPECT_EQ(login.Text(c.label), c.text);
        }
        // The reset page's label also tells what the request layer said.
        EXPECT_EQ(login.Control(L"label_ChangePassword_ErrorMsg")->GetToolTip(), L"网络请求超时，请稍后重试");
    });
}

TEST_F(LoginCodesTest, TheVerifyPagesCodeTellsWhetherTheNumberIsRegistered) {
    RunProgram([&](UiWindow& login) {
        win32::testing::ManualClock clock;
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.Click(L"btn_wlc_joinmeeting"));
        UI_DO(login.Type(L"edit_verify_mobile", L"13800138000"));
        // `data` is pasted into the reply without quotes, so the window receives it as a JSON
        // number.
        struct Case {
            const char* data;
            int mode;
        };
        // Registered (2), then nothing said (0) keeps the mode, then not registered (1).
        const Case cases[] = {{"2", LOGIN_MODE_VERIFY_REGISTERED},
                              {"0", LOGIN_MODE_VERIFY_REGISTERED},
                              {"1", LOGIN_MODE_VERIFY_NEW}};
        size_t sent = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.data);
            backend_->Answer(LoginEndpoints::kVerifyCodePath,
                             Reply::Json(std::string(R"({"Code":0,"Message":"ok","Data":)") + c.data + "}"));
            UI_DO(login.Click(L"btn_verify_vcode"));
            // Waiting for the request count first ties the following checks to this pass's request
            // and not to an earlier one.
            ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kVerifyCodePath, ++sent));
            ASSERT_TRUE(PumpUntil([&] { return login.Text(L"btn_verify_vcode") == L"重新发送(59)"; }));
            EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), c.mode);
            // 59 ticks run the countdown out; until then the button is disabled and the next
            // pass's click would send nothing.
            Tick(clock, 59);
        }
    });
}

TEST_F(LoginCodesTest, TheCaptchaRefreshReplacesTheImageInThePrivateTemporaryFolder) {
    // The password login is answered with a demand for a captcha whose image comes inline as a
    // data URL. The image is just the five bytes of "first", enough to tell it from the refreshed
    // one.
    Json::Value demand;
    demand["Code"] = 4010;
    demand["Data"]["VCodeImg"] =
        "data:image/jpeg;base64," + Base64Encode(reinterpret_cast<const unsigned char*>("first"), 5);
    backend_->Answer(LoginEndpoints::kPasswordPath, Reply::Json(uitest::JsonText(demand)));
    // Declared outside the run so that the file can be looked for again after the window is gone.
    std::filesystem::path second;
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Type(L"edit_UserName", L"13800138000"));
        UI_DO(login.Type(L"edit_Password", L"Abcdef12"));
        UI_DO(login.Click(L"btn_Login"));
        ASSERT_TRUE(PumpUntil([&] { return login.IsControlVisible(L"vcode_layout"); }));
        // The image's path is kept for comparison: a refresh writes a file under a new name, so a
        // changed path is the sign that the new image is in place.
        const std::wstring first = login.Control(L"vcode_label")->GetBkImage();

        UI_DO(login.Click(L"refresh_btn"));
        EXPECT_FALSE(login.IsControlEnabled(L"refresh_btn"));
        ASSERT_TRUE(PumpUntil([&] { return login.Control(L"vcode_label")->GetBkImage() != first; }));
        second = login.Control(L"vcode_label")->GetBkImage();
        EXPECT_EQ(second.parent_path(), home_.Temp());
        // The file holds the captcha endpoint's bytes unchanged, and the file of the image it
        // replaced is deleted.
        EXPECT_EQ(testsupport::ReadFileBytes(second), LoginEndpoints::CaptchaImage());
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first)));
        ASSERT_TRUE(PumpUntil([&] { return login.IsControlEnabled(L"refresh_btn"); }));

        // A refusal says why and keeps the image; so does a failed request, silently.
        backend_->Answer(LoginEndpoints::kCaptchaPath,
                         Reply::Json(R"({"Code":20003,"Message":"请稍后再试"})"));
        UI_DO(login.Click(L"refresh_btn"));
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == L"请稍后再试"; }));
        backend_->Answer(LoginEndpoints::kCaptchaPath, Reply::Status(500));
        // The button is disabled while a request runs, and a click on it then would be lost, so
        // the test waits for it before asking again. Changing the answer first does no harm, as
        // the refusal has already been shown.
        ASSERT_TRUE(PumpUntil([&] { return login.IsControlEnabled(L"refresh_btn"); }));
        UI_DO(login.Click(L"refresh_btn"));
        // The third request is the failing one, after the successful refresh and the refusal. It
        // leaves no new text to wait for, so the count and then the button show that it is over.
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kCaptchaPath, 3));
        ASSERT_TRUE(PumpUntil([&] { return login.IsControlEnabled(L"refresh_btn"); }));
        // After both failures the label still points to the second image and its file is still
        // there.
        EXPECT_EQ(std::filesystem::path(login.Control(L"vcode_label")->GetBkImage()), second);
        EXPECT_TRUE(std::filesystem::exists(second));
    });
    EXPECT_FALSE(std::filesystem::exists(second)) << "the window takes its captcha along";
    auto codes = backend_->CodeRequests(LoginEndpoints::kCaptchaPath);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].mobile, "13800138000");
    EXPECT_TRUE(codes[0].signValid);
}

// Another number is put in the store first, so the check at the end can tell a replaced entry from
// one that was there before. The store is closed again before the program starts.
TEST_F(LoginCodesTest, SignUpNeedsTheAgreementAndEachReplyHasItsOutcome) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store->SaveLoginUser("13900139000", "Xyz12345", 1));
        store->CloseDB();
    }
    struct Case {
        Reply reply;
        std::wstring text;
    };
    // 7001 has a text of its own and 20001 shows the backend's message; the two HTTP failures get
    // different texts. 10004 leaves the label empty; its effect on the remembered password is the
    // next test's subject.
    const Case cases[] = {
        {Reply::Json(R"({"Code":7001,"Message":"x"})"), L"通讯录服务错误"},
        {Reply::Json(R"({"Code":20001,"Message":"号码已注册"})"), L"号码已注册"},
        {Reply::Status(407), L"网络代理认证失败"},
        {Reply::Status(500), L"登录异常"},
        {Reply::Json(R"({"Code":10004,"Message":"x"})"), L""},
    };
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.Type(L"edit_register_Mobile", L"13800138000"));
        UI_DO(login.Type(L"edit_register_VCode", L"246810"));
        // The first click is made without the agreement: it is answered on the page itself, and
        // the count of registrations below shows that it sent nothing.
        UI_DO(login.Click(L"btn_register_verify"));
        EXPECT_EQ(login.Text(L"label_register_ErrorMsg"), L"未勾选隐私条例和服务协议");
        UI_DO(login.Select(L"chk_register_agreement"));
        size_t sent = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(uitest::Narrow(c.text));
            backend_->Answer(LoginEndpoints::kRegisterPath, c.reply);
            UI_DO(login.Click(L"btn_register_verify"));
            // The click switches to the logging-in page at once. Checking that here makes the
            // later wait for the sign-up page meaningful, since the window was on that page before
            // the click too.
            EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGGING_IN);
            ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kRegisterPath, ++sent));
            ASSERT_TRUE(PumpUntil([&] { return LoginFormOf(login)->GetCurrentPage() == PAGE_SIGN_UP; }));
            // The label is read after the window has settled, so a text set after the page switch
            // is seen as well.
            Settle();
            EXPECT_EQ(login.Text(L"label_register_ErrorMsg"), c.text);
        }
        // A registration the user cancelled ends on the verify page.
        auto gate = std::make_shared<testsupport::Gate>();
        // The reply is held so that the cancel comes while the request is under way. Clearing the
        // scripted answer lets the endpoint reply in its default way, which the last registration
        // below shows to be a success.
        backend_->Hold(LoginEndpoints::kRegisterPath, gate);
        backend_->ClearAnswer(LoginEndpoints::kRegisterPath);
        UI_DO(login.Click(L"btn_register_verify"));
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kRegisterPath, ++sent));
        UI_DO(login.Click(L"btn_cancle_login"));
        gate->Release();
        ASSERT_TRUE(PumpUntil([&] { return LoginFormOf(login)->GetCurrentPage() == PAGE_VERIFY; }));
        // The success that arrives after the cancel must not go on to a login in the engine.
        EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 0);

        // With the hold lifted, the same form is sent once more. The number, code and agreement
        // are not entered again, so they have survived the way back through the other page.
        backend_->Hold(LoginEndpoints::kRegisterPath, nullptr);
        UI_DO(login.Click(L"btn_setting_back"));
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.Click(L"btn_register_verify"));
        EXPECT_TRUE(Closed(login));
    });
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
    auto registrations = backend_->Logins(LoginEndpoints::kRegisterPath);
    // Seven requests: the five scripted replies, the cancelled one and the one that succeeds.
    ASSERT_EQ(registrations.size(), 7u);
    EXPECT_EQ(registrations[0].body["VCode"], "246810");
    EXPECT_EQ(registrations[0].body["Lang"], "zh-CN");
    std::string id, password;
    // The new number has taken the place of 13900139000. Its password is empty, as a sign-up by
    // code gives none to remember.
    ASSERT_TRUE(OpenStore()->GetRememberUser(id, password));
    EXPECT_EQ(id, "13800138000") << "the new number is remembered";
    EXPECT_EQ(password, "");
}

TEST_F(LoginCodesTest, ARegistrationRefusedForItsPasswordForgetsTheRememberedOne) {
    {
        // The remembered account is a different one from the number that signs up below, which
        // makes it visible whose password is dropped.
        auto store = OpenStore();
        ASSERT_TRUE(store->SaveLoginUser("13900139000", "Xyz12345", 1));
        store->CloseDB();
    }
    backend_->Answer(LoginEndpoints::kRegisterPath, Reply::Json(R"({"Code":10004,"Message":"x"})"));
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.Type(L"edit_register_Mobile", L"13800138000"));
        UI_DO(login.Type(L"edit_register_VCode", L"246810"));
        UI_DO(login.Select(L"chk_register_agreement"));
        UI_DO(login.Click(L"btn_register_verify"));
        // The request count comes first, because the window is on the sign-up page before the
        // click as well and the page check alone could pass too early.
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kRegisterPath, 1));
        ASSERT_TRUE(PumpUntil([&] { return LoginFormOf(login)->GetCurrentPage() == PAGE_SIGN_UP; }));
        // The login page's password edit is emptied too, not just the stored entry.
        EXPECT_EQ(login.Text(L"edit_Password"), L"");
    });
    std::string id, password;
    // The remembered number stays and loses its password, and the refused number is not stored in
    // its place.
    ASSERT_TRUE(OpenStore()->GetRememberUser(id, password));
    EXPECT_EQ(id, "13900139000");
    EXPECT_EQ(password, "");
}

TEST_F(LoginCodesTest, APasswordResetReturnsToThePreviousPageThreeSecondsAfterItsSuccess) {
    struct Case {
        Reply reply;
        std::wstring text;
    };
    // On this page 7001 means a wrong or expired code, unlike at sign-up, where the same code is
    // reported as a directory error. 20001 again passes on the backend's message.
    const Case cases[] = {
        {Reply::Json(R"({"Code":7001,"Message":"x"})"), L"验证码错误或已过期"},
        {Reply::Json(R"({"Code":20001,"Message":"账号不存在"})"), L"账号不存在"},
        {Reply::Status(500), L"重置密码异常"},
    };
    RunProgram([&](UiWindow& login) {
        win32::testing::ManualClock clock;
        UI_DO(login.Type(L"edit_UserName", L"13800138000"));
        UI_DO(login.Click(L"btn_ForgetPwd"));
        // The reset page takes over the number typed on the login page, so the test never enters
        // it there.
        EXPECT_EQ(login.Text(L"edit_Mobile"), L"13800138000");
        UI_DO(login.Type(L"edit_ResetPwdVCode", L"ab12cd"));
        UI_DO(login.Type(L"edit_NewPassword", L"Abcdef12"));
        size_t sent = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(uitest::Narrow(c.text));
            accounts_->Answer(AccountEndpoints::kResetPath, c.reply);
            UI_DO(login.Click(L"btn_RestPwd"));
            // The button stays disabled while the request runs, which keeps a second click from
            // sending another reset; its return to enabled marks the reply as handled.
            EXPECT_FALSE(login.IsControlEnabled(L"btn_RestPwd"));
            ASSERT_TRUE(PumpUntil([&] { return accounts_->Resets().size() == sent + 1; }));
            ++sent;
            ASSERT_TRUE(PumpUntil([&] { return login.IsControlEnabled(L"btn_RestPwd"); }));
            EXPECT_EQ(login.Text(L"label_ChangePassword_ErrorMsg"), c.text);
        }
        // The last case was the 500, and the tooltip holds that status's reason phrase while the
        // label has the page's text.
        EXPECT_EQ(login.Control(L"label_ChangePassword_ErrorMsg")->GetToolTip(), L"Internal Server Error");

        // Success, then a page switch before the three seconds: no return.
        accounts_->Answer(AccountEndpoints::kResetPath, Reply::Json(R"({"Code":0,"Message":"ok"})"));
        UI_DO(login.Click(L"btn_RestPwd"));
        ASSERT_TRUE(PumpUntil(
            [&] { return login.Text(L"label_ChangePassword_ErrorMsg") == L"密码重置成功,请登录"; }));
        // The user leaves during the three seconds. Once they have passed the window must still be
        // on the proxy page, so the pending return has to end with the page switch.
        UI_DO(login.Click(L"btn_setting_back"));
        UI_DO(login.Click(L"btn_setting"));
        clock.Advance(3s);
        Settle();
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_PROXY);

        // Success and the return.
        UI_DO(login.Click(L"cancle_proxy_set"));
        // The reset page is opened anew, and the code and the new password are typed again before
        // the second successful reset.
        UI_DO(login.Click(L"btn_ForgetPwd"));
        UI_DO(login.Type(L"edit_ResetPwdVCode", L"ab12cd"));
        UI_DO(login.Type(L"edit_NewPassword", L"Abcdef12"));
        UI_DO(login.Click(L"btn_RestPwd"));
        ASSERT_TRUE(PumpUntil(
            [&] { return login.Text(L"label_ChangePassword_ErrorMsg") == L"密码重置成功,请登录"; }));
        // 2999 ms must change nothing and one more must bring the return, which pins the delay to
        // exactly three seconds on the manual clock.
        clock.Advance(2999ms);
        Settle();
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_RESET_PASSWORD);
        clock.Advance(1ms);
        Settle();
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN);
        // The return empties the code and the new password but keeps the number in its edit.
        EXPECT_EQ(login.Text(L"edit_NewPassword"), L"");
        EXPECT_EQ(login.Text(L"edit_ResetPwdVCode"), L"");
        EXPECT_EQ(login.Text(L"edit_Mobile"), L"13800138000");
    });
    auto resets = accounts_->Resets();
    // Five resets: the three failures and the two successes.
    ASSERT_EQ(resets.size(), 5u);
    EXPECT_EQ(resets[0].mobile, "13800138000");
    EXPECT_EQ(resets[0].newPassword, "Abcdef12");
    EXPECT_EQ(resets[0].vcode, "ab12cd");
    EXPECT_TRUE(resets[0].pwdLevelIsIntegerOne);
    // The reset is made by someone who is not signed in, so it carries no token.
    EXPECT_EQ(resets[0].token, "");
}

}  // namespace
