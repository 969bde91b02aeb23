// The sign-in of the login window, run through the start-up loop: password, SMS code, the
// login key of a launch link and the verified sign-in (307), the backend's refusals with their
// texts, the captcha it may demand, the confirmation for another device, the password-change
// prompt, the meeting account's login and the rule that drops results of cancelled attempts.

#include <sys/stat.h>

#include "core/Crypto.h"
#include "db/StoreFixture.h"
#include "ui/LoginWindowFixture.h"
#include "ui/login/LoginPages.h"

namespace {

using testsupport::LoginEndpoints;
using testsupport::Reply;
using uitest::EditOf;
using uitest::LoginFormOf;
using uitest::ProgramRun;
using uitest::UiWindow;
using namespace std::chrono_literals;

// Held wide because it is typed into controls; the recorded requests and the store are compared
// with the narrow "13800138000". Tests that need a second account use 13900139000.
constexpr wchar_t kMobile[] = L"13800138000";
constexpr wchar_t kPassword[] = L"Abcdef12";

// The helpers act on the window that RunProgram hands to a test's script. The two waiting ones
// return a bool, so the caller decides whether a timeout ends its script (ASSERT) or is only
// recorded (EXPECT).
class LoginSignInTest : public uitest::LoginWindowTest {
protected:
    // Types the password form and presses the login button.
    static void SignInWithPassword(UiWindow& login, const std::wstring& mobile = kMobile,
                                   const std::wstring& password = kPassword) {
        UI_DO(login.Type(L"edit_UserName", mobile));
        UI_DO(login.Type(L"edit_Password", password));
        // The click comes last because it submits what the two fields hold at that moment.
        UI_DO(login.Click(L"btn_Login"));
    }
    // Waits for the sign-in to come back to the input page `page`.
    bool BackOnPage(UiWindow& login, int page) {
        // Only the current page is compared, so call this after a click that has left `page`;
        // btn_Login moves the form to PAGE_LOGGING_IN. The form is looked up anew on each poll,
        // and a missing one counts as "not yet" instead of being dereferenced.
        return PumpUntil([&] {
            CLoginForm* form = LoginFormOf(login);
            return form && form->GetCurrentPage() == page;
        });
    }
    bool Closed(UiWindow& login) {
        return PumpUntil([&] { return !login.IsOpen(); });
    }
    // The verify page of a join link without a remembered account, its number sent a code.
    void RequestVerifyCode(UiWindow& login) {
        // The caller must have started the program with a join link and no stored account,
        // otherwise another page is showing. The mode is the "new" one until the backend's reply
        // to the code request decides.
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_VERIFY);
        EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_VERIFY_NEW);
        UI_DO(login.Type(L"edit_verify_mobile", kMobile));
        UI_DO(login.Click(L"btn_verify_vcode"));
        // ASSERT needs a function returning void, and it leaves only this helper: after a failure
        // here the calling script still runs on.
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kVerifyCodePath, 1));
        // Waiting for the request alone would be too early, because the reply settles the login
        // mode and the callers check that mode right after this helper.
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_verify_ErrorMsg") == L"验证码发送成功"; }));
        UI_DO(login.Type(L"edit_verify_vcode", L"654321"));
    }
};

