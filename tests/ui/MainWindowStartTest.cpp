// The main window as the start-up loop opens it: its working bases and pages for a VIP and a
// non-VIP user, the five browsers, the meeting account already logged in by the login window,
// and the sign-in by token with each kind of reply.
#include <string>

#include "core/Md5.h"
#include "core/SystemHelpers.h"
#include "core/Version.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

// For a user without domains of its own, both working bases fall back to the same service address.
TEST_F(MainWindowTest, ANonVipUserWorksOnTheServiceDefaults) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        EXPECT_EQ(main.frame.CurrentAppBaseUrl(), service_.WideBaseUrl());
        EXPECT_EQ(main.frame.CurrentCapiBaseUrl(), service_.WideBaseUrl());
        EXPECT_EQ(gdata::GlobalData::getInstance().getMainWnd(), main.Handle());
        // Waits for the token sign-in to be requested, so that the close comes after the window
        // has started its work and not ahead of it.
        ASSERT_TRUE(session_.WaitFor(testsupport::SessionEndpoints::kVerifyPath, 1));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(LogText().find("FrameWnd InitWindow end."), std::string::npos);
}

TEST_F(MainWindowTest, AVipUserWorksOnItsOwnDomains) {
    // The VIP user has to be set up before the run starts. Its endpoints count separately from
    // session_, which lets the test tell which API a request went to.
    auto vip = MakeVipUser();
    RunOne([&](MainSession& main) {
        EXPECT_EQ(main.frame.CurrentCapiBaseUrl(), Utf8ToWide(service_.BaseUrl() + "vip-api/"));
        EXPECT_EQ(main.frame.CurrentAppBaseUrl(), Utf8ToWide(service_.BaseUrl() + "vip-web/"));
        // The token sign-in and what follows it go to the user's own API.
        ASSERT_TRUE(
            main.Until([&] { return vip->Count(testsupport::SessionEndpoints::kGetOptionPath) == 1; }));
        // The sign-in must be seen once on the user's own API and not at all on the default one;
        // checking just the first would miss a request sent to both.
        EXPECT_EQ(vip->Count(testsupport::SessionEndpoints::kVerifyPath), 1u);
        EXPECT_EQ(session_.Count(testsupport::SessionEndpoints::kVerifyPath), 0u);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheTokenSignInSendsTheSignedMobileAndLogsTheMeetingAccountIn) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        // The options request is the last step waited for, so the verify request, the engine login
        // and the stored user are all settled when the window closes.
        ASSERT_TRUE(main.Until([&] {
            return main.SignedIn() && session_.Count(testsupport::SessionEndpoints::kGetOptionPath) == 1;
        }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(run.exitCode, 0);
    auto verifies = session_.TokenRequests(testsupport::SessionEndpoints::kVerifyPath);
    ASSERT_EQ(verifies.size(), 1u);
    const testsupport::TokenRequest& verify = verifies[0];
    EXPECT_EQ(verify.mobile, "13800000000");
    EXPECT_EQ(verify.token, "token-of-ann");
    const Json::Int64 ts = verify.body["TS"].asInt64();
    // The timestamp is in seconds. The margin of 120 allows for a slow run between sending the
    // request and this check.
    EXPECT_NEAR(static_cast<double>(ts), static_cast<double>(std::time(nullptr)), 120.0);
    // The signature covers the plain mobile followed directly by the timestamp. With TS 1700000000
    // the hashed text would be 138000000001700000000, with no separator.
    EXPECT_EQ(verify.body["Sign"].asString(), Md5String("13800000000" + std::to_string(ts)));
    // The type is checked separately because asInt turns a missing member into 0, which would pass
    // the next check.
    EXPECT_TRUE(verify.body["Device"].isInt());
    EXPECT_EQ(verify.body["Device"].asInt(), 0);
    EXPECT_EQ(verify.body["DeviceUUID"].asString(), GetMachineGuid());
    EXPECT_EQ(verify.body["OS"].asString(), WideToUtf8(GetOsName()));
    EXPECT_EQ(verify.body["Version"].asString(), kAppVersion);
    EXPECT_EQ(verify.body["Lang"].asString(), "zh-CN");
    EXPECT_EQ(HLVSDK::testing::LoggedInAccount(), L"ann@example.test");
    EXPECT_GE(HLVSDK::testing::CallCount("CreateMeetingService"), 1);

    // The accepted data becomes the stored user; nothing of it reaches the log.
    const Json::Value stored = testsupport::ParseJsonObject(StoredLocalUser());
    EXPECT_EQ(stored["UserId"].asString(), "u-1");
    const std::string log = LogText();
    EXPECT_NE(log.find("loginByVToken reply status=200 Code=0"), std::string::npos) << log;
    EXPECT_EQ(log.find("token-of-ann"), std::string::npos);
    // The mobile must stay out of the log in its encrypted form too, not just the token.
    EXPECT_EQ(log.find(verify.encryptedMobile), std::string::npos);
}

TEST_F(MainWindowTest, ARefusedOrFailedTokenSignInShowsTheLoadErrorAndReturnsToTheLogin) {
    using Answer = testsupport::SessionEndpoints::TokenAnswer;
    // Three codes inside a readable reply and one HTTP failure. The expiry codes 4005 and 4006 get
    // no text of their own at this stage: they end in the same load error as code 1 and status
    // 500.
    const Answer answers[] = {
        {Answer::Code, 4005}, {Answer::Code, 4006}, {Answer::Code, 1}, {Answer::Status, 500}};
    for (const Answer& answer : answers) {
        SCOPED_TRACE(std::to_string(answer.kind) + " " + std::to_string(answer.value));
        session_.AnswerVerify(answer);
        std::wstring notice;
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            main.AcceptNextNotice(notice);
            ASSERT_TRUE(main.Until([&] { return !notice.empty(); }, 20s));
        });
        EXPECT_EQ(notice, L"鉴权尚未完成，请稍后重试");
        EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
        EXPECT_EQ(HLVSDK::testing::LoggedInAccount(), L"");
        // No round may get as far as the options, so the running total stays 0 through all four.
        EXPECT_EQ(session_.Count(testsupport::SessionEndpoints::kGetOptionPath), 0u);
    }
}

TEST_F(MainWindowTest, AnUnreadableTokenReplyAsksToTryAgain) {
    // Unlike a refusal, a reply that cannot be read leaves the user a choice between trying again
    // and logging out.
    session_.AnswerVerify({testsupport::SessionEndpoints::TokenAnswer::Unreadable});
    std::vector<std::wstring> questions;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        // The first question is answered with a retry, which the backend answers alike; the
        // second with the cancel button, which logs out.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
            questions.push_back(window.Text(L"logout_tips"));
            // The second handler is registered inside the first, before the retry is clicked, so
            // it is ready when the repeated failure asks again.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& again) {
                questions.push_back(again.Text(L"logout_tips"));
                EXPECT_TRUE(again.Click(L"cancel_btn"));
            });
            EXPECT_TRUE(window.Click(L"accept_btn"));
        });
        ASSERT_TRUE(main.Until([&] { return questions.size() == 2; }, 20s));
    });
    EXPECT_EQ(questions, (std::vector<std::wstring>(2, L"鉴权尚未完成，请稍后重试")));
    // One request from the start and one from the retry; cancelling the second question must not
    // send a third.
    EXPECT_EQ(session_.Count(testsupport::SessionEndpoints::kVerifyPath), 2u);
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    EXPECT_NE(LogText().find("verifyToken error="), std::string::npos);
}

TEST_F(MainWindowTest, AMeetingAccountLoggedInByTheLoginWindowSkipsTheTokenSignIn) {
    // The true passed as the last argument starts the run with the meeting account already logged
    // in, so no token sign-in should be needed.
    uitest::ProgramRun run = RunOne(
        [&](MainSession& main) {
            // The options are still fetched on this path, although no verify request comes before
            // them.
            ASSERT_TRUE(main.Until(
                [&] { return session_.Count(testsupport::SessionEndpoints::kGetOptionPath) == 1; }));
            // Start-up asked for the configuration once; the window asks again.
            ASSERT_TRUE(session_.WaitFor(testsupport::SessionEndpoints::kConfigPath, 2));
            EXPECT_GE(HLVSDK::testing::CallCount("CreateMeetingService"), 1);
            main.Close(CLOSE_CODE_QUIT);
        },
        true);
    EXPECT_EQ(run.exitCode, 0);
    // Checked after the run has ended, so a late verify request would be counted as well.
    EXPECT_EQ(session_.Count(testsupport::SessionEndpoints::kVerifyPath), 0u);
    EXPECT_NE(LogText().find("MeetingService init success"), std::string::npos);
}

}  // namespace
