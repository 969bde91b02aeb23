// The login window's pages and messages, run through the start-up loop: every page switch and
// what it shows, the reason a main window closed, a launch link handed over while the window is
// open, the engine's notices, the input frames, the agreement line's links and the input rules
// of every form (filters, lengths, caret, the enable rule of each submit button).

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/CopyDataLink.h"
#include "ui/LoginWindowFixture.h"
#include "ui/login/LoginMessages.h"
#include "ui/login/LoginPages.h"
#include "win32/testing/ProcessRecords.h"

namespace {

using testsupport::LoginEndpoints;
using uitest::EditOf;
using uitest::LoginFormOf;
using uitest::ProgramRun;
using uitest::Retype;
using uitest::UiWindow;
using namespace std::chrono_literals;

// Drives a login window through its controls and messages, then checks what the window shows and
// what the test backend, the shell record and the log received. Each test passes one or more
// drives to RunProgram, which hands every drive the window it works on. Whatever the start-up
// reads, such as a remembered account, an engine result or a module path, has to be set before
// RunProgram is called. Results that arrive through the message loop are awaited with PumpUntil or
// Settle, while direct effects of a click are checked at once. Several tests walk through a table
// in one window, so their rows depend on the state the rows before them left.
class LoginPagesTest : public uitest::LoginWindowTest {
protected:
    // Called before RunProgram, so that the window finds the account when it starts. The store is
    // closed again first, which leaves the database to the program.
    void SeedRememberedAccount(const std::string& id, const std::string& password) {
        auto store = OpenStore();
        ASSERT_TRUE(store->SaveLoginUser(id, password, 1));
        store->CloseDB();
    }
    // Enters an account that passes the input rules: eleven digits, and eight characters with
    // upper case, lower case and digits. It returns right after the click, so callers wait with
    // Closed() for the sign-in to end.
    static void SignIn(UiWindow& login) {
        UI_DO(login.Type(L"edit_UserName", L"13800138000"));
        UI_DO(login.Type(L"edit_Password", L"Abcdef12"));
        UI_DO(login.Click(L"btn_Login"));
    }
    // Pumps messages while it waits, because the window can only close if its messages are
    // handled. The result is returned, not asserted, so that the caller's own line reports a
    // failure.
    bool Closed(UiWindow& login) {
        return PumpUntil([&] { return !login.IsOpen(); });
    }
};

TEST_F(LoginPagesTest, EveryPageSwitchShowsItsLayoutsAndSettingButtons) {
    // One click and the complete state expected after it. The click acts on the page the previous
    // row left, so rows cannot be reordered or removed on their own.
    struct Step {
        const wchar_t* click;  // nullptr: the first page
        int page;
        int mode;
        const wchar_t* header;  // the one of logo_layout, newuser_layout, verify_layout shown
        bool back;
        bool settings;  // btn_setting and btn_network_detection
    };
    // The rows form one path through a single window. The mode is checked beside the page because
    // the proxy page keeps the mode it was opened from: opened from the verify page it still has
    // LOGIN_MODE_VERIFY_NEW, and that decides where btn_setting_back leads.
    const Step steps[] = {
        {nullptr, PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
        {L"btn_ForgetPwd", PAGE_RESET_PASSWORD, LOGIN_MODE_PASSWORD, L"logo_layout", true, false},
        {L"btn_Return", PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
        {L"btn_setting", PAGE_PROXY, LOGIN_MODE_PASSWORD, L"logo_layout", true, false},
        {L"cancle_proxy_set", PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
        {L"btn_RegUser", PAGE_SIGN_UP, LOGIN_MODE_SIGN_UP, L"newuser_layout", true, false},
        {L"btn_wlc_joinmeeting", PAGE_VERIFY, LOGIN_MODE_VERIFY_NEW, L"verify_layout", true, true},
        {L"btn_wlc_setting", PAGE_PROXY, LOGIN_MODE_VERIFY_NEW, L"logo_layout", true, false},
        // Leaving the proxy page in a verify mode returns to the verify page.
        {L"btn_setting_back", PAGE_VERIFY, LOGIN_MODE_VERIFY_NEW, L"verify_layout", true, true},
        {L"btn_wlc_login", PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
        {L"btn_change_login_way", PAGE_LOGIN, LOGIN_MODE_SMS_CODE, L"logo_layout", false, true},
        // The proxy page returns to the way of login that was shown.
        {L"btn_setting", PAGE_PROXY, LOGIN_MODE_SMS_CODE, L"logo_layout", true, false},
        {L"btn_setting_back", PAGE_LOGIN, LOGIN_MODE_SMS_CODE, L"logo_layout", false, true},
        {L"btn_change_login_way", PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
        {L"btn_RegUser", PAGE_SIGN_UP, LOGIN_MODE_SIGN_UP, L"newuser_layout", true, false},
        {L"btn_setting_back", PAGE_LOGIN, LOGIN_MODE_PASSWORD, L"logo_layout", false, true},
    };
    RunProgram([&](UiWindow& login) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.click ? uitest::Narrow(step.click) : "first page");
            if (step.click)
                UI_DO(login.Click(step.click));
            CLoginForm* form = LoginFormOf(login);
            EXPECT_EQ(form->GetCurrentPage(), step.page);
            EXPECT_EQ(form->GetLoginMode(), step.mode);
            // Exactly one of the three headers may be visible. The names are compared as strings,
            // since equal literals need not share an address.
            for (const wchar_t* header : {L"logo_layout", L"newuser_layout", L"verify_layout"})
                EXPECT_EQ(login.IsControlVisible(header), std::wstring(header) == step.header)
                    << uitest::Narrow(header);
            EXPECT_EQ(login.IsControlVisible(L"btn_setting_back"), step.back);
            EXPECT_EQ(login.IsControlVisible(L"btn_setting"), step.settings);
            EXPECT_EQ(login.IsControlVisible(L"btn_network_detection"), step.settings);
            const bool codeWay = step.mode == LOGIN_MODE_SMS_CODE;
            // The two input layouts exclude each other. The switch button names the way it leads
            // to, not the one shown: in code mode it offers the password login, and the other way
            // round.
            if (step.page == PAGE_LOGIN) {
                EXPECT_EQ(login.IsControlVisible(L"layout_LoginByVCode"), codeWay);
                EXPECT_EQ(login.IsControlVisible(L"layout_LoginByPasswrod"), !codeWay);
                EXPECT_EQ(login.Text(L"btn_change_login_way"), codeWay ? L"密码登录" : L"验证码登录");
                EXPECT_FALSE(login.IsControlVisible(L"vcode_layout")) << "no captcha was asked";
            }
        }
    });
}

// The link carries a meeting number and the account is complete, so the failed authentication is
// the one thing that holds the sign-in back.
TEST_F(LoginPagesTest, AJoinLinkSignsInWithTheRememberedAccountOnlyOnceTheEngineIsAuthenticated) {
    SeedRememberedAccount("13800138000", "Abcdef12");
    HLVSDK::testing::SetAuthResult(2);  // the start-up authentication fails: no sign-in starts
    RunProgram(
        [&](UiWindow& login) {
            // First the authentication call has to happen, then Settle() lets its result be
            // handled. Without both, finding no sign-in would only show that the test looked too
            // early.
            ASSERT_TRUE(PumpUntil([] { return HLVSDK::testing::CallCount("auth.SDKAuth") == 1; }));
            Settle();
            CLoginForm* form = LoginFormOf(login);
            EXPECT_EQ(form->GetCurrentPage(), PAGE_LOGIN);
            EXPECT_EQ(form->GetLoginMode(), LOGIN_MODE_JOIN_BY_NUMBER);
            EXPECT_EQ(login.Text(L"edit_UserName"), L"13800138000");
            EXPECT_TRUE(login.IsControlVisible(L"btn_clear_username"));
            EXPECT_FALSE(login.IsControlEnabled(L"btn_Login")) << "a join link's mode signs in by itself";
            UI_DO(login.Click(L"btn_setting"));
            EXPECT_FALSE(login.IsControlVisible(L"btn_setting_back")) << "no way back in a join link's mode";
            // Cancelling the proxy page also drops the link's mode. The remembered name and
            // password are still in the edits, so the login button is enabled at once under the
            // normal password rule.
            UI_DO(login.Click(L"cancle_proxy_set"));
            EXPECT_EQ(form->GetLoginMode(), LOGIN_MODE_PASSWORD);
            EXPECT_TRUE(login.IsControlEnabled(L"btn_Login"));
            // Checked last, so it covers the whole run, including the return to password mode.
            EXPECT_EQ(backend_->Logins(LoginEndpoints::kPasswordPath).size(), 0u);
        },
        {"OrsenTest", "--url=orsen://halvo.example/join?num=123456789"});
}

// The account is stored with an empty password, so the link cannot sign in by itself and the user
// has to verify a mobile number instead.
TEST_F(LoginPagesTest, AJoinLinkWithoutARememberedPasswordOpensTheVerifyPage) {
    SeedRememberedAccount("13800138000", "");
    ProgramRun run = RunProgram(
        [&](UiWindow& login) {
            EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_VERIFY);
            EXPECT_TRUE(login.IsControlVisible(L"verify_layout"));
            EXPECT_TRUE(login.IsControlVisible(L"edit_verify_mobile"));
        },
        {"OrsenTest", "--url=orsen://halvo.example/join?num=123456789"});
    // The single entry shows that no main window followed the login window.
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 0"}));
}

// Login and main windows alternate here. The main window after drive n closes with
// mainCloseCodes[n], and drive n + 1 finds that code as its reason. Six cases therefore need seven
// drives: the first one only signs in, and each later one checks the code before it.
TEST_F(LoginPagesTest, TheReasonThePreviousMainWindowClosedIsShownOnce) {
    struct Case {
        int mainCloseCode;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {CLOSE_CODE_SIGNED_IN_ELSEWHERE, L"你的账号在其他端登录，已被迫下线"},
        {CLOSE_CODE_IM_USER_NOT_FOUND, L"登录异常错误代码:4001"},
        {CLOSE_CODE_LOGIN_ERROR_4002, L"登录异常错误代码:4002"},
        {310, L""},  // accepted by the main window, no reason text
        {CLOSE_CODE_PASSWORD_CHANGED, L"账号密码已被修改"},
        {CLOSE_CODE_ACCOUNT_DELETED, L"账号已被销户"},
    };
    std::vector<Drive> drives;
    std::vector<int> mainCloseCodes;
    // No main window has closed yet, so the label must stay empty even after the pending messages
    // are handled. The sign-in then opens the main window that closes with the first case's code.
    drives.push_back([&](UiWindow& login) {
        Settle();
        EXPECT_EQ(login.Text(L"label_ErrorMsg"), L"") << "the first window has no reason";
        SignIn(login);
        EXPECT_TRUE(Closed(login));
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        mainCloseCodes.push_back(cases[i].mainCloseCode);
        const bool last = i + 1 == cases.size();
        // The drives run after this loop has ended, so i and last are captured by value. The
        // references stay valid because cases and the fixture outlive RunProgram.
        drives.push_back([&, i, last](UiWindow& login) {
            SCOPED_TRACE(cases[i].mainCloseCode);
            EXPECT_EQ(LoginFormOf(login)->GetReason(), cases[i].mainCloseCode);
            // A code without a text gives nothing to wait for; the checks after typing still
            // require an empty label for it.
            if (!cases[i].text.empty()) {
                ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == cases[i].text; }));
            }
            // Typing clears the text; the reason does not come back.
            UI_DO(login.Type(L"edit_UserName", L"13800138000"));
            EXPECT_EQ(login.Text(L"label_ErrorMsg"), L"");
            // Asks the window once more to show its reason, which must have been used up by now.
            // The message is posted, so it takes effect only when the loop runs, hence the
            // Settle() calls before the label is read.
            PostMessageW(login.Handle(), WM_LOGIN_SHOW_REASON, 0, 0);
            Settle();
            Settle();
            EXPECT_EQ(login.Text(L"label_ErrorMsg"), L"");
            // The last window does not sign in, so no further main window opens and no seventh
            // close code is needed.
            if (last)
                return;
            // The user name was typed above, so only the password and the click are left. SignIn()
            // would enter the name a second time, as Type() adds to the text already there.
            UI_DO(login.Type(L"edit_Password", L"Abcdef12"));
            UI_DO(login.Click(L"btn_Login"));
            EXPECT_TRUE(Closed(login));
        });
    }
    ProgramRun run = RunProgram(drives, mainCloseCodes);
    // Seven login windows and six main windows make 13, which is 2 * 6 + 1.
    EXPECT_EQ(run.windows.size(), 2 * cases.size() + 1);
}