// Follows one successful sign-in through all it touches: the windows, the request body, the
// engine's login, the store and the log. The store and the log are read after the run has ended.
TEST_F(LoginSignInTest, APasswordSignInClosesWith218AndRemembersTheAccountProtected) {
    ProgramRun run = RunProgram([&](UiWindow& login) {
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN);
        // Selected before signing in, since the remember flag of 1 read from the store below
        // depends on it.
        UI_DO(login.Select(L"chk_rememberPwd"));
        SignInWithPassword(login);
        // Checked without a wait: the form must already be on the waiting page, with its cancel
        // button showing, when the click returns.
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGGING_IN);
        EXPECT_TRUE(login.IsControlVisible(L"btn_cancle_login"));
        EXPECT_TRUE(Closed(login));
    });
    // The main window follows the login window only after a sign-in; a login window that was
    // simply closed leaves its own entry alone in this list.
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 3", "main plain"}));
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));

    auto logins = backend_->Logins(LoginEndpoints::kPasswordPath);
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].mobile, "13800138000");
    EXPECT_EQ(logins[0].password, "Abcdef12");
    EXPECT_EQ(logins[0].body["PwdLevel"], 1);
    EXPECT_EQ(logins[0].body["Device"], 0);
    EXPECT_EQ(logins[0].body["Version"], "3.13.2");
    EXPECT_EQ(logins[0].body["Lang"], "zh-CN");
    EXPECT_FALSE(logins[0].body["DeviceUUID"].asString().empty());
    // isMember is used since operator[] on a non-const Json::Value would add the missing member
    // while looking for it.
    EXPECT_FALSE(logins[0].body.isMember("VCode")) << "no captcha was asked";
    EXPECT_EQ(logins[0].request.Header("v-token"), "");

    auto engineLogin = HLVSDK::testing::LastCall("auth.Login");
    ASSERT_TRUE(engineLogin);
    EXPECT_EQ(engineLogin->arguments, "1,li.lei@example.com,***,false");

    auto store = OpenStore();
    std::string id, password, localUser;
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ(id, "13800138000");
    EXPECT_EQ(password, "Abcdef12");
    int remember = 0;
    ASSERT_TRUE(store->GetRememberPwd(remember));
    EXPECT_EQ(remember, 1);
    // Opens the database directly with its key, past the store, so that the column is seen as it
    // was written. GetRememberUser above hands back the readable password and so cannot show how
    // it is kept.
    auto raw = dbtest::RawOpen(store->mainDatabasePath(), hidden::DatabaseKey());
    auto stored = dbtest::QueryTexts(*raw, "SELECT CryptText FROM LoginUser");
    ASSERT_EQ(stored.size(), 1u);
    // A substring search, so the password must not appear even as a part of a longer stored text.
    EXPECT_EQ(stored[0].find("Abcdef12"), std::string::npos) << "the password is stored protected";
    ASSERT_TRUE(store->getLocalUser(localUser));
    EXPECT_NE(localUser.find("u-1001"), std::string::npos);

    const std::string log = LogText();
    // This line has to be found first: on an empty log the two searches below for absent text
    // would pass without proving anything.
    EXPECT_NE(log.find("LoginForm Login Response Code 0"), std::string::npos);
    EXPECT_EQ(log.find("Abcdef12"), std::string::npos);
    EXPECT_EQ(log.find("session-token"), std::string::npos) << "nothing of the login data is logged";
}

}  // namespace

