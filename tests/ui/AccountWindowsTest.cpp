// The account windows: the personal pop-up, the password reset and the name change, opened as
// the main window opens them, against the test service's account endpoints over HTTPS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/GlobalData.h"
#include "core/Text.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "net/BusinessLogic.h"
#include "net/ClientServicesHome.h"
#include "net/HttpRequest.h"
#include "support/AccountEndpoints.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/MainWindowProbe.h"
#include "ui/dialogs/ChangePasswordWnd.h"
#include "ui/dialogs/ChangeUserNameWnd.h"
#include "ui/dialogs/PersonalInfoWnd.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/testing/ManualClock.h"

namespace {

// Registering from a namespace-scope initialiser puts the environment in place before the tests
// run, and GoogleTest takes ownership of the pointer. The texts expected below are the Chinese
// ones.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));

using DuiLib::testing::UiWindow;
using testsupport::AccountEndpoints;
using testsupport::Reply;
using namespace std::chrono_literals;

constexpr DWORD kPopupStyle = 0x10CF0000;  // WS_OVERLAPPEDWINDOW | WS_VISIBLE
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// SignIn stores this number as the IMId. The pop-up's account label, the reset window's number box
// and the requests to the backend are all expected to carry it.
const std::wstring kMobile = L"13800138000";

// Common ground for the three windows: a signed-in personal user, the account endpoints, and a
// main window probe that records the messages it gets. Each derived fixture adds a Run that opens
// its window, plays an action inside the modal loop and returns the close code.
class AccountWindows : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        nettest::PointEndpointsAt({{"ApiHost", service_.Port()}});
        // The client has to trust the test certificate authority before a window sends its first
        // HTTPS request.
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        SignIn(true);
        ASSERT_TRUE(main_.Open(nullptr, RECT{100, 100, 1100, 800}));
        // The flag is global and a successful reset sets it, so a value left by an earlier test is
        // cleared here.
        g_bPasswordChangedHere = false;
    }
    void TearDown() override {
        // The order matters: requests finish first, the pump then delivers the messages they left
        // behind, and only after that do the main window and the session go away.
        EXPECT_TRUE(net::WaitForIdleRequests(30s));
        driver_.Pump();
        // A scripted action left over would mean that a window the test counted on never ran it.
        EXPECT_EQ(driver_.PendingActions(), 0u);
        DestroyWindow(main_.GetHWND());
        gdata::GlobalData::getInstance().resetSession();
        uitest::DialogFrameTest::TearDown();
    }

    static void SignIn(bool personal) {
        // Replaces the whole login record, so a test can call it again to switch from a personal
        // to an enterprise account before opening a window.
        LoginUserInfo user;
        user.UserId = L"u-1";
        user.IMId = kMobile;
        user.UserName = L"李雷";
        user.Token = L"tok-1";
        user.IsPersonal = personal;
        gdata::GlobalData::getInstance().setLoginInfo(user);
    }

    // Pumps until the window's control shows `text` (the reply's effects arrive as messages).
    bool WaitForText(UiWindow& window, LPCTSTR control, const std::wstring& text) {
        // Gives up after 20 seconds and returns false, so callers assert the result instead of
        // hanging on a reply that never comes.
        return driver_.PumpUntil([&] { return window.Text(control) == text; }, 20s);
    }

    // The service is declared before the endpoints because they are built on it, and it outlives
    // them for the same reason.
    testsupport::TestService service_{testsupport::TestService::Https};
    AccountEndpoints accounts_{service_};
    uitest::MainWindowProbe main_;
};

// ---- CPersonalInfoWnd ----------------------------------------------------------------------

class PersonalInfo : public AccountWindows {
protected:
    // Opens the pop-up as the main window's picture button does, runs `action` in it and
    // returns the close code.
    UINT Run(std::function<void(UiWindow&)> action) {
        CPersonalInfoWnd popup(main_.GetHWND());
        // The pop-up is created without a parent and knows the main window only through its
        // constructor argument. A failed creation returns before an action is registered, so none
        // is left pending for TearDown.
        if (popup.Create(nullptr, L"个人信息", kPopupStyle, kPopupExStyle) == nullptr)
            return static_cast<UINT>(-1);
        // The action must be registered first, because ShowModal does not return until the window
        // has closed.
        driver_.WhenModal(L"PersonalInfoWnd", std::move(action));
        UINT code = popup.ShowModal();
        // Delivers what the pop-up posted to the main window, so the recorded messages are
        // complete when Run returns.
        driver_.Pump();
        return code;
    }
};