TEST_F(LoginPagesTest, ALaunchLinkHandedOverWhileTheWindowIsOpenStartsTheSignIn) {
    RunProgram([&](UiWindow& login) {
        // Hands a link over through WM_COPYDATA. The message has to be sent, not posted, because
        // its data is valid only during the call; storage lives in this scope so that it lasts
        // until SendMessageW returns.
        auto handOver = [&](const std::wstring& link) {
            std::u16string storage;
            COPYDATASTRUCT record = MakeLaunchLinkRecord(link, storage);
            SendMessageW(login.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
        };
        // The host is not the one the usable links here have, so the key in the link is ignored
        // and the window stays in password mode.
        handOver(L"--url=orsen://elsewhere.example/join?vak=KEY");  // no usable link
        Settle();
        EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_PASSWORD);
        handOver(L"--url=orsen://halvo.example/join?vak=HANDED-OVER");
        // Read without pumping: the mode has already changed when SendMessageW returns. The
        // request itself goes out later and is awaited below.
        EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_LOGIN_KEY);
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kKeyPath, 1));
        EXPECT_TRUE(Closed(login));
    });
    // The key must arrive at the server exactly as the link gave it.
    EXPECT_EQ(backend_->Logins(LoginEndpoints::kKeyPath).at(0).vak, "HANDED-OVER");
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// Two separate runs: an identity that expires while the window is open, and an engine whose event
// registration fails at start-up.
TEST_F(LoginPagesTest, TheEnginesNoticesReachTheErrorLabel) {
    RunProgram([&](UiWindow& login) {
        // The expiry is raised only after the authentication has succeeded, so the label's text
        // can only stem from an identity that was valid before.
        ASSERT_TRUE(PumpUntil([] { return HLVSDK::testing::IsAuthenticated(); }));
        HLVSDK::testing::ExpireIdentity();
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == L"SDK认证过期"; }));
    });
    // Set after the first run has ended, so only the second start meets the failure. Its text is
    // already in the label when the drive begins, so nothing is awaited there.
    HLVSDK::testing::SetResult("auth.SetEvent", 1);
    RunProgram([&](UiWindow& login) {
        EXPECT_EQ(login.Text(L"label_ErrorMsg"), L"SDK初始化失败,请重新运行");
        EXPECT_TRUE(login.IsControlVisible(L"edit_UserName")) << "the window stays usable";
    });
}