// All cases run through one login window, one after another, so each also shows that the refusal
// before it left the form usable. The store and the engine are checked once, after the last case.
TEST_F(LoginSignInTest, EachRefusalOfTheBackendShowsItsTextAndStoresNothing) {
    struct Case {
        const char* name;
        Reply reply;
        std::wstring text;
        // True for code 10004 alone, which shows no text and empties the password field instead.
        bool passwordEmptied;
    };
    // Code 10504 shows a language text although the reply says "wrong", while 20001 shows the
    // reply's own Message. The last row is a successful reply, but for 13900139000 while
    // 13800138000 was typed, and it must be refused like an error.
    const Case cases[] = {
        {"a code with a language text", Reply::Json(R"({"Code":10504,"Message":"wrong"})"),
         L"10504:验证码错误", false},
        {"a code without one", Reply::Json(R"({"Code":20001,"Message":"账号不存在"})"), L"账号不存在", false},
        {"the contact service", Reply::Json(R"({"Code":7001,"Message":"x"})"), L"通讯录服务错误", false},
        {"a wrong password", Reply::Json(R"({"Code":10004,"Message":"x"})"), L"", true},
        {"the proxy refused", Reply::Status(407), L"网络代理认证失败", false},
        {"a gateway error", Reply::Status(502), L"网络异常,请检查网络", false},
        {"a reply that is no JSON", Reply::Text("<html>", 200), L"网络异常,请检查网络", false},
        {"a reply without a code", Reply::Json(R"({"Message":"x"})"), L"网络异常,请检查网络", false},
        {"login data for another number",
         Reply::Json(
             uitest::JsonText(LoginEndpoints::SignedInReply("13900139000", "", "", Json::Value(), false))),
         L"登录失败", false},
    };
    RunProgram([&](UiWindow& login) {
        // The backend keeps the requests of earlier cases, so the awaited number is a running
        // total: 1 for the first case, 9 for the last.
        size_t sent = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            backend_->Answer(LoginEndpoints::kPasswordPath, c.reply);
            // Type adds to what a field already holds, so typing again without this check would
            // double the password. It is typed in the first case and again after the case that
            // emptied it.
            if (EditOf(login, L"edit_Password")->GetText().empty())
                UI_DO(login.Type(L"edit_Password", kPassword));
            if (login.Text(L"edit_UserName").empty())
                UI_DO(login.Type(L"edit_UserName", kMobile));
            UI_DO(login.Click(L"btn_Login"));
            ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kPasswordPath, ++sent));
            ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
            // Lets queued work finish before the form is read, so that a late change to the text
            // or the password field is not missed.
            Settle();
            EXPECT_EQ(login.Text(L"label_ErrorMsg"), c.text);
            EXPECT_EQ(login.Text(L"edit_Password").empty(), c.passwordEmptied);
            EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_PASSWORD);
        }
    });
    // The script returns with the window still open after nine refusals, and the run then ends
    // with the quit code and not with a sign-in code.
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_QUIT}));
    auto store = OpenStore();
    std::string id, password, localUser;
    EXPECT_FALSE(store->GetRememberUser(id, password));
    EXPECT_FALSE(store->getLocalUser(localUser));
    EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 0);
}

