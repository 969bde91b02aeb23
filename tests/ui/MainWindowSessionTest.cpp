// The main window's session: the take-over question when the account is signed in elsewhere,
// a take-over that moves the user, the codes that end the sign-in, the user's options as they
// reach the session and the engine, the service configuration's address report, the IPv6
// report and the fraud notice.
#include <memory>
#include <string>

#include "core/SystemHelpers.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"

namespace {

using testsupport::SessionEndpoints;
using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

using uitest::Queued;

// Ownership moves with the message. The text belongs to the unique_ptr until PostMessageW
// succeeds, and after that the receiving window has to free it. The pointer travels in lParam when
// inLParam is true and in wParam otherwise, with the other parameter 0, so the caller must pick
// the slot the message's handler reads.
bool PostText(HWND window, UINT message, const std::wstring& text, bool inLParam) {
    auto payload = std::make_unique<std::wstring>(text);
    const auto pointer = reinterpret_cast<uintptr_t>(payload.get());
    if (!PostMessageW(window, message, inLParam ? 0 : pointer, inLParam ? pointer : 0))
        return false;
    // Released only after a successful post: the early return above still frees the text, while
    // keeping ownership here would free it under the receiver.
    payload.release();
    return true;
}

// Three runs share one session_, whose request counts go on from run to run. The refused run must
// add no options request, which is why the last run can wait for a total of exactly 2: one from
// the accepted run and one from its own.
TEST_F(MainWindowTest, TheTakeOverQuestionLogsOutWhenRefusedAndGoesOnWhenAccepted) {
    SessionEndpoints::TokenAnswer kicking;
    kicking.kickingConfirm = true;
    session_.AnswerVerify(kicking);

    // Refused: signed in elsewhere, and the next start signs in by hand.
    uitest::ProgramRun refused = RunOne([&](MainSession& main) {
        // The answer is registered before the question can appear, because a modal question blocks
        // the flow that opened it and has to be answered from inside its own loop.
        main.driver.WhenModal(L"GeneralConfirmWnd",
                              [](UiWindow& question) { EXPECT_TRUE(question.Click(L"cancel_btn")); });
    });
    EXPECT_EQ(refused.mainCloseCodes, (std::vector<int>{CLOSE_CODE_SIGNED_IN_ELSEWHERE}));
    EXPECT_TRUE(StoredLocalUser().empty());
    EXPECT_NE(LogText().find("KickingConfirm = true"), std::string::npos);

    // Accepted: the sign-in goes on to the meeting account.
    bool asked = false;
    uitest::ProgramRun accepted = RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"GeneralConfirmWnd", [&](UiWindow& question) {
            asked = true;
            EXPECT_TRUE(question.Click(L"yes_btn"));
        });
        // The options request follows the meeting account's login, so waiting for both shows that
        // the sign-in went on after the yes button and was not merely left open.
        ASSERT_TRUE(
            main.Until([&] { return main.SignedIn() && session_.Count(SessionEndpoints::kGetOptionPath); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(accepted.exitCode, 0);

    // A flag that is no boolean asks nothing.
    SessionEndpoints::TokenAnswer odd;
    // The flag is overridden with a string, so this covers a wrong JSON type and not a false
    // value.
    odd.userChanges["KickingConfirm"] = "yes";
    session_.AnswerVerify(odd);
    RunOne([&](MainSession& main) {
        // By the time the second options request is out, the sign-in has passed the point where
        // the question would have come up, which makes the check for no open question meaningful.
        ASSERT_TRUE(main.Until(
            [&] { return main.SignedIn() && session_.Count(SessionEndpoints::kGetOptionPath) == 2; }));
        EXPECT_FALSE(main.driver.Find(L"GeneralConfirmWnd").IsOpen());
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Each round changes a single member of the user in the token reply, so a failure points at that
// member. The sign-in has to stop before the engine logs in, hence the empty account at the end.
TEST_F(MainWindowTest, ATakeOverThatMovesTheUserToOtherDomainsEndsInTheLoadError) {
    struct Case {
        const char* member;
        Json::Value value;
    };
    const Case cases[] = {{"ApiDomain", "https://api.elsewhere.example"},
                          {"H5Domain", "https://web.elsewhere.example"},
                          {"IsVip", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        SessionEndpoints::TokenAnswer moved;
        moved.userChanges[c.member] = c.value;
        session_.AnswerVerify(moved);
        std::wstring notice;
        // Nothing here closes the window. Accepting the notice has to end the run by itself, with
        // the relogin code.
        uitest::ProgramRun run = RunOne([&](MainSession& main) { main.AcceptNextNotice(notice); });
        EXPECT_EQ(notice, L"鉴权尚未完成，请稍后重试");
        EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
        EXPECT_EQ(HLVSDK::testing::LoggedInAccount(), L"");
    }
}

TEST_F(MainWindowTest, Codes4005And4006EndTheSignInWithOneNotice) {
    // 4004 and 4007 are the direct neighbours of the two expiry codes, so a range check that is
    // off by one fails here.
    for (int code : {0, 1, 4004, 4007, 5000})
        EXPECT_FALSE(CFrameWnd::checkTokenExpired(code)) << code;
    for (int code : {4005, 4006}) {
        SCOPED_TRACE(code);
        int notices = 0;
        std::wstring text;
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            // The handler has to be in place before checkTokenExpired is called below, since the
            // notice opens from a queued message and waits for a click.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
                ++notices;
                text = window.Text(L"logout_tips");
                // A second expiry while the notice is open is dropped.
                EXPECT_TRUE(CFrameWnd::checkTokenExpired(code));
                // The wait runs inside the notice's handler, so the main window takes the second
                // expiry message from its queue while the first notice is still on screen.
                EXPECT_TRUE(main.Until([&] { return !Queued(main.Handle(), WM_UI_ACCOUNT_EXPIRED); }));
                // The condition is never true, so this just keeps messages running for 100 ms. A
                // wrongly opened second notice gets time to show up, and the result is ignored on
                // purpose.
                main.Until([] { return false; }, 100ms);
                EXPECT_TRUE(window.Click(L"accept_btn"));
            });
            EXPECT_TRUE(CFrameWnd::checkTokenExpired(code));
        });
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(text, L"账号信息已过期，请重新登录");
        EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
        EXPECT_TRUE(StoredLocalUser().empty());
    }
}

TEST_F(MainWindowTest, TheUsersOptionsReachTheSessionAndTheEngine) {
    // The recording flags arrive nested under CloudRecord but end up beside the others in
    // OptionFlags. True and false are mixed, so two swapped neighbours such as EnableCMR and
    // EnableAutoStartCMR would be noticed.
    session_.Answer(SessionEndpoints::kGetOptionPath, testsupport::Reply::Json(R"({"Code":0,"Data":{
        "MuteAudio":true,"ReciveSMS":true,"OpenSubtitle":true,"OpenSummary":false,"OpenVideoWatermark":true,
        "CloudRecord":{"EnableCMR":true,"EnableAutoStartCMR":false,"SpaceExceeded":true,"CloseCMRTemporary":false}}})"));
    // The global data outlives a single test. Without this reset, values left by an earlier test
    // could satisfy the checks below.
    gdata::GlobalData::getInstance().setOptionFlags(OptionFlags());
    gdata::GlobalData::getInstance().setSubtitleStyle(SubtitleStyle());
    RunOne([&](MainSession& main) {
        // MuteAudio reaches the engine as muteMicWhenJoin, and the test takes that as the sign
        // that the reply has been applied before it reads the flags.
        ASSERT_TRUE(main.Until([] { return HLVSDK::testing::CurrentSettings().muteMicWhenJoin; }));
        const OptionFlags options = gdata::GlobalData::getInstance().getOptionFlags();
        EXPECT_TRUE(options.MuteAudio);
        EXPECT_TRUE(options.ReciveSMS);
        EXPECT_TRUE(options.EnableCMR);
        EXPECT_FALSE(options.EnableAutoStartCMR);
        EXPECT_TRUE(options.SpaceExceeded);
        EXPECT_FALSE(options.CloseCMRTemporary);
        EXPECT_TRUE(options.OpenSubtitle);
        EXPECT_FALSE(options.OpenSummary);
        EXPECT_TRUE(options.OpenVideoWatermark);
        // Two options also change the subtitle style: OpenSubtitle turns on isShowSubtitles and
        // OpenVideoWatermark turns on isOpenWatermark.
        const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
        EXPECT_TRUE(style.isShowSubtitles);
        EXPECT_TRUE(style.isOpenWatermark);
        // The token is sent twice, as a header and in the body, and both must name the same
        // sign-in.
        auto request = session_.Requests(SessionEndpoints::kGetOptionPath).at(0);
        EXPECT_EQ(request.Header("v-token"), "token-of-ann");
        EXPECT_EQ(testsupport::ParseJsonObject(request.body)["Token"].asString(), "token-of-ann");
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, SubtitlesSwitchedOffInTheOptionsLeaveTheShownFlagAsItWas) {
    auto gate = std::make_shared<testsupport::Gate>();
    testsupport::Reply reply =
        testsupport::Reply::Json(R"({"Code":0,"Data":{"OpenSubtitle":false,"OpenVideoWatermark":true}})");
    // The gate holds the reply back until the style has been set below. Otherwise the reply could
    // be applied first and the outcome would depend on timing.
    reply.hold = gate;
    session_.Answer(SessionEndpoints::kGetOptionPath, reply);
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kGetOptionPath) == 1; }));
        // Both flags start opposite to the reply. The watermark turning true proves that the reply
        // was applied, so a shown flag that is still true was really left alone.
        gdata::GlobalData::getInstance().updateSubtitleStyle([](SubtitleStyle& style) {
            style.isShowSubtitles = true;
            style.isOpenWatermark = false;
        });
        gate->Release();
        ASSERT_TRUE(
            main.Until([] { return gdata::GlobalData::getInstance().getSubtitleStyle().isOpenWatermark; }));
        EXPECT_TRUE(gdata::GlobalData::getInstance().getSubtitleStyle().isShowSubtitles);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// One member of the wrong type spoils the whole reply: ReciveSMS is well formed here, yet it must
// not be taken over either.
TEST_F(MainWindowTest, AnOptionsReplyThatCannotBeReadChangesNothing) {
    session_.Answer(SessionEndpoints::kGetOptionPath,
                    testsupport::Reply::Json(R"({"Code":0,"Data":{"MuteAudio":"yes","ReciveSMS":true}})"));
    gdata::GlobalData::getInstance().setOptionFlags(OptionFlags());
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kGetOptionPath) == 1; }));
        // A rejected reply leaves no state to wait for. The request is allowed to finish, then the
        // window gets 100 ms to handle what it posted.
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        main.Until([] { return false; }, 100ms);
        EXPECT_FALSE(gdata::GlobalData::getInstance().getOptionFlags().ReciveSMS);
        EXPECT_FALSE(HLVSDK::testing::CurrentSettings().muteMicWhenJoin);
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find("GETOPTION error="), std::string::npos);
}