TEST_F(PersonalInfo, EachButtonAsksTheMainWindowAndClosesThePopup) {
    // Four buttons lead to three messages: the name and the arrow beside it both ask for the name
    // change.
    struct Case {
        LPCTSTR button;
        UINT message;
    } cases[] = {{L"change_password_btn", WM_UI_CHANGE_PASSWORD},
                 {L"logout_btn", WM_UI_LOGOUT_CONFIRM},
                 {L"account_name_btn", WM_UI_CHANGE_USER_NAME},
                 {L"expand_btn", WM_UI_CHANGE_USER_NAME}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.button));
        // Each case starts with an empty record, so the single message expected below belongs to
        // this click.
        main_.messages.clear();
        UINT code = Run([&](UiWindow& window) {
            EXPECT_EQ(window.Text(L"account_name_btn"), L"李雷");
            EXPECT_EQ(window.Control(L"account_name_btn")->GetToolTip(), L"李雷");
            EXPECT_TRUE(window.IsControlEnabled(L"account_name_btn"));
            EXPECT_TRUE(window.IsControlVisible(L"expand_btn"));
            EXPECT_EQ(window.Text(L"account_id_label"), L"账号：13800138000");
            EXPECT_EQ(window.Text(L"change_password_btn"), L"修改密码");
            EXPECT_EQ(window.Text(L"logout_btn"), L"注销登录");
            EXPECT_TRUE(window.Click(c.button));
        });
        EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_DEFAULT));
        // Asserted rather than expected, since the lines below index the first message.
        ASSERT_EQ(main_.messages.size(), 1u);
        EXPECT_EQ(main_.messages[0].message, c.message);
        EXPECT_EQ(main_.messages[0].wParam, 0u);
        EXPECT_EQ(main_.messages[0].lParam, 0);
    }
}

TEST_F(PersonalInfo, AnEnterpriseAccountCannotOpenTheNameChange) {
    // Replaces the personal account from SetUp before the pop-up is built, so the window sees an
    // enterprise user from the start.
    SignIn(false);
    UINT code = Run([&](UiWindow& window) {
        EXPECT_FALSE(window.IsControlEnabled(L"account_name_btn"));
        EXPECT_FALSE(window.IsControlVisible(L"expand_btn"));
        EXPECT_TRUE(window.Click(L"account_name_btn")) << "a disabled button takes the click";
        // Pumping gives a wrongly accepted click the chance to close the window before IsOpen is
        // checked.
        driver_.Pump();
        EXPECT_TRUE(window.IsOpen()) << "and does nothing";
        EXPECT_TRUE(window.Click(L"logout_btn"));
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_DEFAULT));
    // Comparing the whole list also proves that the click on the disabled name button posted
    // nothing.
    EXPECT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_LOGOUT_CONFIRM});
}

TEST_F(PersonalInfo, TheLeftArrowKeyAndLosingTheFocusCloseItWithOneAndPostNothing) {
    EXPECT_EQ(Run([&](UiWindow& window) { EXPECT_TRUE(window.PressKey(VK_LEFT)); }),
              static_cast<UINT>(CLOSE_CODE_DEFAULT));
    // A second top-level window gives the focus somewhere to go; it borrows the alert's layout
    // because its content does not matter.
    uitest::PlainWnd elsewhere(L"ElsewhereWnd", L"AlertWnd.xml");
    ASSERT_TRUE(elsewhere.Open(nullptr, RECT{0, 0, 200, 100}));
    EXPECT_EQ(Run([&](UiWindow& window) {
                  // The pop-up can only lose the focus if it has it, so this is checked before the
                  // focus is moved.
                  ASSERT_EQ(GetFocus(), window.Handle());
                  SetFocus(elsewhere.GetHWND());  // a click elsewhere
              }),
              static_cast<UINT>(CLOSE_CODE_DEFAULT));
    DestroyWindow(elsewhere.GetHWND());
    EXPECT_TRUE(main_.messages.empty());
}