// The Base64 text of bytes, as the backend sends an image.
std::string Base64Of(const std::string& bytes) {
    // The length is passed explicitly and the bytes are cast to unsigned, so values above 0x7F,
    // such as the 0xFF these images start with, go through unchanged.
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Two sign-ins are refused with a captcha each and the third succeeds. Each round checks the file
// behind the shown image, and the second also checks that the first round's file is gone.
TEST_F(LoginSignInTest, ACaptchaDemandShowsTheImageFromThePrivateTemporaryFolderAndTheNextLoginAnswersIt) {
    // The space after \xD8 ends the hex escape; without it the "f" of "first" would be read as
    // another hex digit.
    const std::string image = "\xFF\xD8 first image";
    const std::string second = "\xFF\xD8 second image";
    // Overwritten in every round: inside the loop it names the image of the round before, and
    // after the loop the second and last one.
    std::wstring firstFile;
    RunProgram([&](UiWindow& login) {
        struct Case {
            std::string vcodeImg;
            std::string bytes;
        };
        // With a prefix only what follows the first comma is the image; without one all of it.
        const Case cases[] = {{"data:image/jpeg;base64," + Base64Of(image), image},
                              {Base64Of(second), second}};
        size_t sent = 0;
        for (const Case& c : cases) {
            Json::Value reply;
            reply["Code"] = 4010;
            reply["Message"] = "captcha";
            reply["Data"]["VCodeImg"] = c.vcodeImg;
            backend_->Answer(LoginEndpoints::kPasswordPath, Reply::Json(uitest::JsonText(reply)));
            // The number and password stay in the form after a captcha demand, so the second round
            // adds only the captcha answer. That answer is refused too, with a new image.
            if (sent == 0) {
                SignInWithPassword(login);
            } else {
                UI_DO(login.Type(L"edit_vcode", L"zz99"));
                UI_DO(login.Click(L"btn_Login"));
            }
            ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kPasswordPath, ++sent));
            ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
            Settle();
            EXPECT_TRUE(login.IsControlVisible(L"vcode_layout"));
            EXPECT_EQ(login.Control(L"layout_LoginByPasswrod")->GetFixedHeight(), 185);
            // The label's background is the path of the image file, which lets the test read back
            // exactly what is shown.
            const std::wstring file = login.Control(L"vcode_label")->GetBkImage();
            ASSERT_FALSE(file.empty());
            const std::filesystem::path path(file);
            EXPECT_EQ(path.parent_path(), home_.Temp()) << "written only into the private temporary folder";
            // Comparing bytes shows that the prefix was cut off: had "data:image/jpeg;base64,"
            // been decoded along with the rest, the content would differ.
            EXPECT_EQ(testsupport::ReadFileBytes(path), c.bytes);
            struct stat facts {};
            ASSERT_EQ(stat(path.c_str(), &facts), 0);
            // The mask removes the file type bits, leaving the permissions: the owner may read and
            // write the file, and below only the owner may enter the folder.
            EXPECT_EQ(facts.st_mode & 0777, 0600u);
            ASSERT_EQ(stat(path.parent_path().c_str(), &facts), 0);
            EXPECT_EQ(facts.st_mode & 0777, 0700u);
            // The first round has no earlier image. In the second the old path must not exist, so
            // writing the new image under the same name would fail here as well.
            if (!firstFile.empty()) {
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(firstFile)))
                    << "the old image goes";
            }
            firstFile = file;
            // The captcha is part of the password form now.
            EXPECT_EQ(login.IsControlEnabled(L"btn_Login"), !login.Text(L"edit_vcode").empty());
        }
        // Index 1 is the second round's request, the first one sent with a captcha answer.
        EXPECT_EQ(backend_->Logins(LoginEndpoints::kPasswordPath)[1].body["VCode"], "zz99");
        UI_DO(login.Click(L"edit_vcode"));
        // Four presses empty a field of at most four characters, whatever the second refusal left
        // in it. Typing below adds to the text, so the field has to be empty first.
        for (int i = 0; i < 4; ++i)
            UI_DO(login.PressKey(VK_BACK));
        EXPECT_FALSE(login.IsControlEnabled(L"btn_Login"));
        // Five characters are typed to reach the limit; the fifth is dropped and "ab12" remains.
        UI_DO(login.Type(L"edit_vcode", L"ab12x"));
        EXPECT_EQ(login.Text(L"edit_vcode"), L"ab12") << "four characters at most";
        EXPECT_TRUE(login.IsControlEnabled(L"btn_Login"));
        // Removes the captcha reply, so the backend answers with its normal sign-in again.
        backend_->ClearAnswer(LoginEndpoints::kPasswordPath);
        UI_DO(login.Click(L"btn_Login"));
        EXPECT_TRUE(Closed(login));
    });
    auto logins = backend_->Logins(LoginEndpoints::kPasswordPath);
    // Two refused requests and the accepted one, so index 2 is the final sign-in.
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[2].body["VCode"], "ab12") << "the captcha answer goes as typed, not encrypted";
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
    // By now firstFile names the second image, the one still in use when the window closed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(firstFile))) << "no image is left behind";
}