TEST_F(MainWindowTest, TheConfigurationDecidesTheAddressReport) {
    for (bool report : {true, false}) {
        SCOPED_TRACE(report);
        session_.Answer(SessionEndpoints::kConfigPath,
                        testsupport::Reply::Json(std::string(R"({"Code":0,"Data":{"EnableReportIp":)") +
                                                 (report ? "true" : "false") + "}}"));
        // Counts carry over between the rounds, so the check is on growth: before + 1 when
        // reporting is on, before + 0 when it is off.
        const size_t before = session_.Count(SessionEndpoints::kReportIpPath);
        RunOne([&](MainSession& main) {
            // Start-up asked once; the window asks when the meeting account has logged in.
            ASSERT_TRUE(main.Until([&] { return session_.Count(SessionEndpoints::kConfigPath) >= 2; }));
            // The report can only follow the configuration reply, so requests must run dry before
            // the window closes, or a report still to come could be missed.
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            main.Close(CLOSE_CODE_QUIT);
        });
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        auto reports = session_.Requests(SessionEndpoints::kReportIpPath);
        // This must be an ASSERT, because back() below needs at least one report.
        ASSERT_EQ(reports.size(), before + (report ? 1 : 0));
        if (report) {
            EXPECT_EQ(reports.back().Header("v-token"), "token-of-ann");
        }
        // Puts back a configuration without the flag, so this round's choice does not outlast it.
        session_.Answer(SessionEndpoints::kConfigPath, testsupport::Reply::Json(R"({"Code":0,"Data":{}})"));
    }
}