// The pop-up's own handler sees Escape before the library would close the window with 0.
TEST_F(PersonalInfo, EscapeClosesItWithOne) {
    EXPECT_EQ(Run([&](UiWindow& window) { EXPECT_TRUE(window.PressKey(VK_ESCAPE)); }),
              static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_TRUE(main_.messages.empty());
}

// ---- CChangePasswordWnd --------------------------------------------------------------------

class ChangePassword : public AccountWindows {
protected:
    // Runs the window as the main window's handler does and returns its close code.
    UINT Run(std::function<void(UiWindow&)> action) {
        CChangePasswordWnd dialog(main_.GetHWND());
        if (dialog.Create(main_.GetHWND(), L"重置密码", kDialogStyle, kDialogExStyle) == nullptr)
            return static_cast<UINT>(-1);
        driver_.WhenModal(L"ChangePasswordWnd", std::move(action));
        // The call runs the modal loop and returns the close code, so the action is registered
        // before it. Nothing is pumped afterwards, unlike in the pop-up's Run, so a test that
        // reads posted messages has to pump first.
        return CBusinessLogic::CenterWindowOnMonitor(main_.GetHWND(), &dialog);
    }
    // Typed access to a button for the properties that the window helper's text and state checks
    // do not cover, such as its text colour.
    static DuiLib::CButtonUI* Button(UiWindow& window, LPCTSTR name) {
        return window.ControlAs<DuiLib::CButtonUI>(name, L"Button");
    }
};

TEST_F(ChangePassword, ItShowsTheAccountsNumberAndItsTexts) {
    EXPECT_EQ(Run([&](UiWindow& window) {
                  EXPECT_EQ(window.Text(L"mobile_edit"), kMobile);
                  EXPECT_EQ(window.Text(L"title_label"), L"修改密码");
                  EXPECT_EQ(window.Text(L"send_vcode_btn"), L"发送验证码");
                  // The caption changes length as the button goes from its first text to a
                  // countdown, so the width has to follow it.
                  EXPECT_TRUE(Button(window, L"send_vcode_btn")->GetAutoCalcWidth());
                  EXPECT_EQ(window.Text(L"tip_label"),
                            L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊符号");
                  EXPECT_EQ(window.Text(L"accept_btn"), L"确定");
                  EXPECT_EQ(window.Text(L"cancel_btn"), L"取消");
                  auto* vcode = window.ControlAs<DuiLib::CEditUI>(L"vcode_edit", L"Edit");
                  EXPECT_EQ(vcode->GetTipValue(), L"请输入验证码");
                  EXPECT_EQ(window.ControlAs<DuiLib::CEditUI>(L"password_edit", L"Edit")->GetTipValue(),
                            L"请设置新密码");
                  auto* error = window.ControlAs<DuiLib::CLabelUI>(L"label_ErrorMsg", L"Label");
                  EXPECT_TRUE(error->GetTextStyle() & DuiLib::DT_CENTER) << "centred unless in English";
                  EXPECT_TRUE(window.Click(L"cancel_btn"));
              }),
              CChangePasswordWnd::kClosedCode);
    // Opening and cancelling the window must not send a code by itself.
    EXPECT_TRUE(accounts_.CodeRequests().empty());
}

TEST_F(ChangePassword, ASentCodeCountsFiftyNineSecondsDown) {
    // Declared outside the action so that it is in place before the window starts its timer. The
    // countdown then moves with Advance, and the test need not wait a real minute.
    win32::testing::ManualClock clock;
    Run([&](UiWindow& window) {
        // An ASSERT inside an action leaves only the lambda; the test function itself carries on
        // after Run.
        ASSERT_TRUE(window.Click(L"send_vcode_btn"));
        // Checked without pumping, so the click itself must disable the button, before any reply
        // can be handled. This keeps a second request from being sent meanwhile.
        EXPECT_FALSE(window.IsControlEnabled(L"send_vcode_btn"));
        EXPECT_EQ(window.Text(L"send_vcode_btn"), L"发送中");
        ASSERT_TRUE(WaitForText(window, L"send_vcode_btn", L"重新发送(59)"));
        ASSERT_TRUE(WaitForText(window, L"label_ErrorMsg", L"验证码发送成功"));
        EXPECT_EQ(Button(window, L"send_vcode_btn")->GetTextColor(), 0xFFA7A7A7u);
        // After tick n the caption shows 59 - n, so 58 ticks bring it to 1. Pumping after every
        // step lets each tick be handled on its own.
        for (int tick = 1; tick <= 58; ++tick) {
            clock.Advance(1000ms);
            driver_.Pump();
        }
        EXPECT_EQ(window.Text(L"send_vcode_btn"), L"重新发送(1)");
        EXPECT_FALSE(window.IsControlEnabled(L"send_vcode_btn"));
        // The 59th tick reaches zero: the number disappears, the button can be used again and its
        // normal colour returns.
        clock.Advance(1000ms);
        driver_.Pump();
        EXPECT_EQ(window.Text(L"send_vcode_btn"), L"重新发送");
        EXPECT_TRUE(window.IsControlEnabled(L"send_vcode_btn"));
        EXPECT_EQ(Button(window, L"send_vcode_btn")->GetTextColor(), 0xFF09A3DCu);
        // Five more seconds would change the caption again if the timer were still running.
        clock.Advance(5000ms);
        driver_.Pump();
        EXPECT_EQ(window.Text(L"send_vcode_btn"), L"重新发送") << "the timer stopped";
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });

    // The backend checked the encrypted number and the signature against the request's id.
    std::vector<testsupport::CodeRequest> requests = accounts_.CodeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mobile, "13800138000");
    EXPECT_TRUE(requests[0].signValid);
    // The request id must start with the timestamp and an underscore; rfind at position 0 is a
    // starts-with test.
    EXPECT_EQ(requests[0].request.Header("RID").rfind(requests[0].timestamp + "_", 0), 0u);
    EXPECT_FALSE(requests[0].request.HasHeader("v-token")) << "the code request carries no token";
    EXPECT_TRUE(requests[0].request.secure);
}

// Only the first %d is replaced by the seconds; the %s, the %n and the second %d stay as plain
// text. Passed to a printf-style function, the same text would make %s and %n use arguments that
// were never given.
TEST_F(ChangePassword, TheCountdownTextIsNeverAFormat) {
    win32::testing::ManualClock clock;
    // Set up before Run, so the window finds the odd translation when it builds the countdown
    // caption.
    uitest::Translations odd({{"ReSend", "%s%n重发%d秒%d"}});
    Run([&](UiWindow& window) {
        ASSERT_TRUE(window.Click(L"send_vcode_btn"));
        ASSERT_TRUE(WaitForText(window, L"send_vcode_btn", L"%s%n重发59秒%d"));
        clock.Advance(1000ms);
        driver_.Pump();
        EXPECT_EQ(window.Text(L"send_vcode_btn"), L"%s%n重发58秒%d");
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
}

TEST_F(ChangePassword, ARefusedCodeRequestShowsWhyAndFreesTheButton) {
    // A refusal with a numeric code shows the server's own message. A reply without a usable code
    // and a failed HTTP status both fall back to the general text.
    struct Case {
        Reply reply;
        std::wstring shown;
    } cases[] = {
        {Reply::Json(R"({"Code":3001,"Message":"手机号未注册"})"), L"手机号未注册"},
        {Reply::Json(R"({"Code":"0"})"), L"发送验证码异常"},  // a Code that is no number is no success
        {Reply::Status(500), L"发送验证码异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.shown));
        // The answer is set before the window opens, so the click below is sure to meet it.
        accounts_.Answer(AccountEndpoints::kCodePath, c.reply);
        Run([&](UiWindow& window) {
            ASSERT_TRUE(window.Click(L"send_vcode_btn"));
            // The button being enabled again marks the reply as handled, and the label is read
            // only after that.
            ASSERT_TRUE(driver_.PumpUntil([&] { return window.IsControlEnabled(L"send_vcode_btn"); }, 20s));
            EXPECT_EQ(window.Text(L"label_ErrorMsg"), c.shown);
            EXPECT_EQ(window.Control(L"label_ErrorMsg")->GetToolTip(), c.shown);
            // A failed request starts no countdown, so the caption returns to the first-time text
            // and not to the resend one.
            EXPECT_EQ(window.Text(L"send_vcode_btn"), L"发送验证码");
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
    }
}

TEST_F(ChangePassword, TheConfirmButtonFollowsTheInputRulesOnceTypingHasBegun) {
    // The button needs exactly six digits and a password of 8 to 16 characters with a digit, a
    // capital and a small letter. The shown columns hold what is left after filtering and cutting,
    // and that is what gets judged: "Abc_def#12" loses two characters, becomes "Abcdef12" with
    // eight, and passes.
    struct Case {
        std::wstring code;
        std::wstring password;
        std::wstring codeShown;
        std::wstring passwordShown;
        bool enabled;
    } cases[] = {
        {L"123456", L"Abcdef12", L"123456", L"Abcdef12", true},
        {L"12345", L"Abcdef12", L"12345", L"Abcdef12", false},
        {L"abcdef", L"Abcdef12", L"abcdef", L"Abcdef12", false},  // six letters are no code
        {L"123456", L"Abcdefgh", L"123456", L"Abcdefgh", false},  // two classes
        {L"123456", L"Abc1234", L"123456", L"Abc1234", false},    // seven characters
        {L"123456", L"Abcdefgh12345678", L"123456", L"Abcdefgh12345678", true},
        {L"ab-12", L"Abcdef12", L"ab12", L"Abcdef12", false},
        {L"1234567", L"Abcdef12", L"123456", L"Abcdef12", true},                  // cut to six, then judged
        {L"123456", L"Abcdefgh123456789", L"123456", L"Abcdefgh12345678", true},  // cut to 16
        {L"123456", L"Abc_def#12", L"123456", L"Abcdef12", true},  // only letters and digits stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.code + L" / " + c.password));
        Run([&](UiWindow& window) {
            EXPECT_TRUE(window.Type(L"vcode_edit", c.code));
            EXPECT_TRUE(window.Type(L"password_edit", c.password));
            EXPECT_EQ(window.Text(L"vcode_edit"), c.codeShown);
            EXPECT_EQ(window.Text(L"password_edit"), c.passwordShown);
            // Writing a filtered text back into an edit can move its caret, which would put the
            // next typed character in the wrong place.
            long start = 0, end = 0;
            window.ControlAs<DuiLib::CEditUI>(L"password_edit", L"Edit")->GetSel(start, end);
            EXPECT_EQ(end, static_cast<long>(c.passwordShown.size())) << "the caret stays at the end";
            EXPECT_EQ(window.IsControlEnabled(L"accept_btn"), c.enabled);
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
    }
}

TEST_F(ChangePassword, APastedCodeKeepsItsFirstSixDigits) {
    Run([&](UiWindow& window) {
        auto* vcode = window.ControlAs<DuiLib::CEditUI>(L"vcode_edit", L"Edit");
        ASSERT_TRUE(window.Click(L"vcode_edit"));
        // Puts all 20 characters in at once, so the handler must drop 14 in one go, whereas typing
        // exceeds the limit by one at a time.
        vcode->SetReplaceSel(L"12345678901234567890");
        window.Manager()->SendNotify(vcode, DuiLib::DUI_MSGTYPE_TEXTCHANGED);  // what a paste raises
        EXPECT_EQ(window.Text(L"vcode_edit"), L"123456");
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
}

TEST_F(ChangePassword, BeforeAnyTypingAClickRunsTheChecksInOrder) {
    // Each row passes the checks before the one it fails: no code, then no password, then eight
    // small letters that lack a capital and a digit. The last message ends in 特殊字符, while the hint
    // under the input says 特殊符号, so the two texts are not interchangeable.
    struct Case {
        std::wstring code;
        std::wstring password;
        LPCTSTR focused;
        std::wstring shown;
    } cases[] = {
        {L"", L"", L"vcode_edit", L"请输入6位验证码"},
        {L"123456", L"", L"password_edit", L"请输入新密码"},
        {L"123456", L"abcdefgh", L"password_edit",
         L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.shown));
        Run([&](UiWindow& window) {
            // Texts set from code, as a skin could give them, raise no typing.
            window.Control(L"vcode_edit")->SetText(c.code.c_str());
            window.Control(L"password_edit")->SetText(c.password.c_str());
            EXPECT_TRUE(window.IsControlEnabled(L"accept_btn")) << "the skin's state";
            EXPECT_TRUE(window.Click(L"accept_btn"));
            EXPECT_EQ(window.Text(L"label_ErrorMsg"), c.shown);
            // The error also becomes the tooltip of the input at fault, which receives the focus
            // as well.
            EXPECT_EQ(window.Control(c.focused)->GetToolTip(), c.shown);
            EXPECT_TRUE(window.HasFocus(c.focused));
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
    }
    // All three clicks were stopped in the window, so no reset reached the backend.
    EXPECT_TRUE(accounts_.Resets().empty());
}

TEST_F(ChangePassword, AResetSendsTheEncryptedPasswordAndEndsAfterThreeSeconds) {
    // Recorded inside the action, because the window is already gone when Run returns.
    bool waitedWithTheText = false;
    UINT code = Run([&](UiWindow& window) {
        EXPECT_TRUE(window.Type(L"vcode_edit", L"246810"));
        EXPECT_TRUE(window.Type(L"password_edit", L"Secret2024"));
        EXPECT_TRUE(window.Click(L"accept_btn"));
        // The confirm button is off while the reset is under way, so a second click cannot send it
        // twice.
        EXPECT_FALSE(window.IsControlEnabled(L"accept_btn"));
        ASSERT_TRUE(WaitForText(window, L"label_ErrorMsg", L"密码重置成功,请登录"));
        EXPECT_TRUE(g_bPasswordChangedHere);
        // At this moment the success text is up, the window is open and the main window has heard
        // nothing. The action clicks no button to close it, so the window has to end by itself.
        waitedWithTheText = window.IsOpen() && main_.messages.empty();
    });
    EXPECT_TRUE(waitedWithTheText) << "the text stays up while the reply waits";
    // Success ends with the same code as cancelling, so the caller cannot tell them apart by it.
    // The message posted to the main window is what reports the reset.
    EXPECT_EQ(code, CChangePasswordWnd::kClosedCode);
    // This fixture's Run does not pump after the modal loop, so the posted message is fetched
    // here.
    driver_.Pump();
    EXPECT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_PASSWORD_RESET_DONE});

    std::vector<testsupport::ResetRequest> resets = accounts_.Resets();
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].mobile, "13800138000");
    EXPECT_EQ(resets[0].newPassword, "Secret2024") << "decrypted with the test key";
    EXPECT_EQ(resets[0].request.body.find("Secret2024"), std::string::npos) << "never in the clear";
    EXPECT_EQ(resets[0].vcode, "246810");
    EXPECT_TRUE(resets[0].pwdLevelIsIntegerOne);
    // The reset carries the token from SignIn, whereas the request for a code goes out without
    // one.
    EXPECT_EQ(resets[0].token, "tok-1");
}

TEST_F(ChangePassword, ARefusedResetShowsWhyAndJudgesTheButtonAgain) {
    // Code 7001 has a fixed text of its own and the server's "code" is not shown. Code 5003 passes
    // the server's message through, and an HTTP failure gives the general text.
    struct Case {
        Reply reply;
        std::wstring shown;
    } cases[] = {
        {Reply::Json(R"({"Code":7001,"Message":"code"})"), L"验证码错误或已过期"},
        {Reply::Json(R"({"Code":5003,"Message":"新密码不能与旧密码相同"})"), L"新密码不能与旧密码相同"},
        {Reply::Status(500), L"重置密码异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.shown));
        accounts_.Answer(AccountEndpoints::kResetPath, c.reply);
        Run([&](UiWindow& window) {
            EXPECT_TRUE(window.Type(L"vcode_edit", L"135790"));
            EXPECT_TRUE(window.Type(L"password_edit", L"Secret2024"));
            EXPECT_TRUE(window.Click(L"accept_btn"));
            ASSERT_TRUE(WaitForText(window, L"label_ErrorMsg", c.shown));
            // Waited for separately, so the test does not depend on whether the text or the button
            // changes first. Both inputs still meet the rules, so judging them again enables the
            // button.
            ASSERT_TRUE(driver_.PumpUntil([&] { return window.IsControlEnabled(L"accept_btn"); }, 20s));
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
    }
    // A refused reset must leave no trace outside the window: neither the flag nor a message to
    // the main window.
    EXPECT_FALSE(g_bPasswordChangedHere);
    EXPECT_TRUE(main_.messages.empty());
}

TEST_F(ChangePassword, ThePasswordCanBeShownAndHidden) {
    Run([&](UiWindow& window) {
        // The input starts masked. The two eye buttons take turns, so one is visible at a time and
        // it always offers the opposite of the current state.
        auto* password = window.ControlAs<DuiLib::CEditUI>(L"password_edit", L"Edit");
        EXPECT_TRUE(password->IsPasswordMode());
        EXPECT_TRUE(window.Click(L"show_password_btn"));
        EXPECT_FALSE(password->IsPasswordMode());
        EXPECT_FALSE(window.IsControlVisible(L"show_password_btn"));
        EXPECT_TRUE(window.IsControlVisible(L"hide_password_btn"));
        EXPECT_TRUE(window.Click(L"hide_password_btn"));
        EXPECT_TRUE(password->IsPasswordMode());
        EXPECT_TRUE(window.IsControlVisible(L"show_password_btn"));
        EXPECT_FALSE(window.IsControlVisible(L"hide_password_btn"));
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
}

TEST_F(ChangePassword, TheFocusedInputGetsTheFocusFrame) {
    Run([&](UiWindow& window) {
        // Looks the colour up afresh on each call, because every click below moves the focus and
        // with it the highlighted frame.
        auto border = [&](LPCTSTR frame) { return window.Control(frame)->GetBorderColor(); };
        EXPECT_TRUE(window.Click(L"vcode_edit"));
        EXPECT_EQ(border(L"layout_vcode_edit"), 0xFF035BEDu);
        EXPECT_TRUE(window.Click(L"password_edit"));
        EXPECT_EQ(border(L"layout_vcode_edit"), 0xFFE8E8E8u);
        EXPECT_EQ(border(L"layout_pwd_edit"), 0xFF035BEDu);
        // Moving to a box without a frame shows that the old highlight is removed by losing the
        // focus, not by another frame taking over.
        EXPECT_TRUE(window.Click(L"mobile_edit"));
        EXPECT_EQ(border(L"layout_pwd_edit"), 0xFFE8E8E8u) << "the account number has no frame of its own";
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
}

// A reply that arrives after its window closed touches nothing (run under ASan in CI).
TEST_F(ChangePassword, RepliesAfterTheWindowClosedAreDropped) {
    for (const char* path : {AccountEndpoints::kCodePath, AccountEndpoints::kResetPath}) {
        SCOPED_TRACE(path);
        // The gate is shared between the test and the held reply, so the test decides when the
        // backend answers.
        auto gate = std::make_shared<testsupport::Gate>();
        Reply held = Reply::Json(R"({"Code":0,"Message":"ok"})");
        held.hold = gate;
        accounts_.Answer(path, held);
        // WaitFor is given a total number of requests, so the count so far is taken first and one
        // more is awaited.
        const size_t before = std::string(path) == AccountEndpoints::kCodePath
                                  ? accounts_.CodeRequests().size()
                                  : accounts_.Resets().size();
        EXPECT_EQ(Run([&](UiWindow& window) {
                      if (std::string(path) == AccountEndpoints::kCodePath) {
                          EXPECT_TRUE(window.Click(L"send_vcode_btn"));
                      } else {
                          EXPECT_TRUE(window.Type(L"vcode_edit", L"135790"));
                          EXPECT_TRUE(window.Type(L"password_edit", L"Secret2024"));
                          EXPECT_TRUE(window.Click(L"accept_btn"));
                      }
                      // The request must have reached the backend before the window closes;
                      // otherwise no reply would be on its way and the test would prove nothing.
                      EXPECT_TRUE(accounts_.WaitFor(path, before + 1));
                      EXPECT_TRUE(window.Click(L"cancel_btn"));
                  }),
                  CChangePasswordWnd::kClosedCode);
        // Released only after Run has returned, when the dialog, a local of Run, no longer exists.
        // The wait and the pump then let any late effect happen before the next pass or the final
        // checks.
        gate->Release();
        EXPECT_TRUE(net::WaitForIdleRequests(30s));
        driver_.Pump();
    }
    EXPECT_FALSE(g_bPasswordChangedHere) << "a reset nobody waits for any more is not taken as this client's";
    EXPECT_TRUE(main_.messages.empty());
}

// ---- CChangeUserNameWnd --------------------------------------------------------------------

class ChangeUserName : public AccountWindows {
protected:
    UINT Run(std::function<void(UiWindow&)> action) {
        // The dialog is given the current name, yet its input is expected to start empty.
        CChangeUserNameWnd dialog(L"李雷");
        if (dialog.Create(main_.GetHWND(), L"", kDialogStyle, kDialogExStyle) == nullptr)
            return static_cast<UINT>(-1);
        // This window goes by "ChangeUserName", without the Wnd ending that the other two names
        // have.
        driver_.WhenModal(L"ChangeUserName", std::move(action));
        return CBusinessLogic::CenterWindowOnMonitor(main_.GetHWND(), &dialog);
    }
};

TEST_F(ChangeUserName, TheNameKeepsSixLettersDigitsOrIdeographs) {
    // The limit counts characters that survive the filter, not bytes. From "韩梅abc!?。de" the three
    // punctuation marks go, seven characters remain, and the cut to six leaves "韩梅abcd". Saving is
    // possible as soon as one character is left.
    struct Case {
        std::wstring typed;
        std::wstring kept;
        bool saveEnabled;
    } cases[] = {
        {L"韩梅abc!?。", L"韩梅abc", true},     // the punctuation goes
        {L"韩梅abc!?。de", L"韩梅abcd", true},  // a seventh character is cut off
        {L"   ", L"", false},                   // blanks only
        {L"a b", L"ab", true},
        {L"Ｌｉ李", L"李", true},  // full-width letters are not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.typed));
        EXPECT_EQ(Run([&](UiWindow& window) {
                      EXPECT_EQ(window.Text(L"title_label"), L"修改姓名");
                      EXPECT_EQ(window.Text(L"tip_label"), L"90天内仅限修改一次，请尽量使用真实姓名");
                      EXPECT_EQ(window.Text(L"accept_btn"), L"保存");
                      EXPECT_EQ(window.Text(L"username_edit"), L"") << "the current name is not shown";
                      EXPECT_TRUE(window.Type(L"username_edit", c.typed));
                      EXPECT_EQ(window.Text(L"username_edit"), c.kept);
                      EXPECT_EQ(window.IsControlEnabled(L"accept_btn"), c.saveEnabled);
                      EXPECT_TRUE(window.Click(L"cancel_btn"));
                  }),
                  static_cast<UINT>(CLOSE_CODE_CANCEL));
    }
    // Typing alone sends nothing, and cancelling drops the typed name.
    EXPECT_TRUE(accounts_.NameChanges().empty());
}

TEST_F(ChangeUserName, ANameOfMoreThanTwentyBytesIsRefusedBeforeItIsSent) {
    // A name the skin could start the box with: eleven ideographs are 22 bytes in GBK.
    Run([&](UiWindow& window) {
        // Typing stops at six characters and could never reach the byte limit, so the text is set
        // from code. Eleven ideographs at two bytes each exceed 20 even without the blanks around
        // them.
        window.Control(L"username_edit")->SetText(L" 一二三四五六七八九十百 ");
        // Text set from code does not count as typing, so the button has to be enabled by hand.
        window.Control(L"accept_btn")->SetEnabled(true);
        EXPECT_TRUE(window.Click(L"accept_btn"));
        EXPECT_EQ(window.Text(L"error_label"), L"长度限制20字符以内");
        EXPECT_EQ(window.Control(L"error_label")->GetToolTip(), L"长度限制20字符以内");
        EXPECT_TRUE(window.HasFocus(L"username_edit"));
        // The refusal leaves the button on, which the second click below relies on.
        EXPECT_TRUE(window.IsControlEnabled(L"accept_btn"));

        // Exactly 20 is still allowed. The same ten ideographs take 30 bytes in UTF-8, so the
        // limit must be measured in GBK.
        window.Control(L"username_edit")->SetText(L"一二三四五六七八九十");  // 20 bytes
        EXPECT_TRUE(window.Click(L"accept_btn"));
        EXPECT_EQ(window.Text(L"error_label"), L"") << "the error is cleared";
        // No cancel click follows: the backend accepts the name and that reply closes the window.
        EXPECT_TRUE(accounts_.WaitFor(AccountEndpoints::kNamePath, 1));
    });
    // One request in total also proves that the refused first click sent nothing.
    ASSERT_EQ(accounts_.NameChanges().size(), 1u);
    EXPECT_EQ(accounts_.NameChanges()[0].name, "一二三四五六七八九十");
}

TEST_F(ChangeUserName, AnAcceptedNameBecomesTheSessionsAndClosesTheWindow) {
    EXPECT_EQ(Run([&](UiWindow& window) {
                  EXPECT_TRUE(window.Type(L"username_edit", L"韩梅梅"));
                  EXPECT_TRUE(window.Click(L"accept_btn"));
                  // The action ends here with the window still waiting; the accepted reply closes
                  // it and supplies the accept code.
                  EXPECT_FALSE(window.IsControlEnabled(L"accept_btn"));
              }),
              static_cast<UINT>(CLOSE_CODE_ACCEPT));
    // The new name is taken into the session without a new sign-in.
    EXPECT_EQ(gdata::GlobalData::getInstance().getLoginInfo()->UserName, L"韩梅梅");
    ASSERT_EQ(accounts_.NameChanges().size(), 1u);
    EXPECT_EQ(accounts_.NameChanges()[0].name, "韩梅梅");
    EXPECT_EQ(accounts_.NameChanges()[0].token, "tok-1");
}

TEST_F(ChangeUserName, ARefusalOrAFailedRequestShowsItsText) {
    // A 502 is shown with the same text as a 504, including the number 504. A reply without a Code
    // is treated like a failed request and its Message is ignored, so only a real refusal shows
    // the server's words.
    struct Case {
        Reply reply;
        std::wstring shown;
    } cases[] = {
        {Reply::Json(R"({"Code":3005,"Message":"90天内只能修改一次"})"), L"90天内只能修改一次"},
        {Reply::Status(504), L"504:网络请求超时，请稍后重试"},
        {Reply::Status(502), L"504:网络请求超时，请稍后重试"},
        {Reply::Status(500), L"网络连接失败: 未知错误"},
        {Reply::Json(R"({"Message":"no code"})"), L"网络连接失败: 未知错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.shown));
        accounts_.Answer(AccountEndpoints::kNamePath, c.reply);
        Run([&](UiWindow& window) {
            EXPECT_TRUE(window.Type(L"username_edit", L"韩梅梅"));
            EXPECT_TRUE(window.Click(L"accept_btn"));
            ASSERT_TRUE(WaitForText(window, L"error_label", c.shown));
            // The error text and the button are awaited one after the other, and the focus is
            // checked last, when the name can be corrected and sent again.
            ASSERT_TRUE(driver_.PumpUntil([&] { return window.IsControlEnabled(L"accept_btn"); }, 20s));
            EXPECT_TRUE(window.HasFocus(L"username_edit"));
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
    }
    // None of the refusals may change the name held by the session.
    EXPECT_EQ(gdata::GlobalData::getInstance().getLoginInfo()->UserName, L"李雷");
}

TEST_F(ChangeUserName, AReplyAfterTheWindowClosedLeavesTheWindowAlone) {
    auto gate = std::make_shared<testsupport::Gate>();
    Reply held = Reply::Json(R"({"Code":0,"Message":"ok"})");
    held.hold = gate;
    accounts_.Answer(AccountEndpoints::kNamePath, held);
    EXPECT_EQ(Run([&](UiWindow& window) {
                  EXPECT_TRUE(window.Type(L"username_edit", L"韩梅梅"));
                  EXPECT_TRUE(window.Click(L"accept_btn"));
                  // Makes sure that the backend has the name before the window is cancelled, so a
                  // late reply really exists.
                  EXPECT_TRUE(accounts_.WaitFor(AccountEndpoints::kNamePath, 1));
                  EXPECT_TRUE(window.Click(L"cancel_btn"));
              }),
              static_cast<UINT>(CLOSE_CODE_CANCEL));
    // The dialog is gone by now, so whatever the reply does next has to work without it. Waiting
    // and then pumping completes that work before the session is read.
    gate->Release();
    EXPECT_TRUE(net::WaitForIdleRequests(30s));
    driver_.Pump();
    // The backend took the name, so the session follows it; the closed window is not touched.
    EXPECT_EQ(gdata::GlobalData::getInstance().getLoginInfo()->UserName, L"韩梅梅");
}

}  // namespace