// The same window declines the confirmation once and accepts it the next time. Declining must lead
// back to the login page without reaching the engine, and accepting must finish the sign-in.
TEST_F(LoginSignInTest, TheUserDecidesWhetherToSignTheOtherDeviceOut) {
    backend_->SetKickingConfirm(true);
    RunProgram([&](UiWindow& login) {
        bool asked = false;
        // The handler is set before the sign-in starts, because it has to be in place when the
        // modal window opens.
        Driver().WhenModal(L"GeneralConfirmWnd", [&](UiWindow& confirm) {
            asked = true;
            UI_DO(confirm.Click(L"cancel_btn"));
        });
        SignInWithPassword(login);
        // Both conditions are needed: the flag proves that the question was really put, and the
        // page that the form came back after the answer.
        ASSERT_TRUE(PumpUntil([&] { return asked && LoginFormOf(login)->GetCurrentPage() == PAGE_LOGIN; }));
        Settle();
        EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 0) << "declined: no meeting login";

        // The declined attempt left nothing to drop: the next one goes through.
        asked = false;
        // Set again for the second attempt, this time to accept. The flag was cleared before it,
        // so the check at the end speaks of this second question.
        Driver().WhenModal(L"GeneralConfirmWnd", [&](UiWindow& confirm) {
            asked = true;
            UI_DO(confirm.Click(L"yes_btn"));
        });
        UI_DO(login.Click(L"btn_Login"));
        EXPECT_TRUE(Closed(login));
        EXPECT_TRUE(asked);
    });
    // One request for each press of the login button; accepting the confirmation sends no further
    // one.
    EXPECT_EQ(backend_->Logins(LoginEndpoints::kPasswordPath).size(), 2u);
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// The first sign-in accepts the prompt and lands on the reset page; the second, from the same
// form, declines it and completes.
TEST_F(LoginSignInTest, ABackendAskingForANewPasswordOffersTheResetPage) {
    Json::Value user;
    // The flag travels in the user data of a successful reply, so this sign-in is not refused but
    // interrupted.
    user["UpdatePwd"] = true;
    backend_->SetUser(user);
    RunProgram([&](UiWindow& login) {
        Driver().WhenModal(L"LoginTipsWnd", [](UiWindow& tips) { UI_DO(tips.Click(L"accept_btn")); });
        SignInWithPassword(login);
        ASSERT_TRUE(BackOnPage(login, PAGE_RESET_PASSWORD));
        // The signed-in number is carried over to the reset page, while the new password starts
        // empty.
        EXPECT_EQ(login.Text(L"edit_Mobile"), kMobile);
        EXPECT_EQ(login.Text(L"edit_NewPassword"), L"");
        EXPECT_EQ(login.Text(L"btn_SendResetPwdVCode"), L"发送验证码");
        Settle();
        EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 0) << "the sign-in goes no further";

        // Declining the prompt logs the meeting account in.
        UI_DO(login.Click(L"btn_setting_back"));
        // Set anew before the second click, because the prompt comes up again and must now be
        // declined.
        Driver().WhenModal(L"LoginTipsWnd", [](UiWindow& tips) { UI_DO(tips.Click(L"cancel_btn")); });
        UI_DO(login.Click(L"btn_Login"));
        EXPECT_TRUE(Closed(login));
    });
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
    std::string id, password;
    ASSERT_TRUE(OpenStore()->GetRememberUser(id, password));
    EXPECT_EQ(id, "13800138000");
}

// Every file below `root` whose bytes hold `text`.
std::vector<std::string> FilesHolding(const std::filesystem::path& root, const std::string& text) {
    // Paths are collected, not just counted, so a failed comparison with the empty list names the
    // files that hold the text.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() &&
            testsupport::ReadFileBytes(entry.path()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// The script only waits, because the key in the link has to sign in without anyone touching the
// form.
TEST_F(LoginSignInTest, ALaunchLinkWithALoginKeySignsInWithoutAFormAndTheKeyReachesNoFile) {
    ProgramRun run = RunProgram([&](UiWindow& login) { EXPECT_TRUE(Closed(login)); },
                                {"OrsenTest", "--url=orsen://halvo.example/join?vak=VAK-SECRET-7"});
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 1", "main plain"}));
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
    auto logins = backend_->Logins(LoginEndpoints::kKeyPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].vak, "VAK-SECRET-7");
    // The request names no account: the number is present but empty and the password is left out,
    // so the key alone identifies the user.
    EXPECT_EQ(logins[0].body["Mobile"], "");
    EXPECT_FALSE(logins[0].body.isMember("Password"));
    // Searched after the run over everything below the test's home, so the log, the database and
    // temporary files under it are covered alike.
    EXPECT_EQ(FilesHolding(home_.Root(), "VAK-SECRET-7"), std::vector<std::string>{});
}

TEST_F(LoginSignInTest, ARefusedLoginKeyLeavesThePasswordLogin) {
    backend_->Answer(LoginEndpoints::kKeyPath, Reply::Json(R"({"Code":20002,"Message":"链接已失效"})"));
    RunProgram(
        [&](UiWindow& login) {
            ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kKeyPath, 1));
            // Code 20002 comes with its own Message, which is shown as it stands, like 20001 in
            // the table of refusals.
            ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == L"链接已失效"; }));
            ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
            EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_PASSWORD);
        },
        {"OrsenTest", "--url=orsen://halvo.example/join?vak=OLD-KEY"});
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_QUIT}));
}