TEST_F(LoginPagesTest, TheNetworkDetectionToolRunsOverTheLoginWindow) {
    RunProgram([&](UiWindow& login) {
        bool opened = false;
        // Registered before the click, because the click returns only after the modal tool has
        // closed; everything about the open tool is checked in this handler.
        Driver().WhenModal(L"CNetworkDetectioTool", [&](UiWindow& tool) {
            opened = true;
            EXPECT_EQ(GetWindow(tool.Handle(), GW_OWNER), login.Handle());
            EXPECT_FALSE(login.IsEnabled()) << "modal over the login window";
            // Posted, so that the handler can return before the tool window is destroyed.
            PostMessageW(tool.Handle(), WM_CLOSE, 0, 0);
        });
        UI_DO(login.Click(L"btn_network_detection"));
        // Guards against a handler that was never called, in which case its expectations would be
        // skipped without notice.
        EXPECT_TRUE(opened);
        EXPECT_TRUE(login.IsEnabled());
        UI_DO(login.Click(L"btn_RegUser"));
        EXPECT_FALSE(login.IsControlVisible(L"btn_network_detection"));
        UI_DO(login.Click(L"btn_wlc_joinmeeting"));
        EXPECT_TRUE(login.IsControlVisible(L"btn_network_detection")) << "also on the verify page";
    });
}