TEST_F(MainWindowTest, TheIpv6ReportSendsTheHostsAddressAndEndsAnExpiredSignIn) {
    // The reply carries one of the two expiry codes, so a background report must end the sign-in
    // just as checkTokenExpired does.
    session_.Answer(SessionEndpoints::kIpv6Path, testsupport::Reply::Json(R"({"Code":4006})"));
    std::wstring notice;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        // Registered before the report is sent, as its reply may bring up the notice at once.
        main.AcceptNextNotice(notice);
        main.frame.reportIPV6Addr();
    });
    EXPECT_EQ(notice, L"账号信息已过期，请重新登录");
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    auto report = session_.Requests(SessionEndpoints::kIpv6Path).at(0);
    // The expected address is read from the same machine, so the test holds on hosts with
    // different addresses.
    EXPECT_EQ(testsupport::ParseJsonObject(report.body)["IP"].asString(), GetLocalIPv6Address());
}

TEST_F(MainWindowTest, TheFraudNoticeShowsOnceAndItsOptOutTellsTheBackend) {
    for (const bool optOut : {true, false}) {
        SCOPED_TRACE(optOut);
        const size_t before = session_.Count(SessionEndpoints::kIgnoreFraudPath);
        int notices = 0;
        std::wstring text;
        RunOne([&](MainSession& main) {
            JoinMeetingInfo meeting;
            meeting.MeetingNo = 123456789;
            meeting.MeetingId = L"m-1";
            gdata::GlobalData::getInstance().setCurrentMeetingInfo(meeting);
            // The left button stands for the opt-out and the right one for a plain
            // acknowledgement; only the first may reach the backend.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
                ++notices;
                text = window.Text(L"logout_tips");
                EXPECT_EQ(window.Text(L"cancel_btn"), L"不再提醒");
                EXPECT_EQ(window.Text(L"accept_btn"), L"我知道了");
                EXPECT_NE(window.ExStyle() & WS_EX_TOPMOST, 0u);
                // The second warning comes while this one is open.
                EXPECT_TRUE(main.Until([&] { return !Queued(main.Handle(), WM_UI_FRAUD_DETECT); }));
                // Leaves time for a second notice, which would raise the count to 2 and replace
                // the text.
                main.Until([] { return false; }, 100ms);
                EXPECT_TRUE(window.Click(optOut ? L"cancel_btn" : L"accept_btn"));
            });
            // Both warnings are posted before messages run again, so the second is already waiting
            // when the first notice opens. This message carries its text in lParam.
            ASSERT_TRUE(PostText(main.Handle(), WM_UI_FRAUD_DETECT, L"Beware of fraud", true));
            ASSERT_TRUE(PostText(main.Handle(), WM_UI_FRAUD_DETECT, L"Beware again", true));
            ASSERT_TRUE(main.Until([&] { return notices == 1; }));
            main.Until([] { return false; }, 100ms);
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(text, L"Beware of fraud");
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        // With the opt-out the count grows from before to before + 1; with the accept button it
        // stays at before.
        EXPECT_EQ(session_.Count(SessionEndpoints::kIgnoreFraudPath), before + (optOut ? 1 : 0));
    }
}

}  // namespace