// The first element takes the place of the program name, as in argv. With `num` and no stored
// account the login window opens on the verify page, whereas `vak` starts a sign-in by itself.
const std::vector<std::string> kJoinLink = {"OrsenTest", "--url=orsen://halvo.example/join?num=123456789"};

TEST_F(LoginSignInTest, ARegisteredNumberOnTheVerifyPageSignsInByCodeAndClosesWith307) {
    ProgramRun run = RunProgram(
        [&](UiWindow& login) {
            RequestVerifyCode(login);
            // The backend's normal reply to the code request marks the number as registered, which
            // switches the mode from "new" and makes the next button sign in by code.
            EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_VERIFY_REGISTERED);
            UI_DO(login.Click(L"btn_verify_next"));
            EXPECT_TRUE(Closed(login));
        },
        kJoinLink);
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 0", "main join-view"}));
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_VERIFY_SIGNED_IN}));
    auto logins = backend_->Logins(LoginEndpoints::kCodeLoginPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].mobile, "13800138000");
    EXPECT_EQ(logins[0].vcode, "654321");
    std::string id, password;
    // Nothing was remembered before, so the code sign-in stores its number, with an empty password
    // because none was entered.
    ASSERT_TRUE(OpenStore()->GetRememberUser(id, password));
    EXPECT_EQ(id, "13800138000");
    EXPECT_EQ(password, "");
}

TEST_F(LoginSignInTest, ANewNumberOnTheVerifyPageIsRegisteredAndClosesWith307) {
    // This reply's Data of 1 keeps the page in the "new" mode, so the next button registers the
    // number instead of signing in by code.
    backend_->Answer(LoginEndpoints::kVerifyCodePath, Reply::Json(R"({"Code":0,"Data":1})"));
    ProgramRun run = RunProgram(
        [&](UiWindow& login) {
            RequestVerifyCode(login);
            EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_VERIFY_NEW);
            // A number changed after its code was sent is refused without a request.
            UI_DO(login.Click(L"edit_verify_mobile"));
            // Removes the last digit, so the number becomes 13800138001, which no longer matches
            // the one the code was sent to.
            UI_DO(login.PressKey(VK_BACK));
            UI_DO(login.Type(L"edit_verify_mobile", L"1"));
            UI_DO(login.Click(L"btn_verify_next"));
            EXPECT_EQ(login.Text(L"label_verify_ErrorMsg"), L"10504:验证码错误");
            // The error text alone could also come from a reply; the count of zero shows that the
            // refusal was made before any request.
            EXPECT_EQ(backend_->Logins(LoginEndpoints::kRegisterPath).size(), 0u);

            UI_DO(login.Click(L"edit_verify_mobile"));
            // Restores 13800138000, and the code typed earlier is accepted again without asking
            // for a new one.
            UI_DO(login.PressKey(VK_BACK));
            UI_DO(login.Type(L"edit_verify_mobile", L"0"));
            UI_DO(login.Click(L"btn_verify_next"));
            EXPECT_TRUE(Closed(login));
        },
        kJoinLink);
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 0", "main join-view"}));
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_VERIFY_SIGNED_IN}));
    auto registrations = backend_->Logins(LoginEndpoints::kRegisterPath);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].body["Mobile"], "13800138000") << "sent plain";
    EXPECT_EQ(registrations[0].body["VCode"], "654321");
    EXPECT_EQ(registrations[0].body["Device"], "Windows");
    // Registering signs the user in by itself, so no code login may follow it.
    EXPECT_EQ(backend_->Logins(LoginEndpoints::kCodeLoginPath).size(), 0u);
}