// The frame belongs to the layout around an edit, not to the edit itself. Each move of the focus
// is checked on the frame that was left as well, since a highlight that stayed behind would mark
// two inputs.
TEST_F(LoginPagesTest, TheFocusedInputsFrameIsHighlighted) {
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"edit_UserName"));
        EXPECT_EQ(login.Control(L"layout_edit_username")->GetBorderColor(), 0xFF035BEDu);
        UI_DO(login.Click(L"edit_Password"));
        EXPECT_EQ(login.Control(L"layout_edit_username")->GetBorderColor(), 0xFFD4D4D4u);
        EXPECT_EQ(login.Control(L"layout_LogonByPwd")->GetBorderColor(), 0xFF035BEDu);
        UI_DO(login.Click(L"btn_Login"));  // no frame: the old one goes
        EXPECT_EQ(login.Control(L"layout_LogonByPwd")->GetBorderColor(), 0xFFD4D4D4u);
    });
}

// Runs the window twice: with the built language file, whose two links must both open, and with a
// changed copy in which the first link is a file address. Only the shell record tells which clicks
// got through.
TEST_F(LoginPagesTest, OnlyWebAddressesOfTheAgreementLineGoToTheShell) {
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.ClickLink(L"label_register_agreement", 0));
        UI_DO(login.ClickLink(L"label_register_agreement", 1));
    });
    auto calls = win32::testing::ShellCalls();
    ASSERT_EQ(calls.size(), 2u);
    const std::wstring base = service_.WideBaseUrl();
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, base + L"app/privacy?zh-CN");
    EXPECT_EQ(calls[1].file, base + L"app/terms?zh-CN");

    // A language file whose line links to something else than a web address.
    const std::filesystem::path program = home_.Root() / "program";
    // HALVO_BINARY_DIR must be set in the environment, as the built skin and language file are
    // taken from there. Both go into a folder of the test's own, so the build's files stay
    // unchanged.
    const std::filesystem::path built = std::filesystem::path(std::getenv("HALVO_BINARY_DIR")) / "src";
    std::filesystem::create_directories(program / "locales");
    std::filesystem::copy_file(built / "Skin.zip", program / "Skin.zip");
    std::string language = testsupport::ReadFileBytes(built / "locales" / "zh-CN.lang");
    // Replaces one value, up to its closing quote, and leaves all other entries as built. If the
    // key were not found, the text would stay unchanged, both links would open and the count of
    // one call below would fail.
    language = std::regex_replace(
        language, std::regex(R"(key="RegisterAgreementTest" value="[^"]*")"),
        R"(key="RegisterAgreementTest" value="{a file:///etc/passwd}本地{/a}和{a https://terms.example/}条款{/a}")");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it. Binary mode keeps the bytes as they are.
    std::ofstream(program / "locales" / "zh-CN.lang", std::ios::binary) << language;
    // Moves the program into the new folder, so the next start loads the skin and the changed
    // language file from there.
    win32::testing::SetModulePath((program / "OrsenTest").wstring());
    // Drops the two calls of the first run, so the count below belongs to the second run alone.
    win32::testing::ClearProcessRecords();
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_RegUser"));
        UI_DO(login.ClickLink(L"label_register_agreement", 0));
        UI_DO(login.ClickLink(L"label_register_agreement", 1));
    });
    calls = win32::testing::ShellCalls();
    // Both links were clicked but one call was made; the log line checked below accounts for the
    // other.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, L"https://terms.example/");
    EXPECT_NE(LogText().find("link not opened: not a web address"), std::string::npos);
}