// Two attempts are cancelled while their replies are held back, one ending in success and one in
// failure. Each late result has to use up exactly one cancellation; one left over would drop the
// third, genuine sign-in.
TEST_F(LoginSignInTest, ACancelledSignInDropsItsLateResultAndTheNextOneGoesThrough) {
    RunProgram([&](UiWindow& login) {
        // A late success: no confirmation, nothing stored, the login page stays.
        auto gate = std::make_shared<testsupport::Gate>();
        // The gate holds the reply back, so the cancel click is certain to come before the result.
        backend_->Hold(LoginEndpoints::kPasswordPath, gate);
        SignInWithPassword(login);
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kPasswordPath, 1));
        UI_DO(login.Click(L"btn_cancle_login"));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN);
        gate->Release();
        // A dropped result changes nothing on the form, so the log line is what tells the test
        // that it has arrived and been handled.
        ASSERT_TRUE(PumpUntil(
            [&] { return LogText().find("we will reduce one count and end login.") != std::string::npos; }));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN);

        // A late transport failure is consumed too.
        gate = std::make_shared<testsupport::Gate>();
        // A new gate is needed because the first has been released and would no longer hold a
        // reply back.
        backend_->Hold(LoginEndpoints::kPasswordPath, gate);
        backend_->Answer(LoginEndpoints::kPasswordPath, Reply::Status(502));
        UI_DO(login.Click(L"btn_Login"));
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kPasswordPath, 2));
        UI_DO(login.Click(L"btn_cancle_login"));
        gate->Release();
        ASSERT_TRUE(PumpUntil(
            [&] { return LogText().find("cancle login count code : 502 : 1") != std::string::npos; }));

        // Both settings outlast an attempt, so the hold and the 502 reply are removed before the
        // sign-in that is meant to succeed.
        backend_->Hold(LoginEndpoints::kPasswordPath, nullptr);
        backend_->ClearAnswer(LoginEndpoints::kPasswordPath);
        ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
        UI_DO(login.Click(L"btn_Login"));
        EXPECT_TRUE(Closed(login));
    });
    // One engine login for three attempts: the late success of the first did not go on to the
    // meeting account.
    EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 1);
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// The reply is released only after the window has closed, so its result arrives with no login
// window left to receive it.
TEST_F(LoginSignInTest, AWindowClosedWhileItsRequestIsInFlightIsLeftAlone) {
    auto gate = std::make_shared<testsupport::Gate>();
    backend_->Hold(LoginEndpoints::kPasswordPath, gate);
    ProgramRun run = RunProgram([&](UiWindow& login) {
        SignInWithPassword(login);
        ASSERT_TRUE(PumpUntilRequests(LoginEndpoints::kPasswordPath, 1));
        UI_DO(login.Click(L"btn_close"));
        ASSERT_TRUE(Closed(login));
        gate->Release();
        // The order matters: first the request has to finish, then Settle lets the result it
        // handed over be processed, and only then is it meaningful to check that nothing happened.
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        Settle();
    });
    // No main window follows, although the backend's reply was a success.
    EXPECT_EQ(run.windows, (std::vector<std::string>{"login -1 3"}));
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_QUIT}));
    EXPECT_NE(LogText().find("login reply dropped: the login window is closed"), std::string::npos);
    EXPECT_EQ(HLVSDK::testing::CallCount("auth.Login"), 0);
    std::string localUser;
    EXPECT_FALSE(OpenStore()->getLocalUser(localUser));
}