TEST_F(LoginPagesTest, EveryEditKeepsOnlyWhatItsFieldTakes) {
    // One input and what must be left of it. An empty open list stays on the page the earlier rows
    // opened.
    struct Case {
        std::vector<const wchar_t*> open;  // the clicks that show the edit
        const wchar_t* edit;
        std::wstring typed;
        std::wstring kept;
    };
    // Makes the proxy password 311 characters long, to show that this field neither filters nor
    // shortens it.
    const std::wstring longText(300, L'x');
    // Characters are filtered before the length is cut. "+86 138 0013 8000" becomes the 13 digits
    // 8613800138000 and then the first eleven, 86138001380; "Pass word_1234567890" loses the space
    // and the underscore and is cut from 18 to 16 characters. Only ASCII digits count: the
    // full-width one in the register code is dropped.
    const Case cases[] = {
        {{}, L"edit_UserName", L"138-0013 8000", L"13800138000"},
        {{}, L"edit_UserName", L"123456789012345678901", L"12345678901234567890"},
        {{}, L"edit_Password", L"Ab_c!d 12+", L"Abcd12"},
        {{}, L"edit_Password", L"Abcdefgh12345678X", L"Abcdefgh12345678"},
        {{L"btn_ForgetPwd"}, L"edit_Mobile", L"138-0013-8000a", L"13800138000"},
        {{}, L"edit_ResetPwdVCode", L"ab-12cd9", L"ab12cd"},
        {{}, L"edit_NewPassword", L"Pass word_1234567890", L"Password12345678"},
        {{L"btn_Return", L"btn_change_login_way"},
         L"edit_VCodeMobile",
         L"139 1234 5678 9012 3456 7",
         L"13912345678901234567"},
        {{}, L"edit_LoginVCode", L"1234567", L"123456"},
        {{L"btn_RegUser"}, L"edit_register_Mobile", L"1380013800099", L"13800138000"},
        {{}, L"edit_register_VCode", L"１23 456 7", L"234567"},
        {{L"btn_wlc_joinmeeting"}, L"edit_verify_mobile", L"+86 138 0013 8000", L"86138001380"},
        {{}, L"edit_verify_vcode", L"12.34.56.78", L"123456"},
        {{L"btn_wlc_setting", L"chk_proxy"}, L"edit_proxy_port", L"80a80x9", L"80809"},
        {{}, L"edit_proxy_server_name", L"proxy.example-1:x", L"proxy.example-1:x"},
        {{}, L"edit_proxy_username", L"a b@c.d", L"a b@c.d"},
        {{}, L"edit_proxy_password", L"p@ss word! " + longText, L"p@ss word! " + longText},
    };
    RunProgram([&](UiWindow& login) {
        for (const Case& c : cases) {
            // Cut to 30 characters, so that the long proxy password does not fill the failure
            // message.
            SCOPED_TRACE(uitest::Narrow(c.edit) + " " + uitest::Narrow(c.typed.substr(0, 30)));
            for (const wchar_t* click : c.open)
                UI_DO(login.Click(click));  // the proxy inputs take text only while its switch is on
            DuiLib::CEditUI* edit = EditOf(login, c.edit);
            ASSERT_NE(edit, nullptr);
            Retype(login, c.edit, c.typed);
            EXPECT_EQ(edit->GetText(), c.kept);
            // Starting from -1, a GetSel() that wrote nothing would fail the checks. Equal start
            // and end mean a caret without a selection, and it must sit behind the kept text, not
            // behind the longer typed one.
            long start = -1, end = -1;
            edit->GetSel(start, end);
            EXPECT_EQ(start, static_cast<long>(c.kept.size())) << "the caret stays at the end";
            EXPECT_EQ(end, static_cast<long>(c.kept.size()));
        }
    });
}

TEST_F(LoginPagesTest, EachSubmitButtonWaitsForItsForm) {
    // A row types only what changes; the other edits keep their text from earlier rows, so the
    // order of the rows matters.
    struct Case {
        std::vector<const wchar_t*> open;
        std::vector<std::pair<const wchar_t*, std::wstring>> typed;  // each edit emptied first
        const wchar_t* button;
        bool enabled;
    };
    // Password, code and verify forms accept any text that is not empty, even a single character.
    // The reset form checks content, and its rows spoil one field at a time and repair it in the
    // next: a mobile number starting with 2, a code of five characters, a password without upper
    // case, then one of seven characters. The sign-up form refuses ten digits and accepts eleven.
    const Case cases[] = {
        {{}, {{L"edit_UserName", L"1"}, {L"edit_Password", L""}}, L"btn_Login", false},
        {{}, {{L"edit_Password", L"x"}}, L"btn_Login", true},
        {{L"btn_change_login_way"},
         {{L"edit_VCodeMobile", L"1"}, {L"edit_LoginVCode", L""}},
         L"btn_Login",
         false},
        {{}, {{L"edit_LoginVCode", L"1"}}, L"btn_Login", true},
        {{L"btn_change_login_way", L"btn_ForgetPwd"},
         {{L"edit_Mobile", L"13800138000"},
          {L"edit_ResetPwdVCode", L"ab12cd"},
          {L"edit_NewPassword", L"Abcdef12"}},
         L"btn_RestPwd",
         true},
        {{}, {{L"edit_Mobile", L"23800138000"}}, L"btn_RestPwd", false},
        {{}, {{L"edit_Mobile", L"13800138000"}, {L"edit_ResetPwdVCode", L"ab12c"}}, L"btn_RestPwd", false},
        {{}, {{L"edit_ResetPwdVCode", L"ab12cd"}, {L"edit_NewPassword", L"abcdef12"}}, L"btn_RestPwd", false},
        {{}, {{L"edit_NewPassword", L"Abcde12"}}, L"btn_RestPwd", false},
        {{}, {{L"edit_NewPassword", L"Abcdefgh12345678"}}, L"btn_RestPwd", true},
        {{L"btn_Return", L"btn_RegUser"},
         {{L"edit_register_Mobile", L"1380013800"}, {L"edit_register_VCode", L"1"}},
         L"btn_register_verify",
         false},
        {{}, {{L"edit_register_Mobile", L"13800138000"}}, L"btn_register_verify", true},
        {{L"btn_wlc_joinmeeting"},
         {{L"edit_verify_mobile", L"1"}, {L"edit_verify_vcode", L""}},
         L"btn_verify_next",
         false},
        {{}, {{L"edit_verify_vcode", L"1"}}, L"btn_verify_next", true},
    };
    RunProgram([&](UiWindow& login) {
        for (const Case& c : cases) {
            // Names the last edit typed into, so every row needs at least one entry in typed.
            SCOPED_TRACE(uitest::Narrow(c.button) + " after " + uitest::Narrow(c.typed.back().first));
            for (const wchar_t* click : c.open)
                UI_DO(login.Click(click));
            for (const auto& [name, text] : c.typed)
                Retype(login, name, text);
            EXPECT_EQ(login.IsControlEnabled(c.button), c.enabled);
        }
        // The verify page's box is part of its form.
        UI_DO(login.Select(L"chk_auto_register", false));
        EXPECT_FALSE(login.IsControlEnabled(L"btn_verify_next"));
        UI_DO(login.Select(L"chk_auto_register", true));
        EXPECT_TRUE(login.IsControlEnabled(L"btn_verify_next"));
    });
}