// Three clicks on one form meet three outcomes: the engine's authentication fails, then the
// meeting account's login fails, then both succeed.
TEST_F(LoginSignInTest, TheEngineDecidesTheEndOfASignIn) {
    HLVSDK::testing::SetAuthResult(2);
    // Set at the start but without effect until authentication works, because the first attempt
    // never gets as far as the meeting account.
    HLVSDK::testing::SetLoginStatus(HLVSDK::LOGIN_FAILED);
    RunProgram([&](UiWindow& login) {
        // The start-up authentication failed without a word; the user's sign-in tries again.
        ASSERT_TRUE(PumpUntil([] { return HLVSDK::testing::CallCount("auth.SDKAuth") == 1; }));
        Settle();
        EXPECT_EQ(login.Text(L"label_ErrorMsg"), L"");
        SignInWithPassword(login);
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == L"网络代理认证失败 2"; }));
        ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
        // Authentication comes before the backend is asked, so the first attempt ended without
        // sending the password.
        EXPECT_EQ(backend_->Logins(LoginEndpoints::kPasswordPath).size(), 0u);

        // Authenticated, the sign-in goes on by itself; the meeting account's login fails.
        HLVSDK::testing::SetAuthResult(0);
        UI_DO(login.Click(L"btn_Login"));
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"label_ErrorMsg") == L"登录会议服务失败"; }));
        ASSERT_TRUE(BackOnPage(login, PAGE_LOGIN));
        EXPECT_TRUE(login.IsOpen());

        HLVSDK::testing::SetLoginStatus(HLVSDK::LOGIN_SUCCESS);
        UI_DO(login.Click(L"btn_Login"));
        EXPECT_TRUE(Closed(login));
    });
    // Three clicks but two requests, as the first attempt stopped at the engine.
    EXPECT_EQ(backend_->Logins(LoginEndpoints::kPasswordPath).size(), 2u);
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

// A stored password account and a code sign-in with another number: the sign-in must succeed and
// the stored account must stay as it was.
TEST_F(LoginSignInTest, ACodeSignInKeepsTheRememberedPasswordAccount) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store->SaveLoginUser("13900139000", "Xyz12345", 1));
        // Closed before the program starts, so the account is already in the database when the
        // login window reads it.
        store->CloseDB();
    }
    RunProgram([&](UiWindow& login) {
        EXPECT_EQ(login.Text(L"edit_UserName"), L"13900139000");
        EXPECT_TRUE(login.IsSelected(L"chk_rememberPwd"));
        EXPECT_TRUE(login.IsControlEnabled(L"btn_Login")) << "a remembered account can sign in at once";
        UI_DO(login.Click(L"btn_change_login_way"));
        EXPECT_EQ(LoginFormOf(login)->GetLoginMode(), LOGIN_MODE_SMS_CODE);
        EXPECT_EQ(login.Text(L"btn_change_login_way"), L"密码登录");
        EXPECT_EQ(login.Text(L"edit_VCodeMobile"), L"13900139000");
        EXPECT_FALSE(login.IsControlEnabled(L"btn_Login")) << "no code yet";
        // The field was filled with the stored number, and typing would add to it, so it is
        // cleared first.
        UI_DO(login.Click(L"btn_clear_vcodemobile"));
        UI_DO(login.Type(L"edit_VCodeMobile", kMobile));
        UI_DO(login.Click(L"btn_SendLoginVCode"));
        // Waits for one particular value of the countdown, so it has to be seen while the button
        // still shows it.
        ASSERT_TRUE(PumpUntil([&] { return login.Text(L"btn_SendLoginVCode") == L"重新发送(59)"; }));
        UI_DO(login.Type(L"edit_LoginVCode", L"123456"));
        // Puts the focus in the number field, so that Return is shown to sign in from there
        // without the login button.
        UI_DO(login.Click(L"edit_VCodeMobile"));
        UI_DO(login.PressKey(VK_RETURN));
        EXPECT_TRUE(Closed(login));
    });
    auto logins = backend_->Logins(LoginEndpoints::kCodeLoginPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].mobile, "13800138000");
    EXPECT_EQ(logins[0].vcode, "123456");
    // at(0) throws when no code was requested, where operator[] would read past the end.
    EXPECT_EQ(backend_->CodeRequests(LoginEndpoints::kLoginCodePath).at(0).mobile, "13800138000");
    EXPECT_EQ(LoginCloseCodes(), (std::vector<int>{CLOSE_CODE_RELOGIN}));
    std::string id, password;
    ASSERT_TRUE(OpenStore()->GetRememberUser(id, password));
    // The new number is not remembered here because a password account is stored already; in an
    // empty store, as on the verify page, the code sign-in's number is saved.
    EXPECT_EQ(id, "13900139000");
    EXPECT_EQ(password, "Xyz12345");
}