// Enter takes a different way in than the button, so the password is checked here with the key:
// too long, too simple, then valid.
TEST_F(LoginPagesTest, EnterInThePasswordSignsInOnlyAValidAccount) {
    SeedRememberedAccount("13800138000", "Abcdefgh12345678X");  // 17 characters, from the store
    RunProgram([&](UiWindow& login) {
        DuiLib::CEditUI* password = EditOf(login, L"edit_Password");
        // The edit's limit of 16 applies to typing; a password loaded from the store is shown in
        // full. That is how 17 characters can be present when Enter is pressed.
        EXPECT_EQ(password->GetText(), L"Abcdefgh12345678X");
        UI_DO(login.Click(L"edit_Password"));
        UI_DO(login.PressKey(VK_RETURN));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN) << "17 characters sign nothing in";
        // Empties the edit key by key, since Type() adds to what is there.
        while (!password->GetText().empty())
            UI_DO(login.PressKey(VK_BACK));
        UI_DO(login.Type(L"edit_Password", L"abcdefgh"));
        UI_DO(login.PressKey(VK_RETURN));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN) << "no upper-case letter or digit";
        // Added to the eight letters this gives "abcdefghA1", ten characters with lower case,
        // upper case and a digit.
        UI_DO(login.Type(L"edit_Password", L"A1"));
        UI_DO(login.PressKey(VK_RETURN));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGGING_IN);
        EXPECT_TRUE(Closed(login));
    });
    auto logins = backend_->Logins(LoginEndpoints::kPasswordPath);
    // One request in total, so neither of the earlier Enter presses reached the server.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].password, "abcdefghA1");
}

}  // namespace
