// IM messages as commands to the main window: the receipt that decides for the password
// notice, the age of that notice in any time zone, the account's own notices, the meeting
// commands that count only for the meeting in progress, the notices that refresh a page or
// the options, a paused account, and messages that cannot be read.
#include <cstdlib>
#include <string>
#include <vector>

#include "meetingsdk/testing/FakeEngine.h"
#include "support/TimeZone.h"
#include "ui/ImChannelFixture.h"
#include "ui/dialogs/ChangePasswordWnd.h"

namespace {

using testsupport::SessionEndpoints;
using uitest::ImChannelTest;
using uitest::MainSession;
using uitest::SendTime;
using namespace std::chrono_literals;

using Zone = testsupport::ScopedTimeZone;

// Each test signs in a main window inside RunOne, hands it JSON messages and judges the outcome
// from outside: close codes, requests recorded by the test service, calls counted by the fake
// engine, posted window messages, toasts and the log. Message builds the common part, so
// Message(5) has the Id msg-5, a SendTime of now and no MeetingId; a test overrides SendTime or
// adds fields before delivery. Where nothing should happen, tests usually let the window settle
// before looking. A body closes the window itself when the command has not done so, or the run
// would not end.
Json::Value Message(int action, const std::string& meetingId = "") {
    Json::Value message;
    message["Action"] = action;
    message["Id"] = "msg-" + std::to_string(action);
    message["SendTime"] = SendTime(0);
    if (!meetingId.empty())
        message["MeetingId"] = meetingId;
    return message;
}

using ImActionsTest = ImChannelTest;

// Runs six cases in two zones, each with a fresh sign-in. An age that mixed local time with UTC
// would look right in UTC but be eight hours off in Asia/Shanghai, where 20 s could turn into
// 28,820 s and miss the limit.
TEST_F(ImActionsTest, APasswordNoticeLogsOutWhenItsReceiptPassesAndItIsYoungerThanThirtySeconds) {
    const struct {
        const char* what;
        // Only an answered refusal holds the log-out back: Code 3 keeps the sign-in, while an HTTP
        // 500 brings no verdict and the log-out goes ahead.
        testsupport::Reply receipt;
        // Negative values put the send time ahead of the clock. -40 gives an age below zero, which
        // is under thirty, so the notice still counts as fresh.
        int64_t secondsAgo;
        // Start value of g_bPasswordChangedHere. When it is set, even a fresh notice with an
        // accepted receipt leaves the window open.
        bool changedHere;
        std::vector<int> closeCodes;  // of the main window, as the next login window heard it
    } cases[] = {
        // Well inside and well outside the thirty seconds: a loaded machine may take seconds
        // between the notice's making and the client's reading of its age.
        {"20 s old", testsupport::Reply::Json(R"({"Code":0})"), 20, false, {CLOSE_CODE_PASSWORD_CHANGED}},
        {"40 s old", testsupport::Reply::Json(R"({"Code":0})"), 40, false, {}},
        {"from the future",
         testsupport::Reply::Json(R"({"Code":0})"),
         -40,
         false,
         {CLOSE_CODE_PASSWORD_CHANGED}},
        {"receipt refused", testsupport::Reply::Json(R"({"Code":3})"), 0, false, {}},
        {"receipt failed", testsupport::Reply::Status(500), 0, false, {CLOSE_CODE_PASSWORD_CHANGED}},
        {"changed here", testsupport::Reply::Json(R"({"Code":0})"), 0, true, {}},
    };
    for (const char* zone : {"Asia/Shanghai", "UTC"}) {
        Zone scope(zone);
        for (const auto& entry : cases) {
            service_.On("POST", "/v22/message/imReceipt", entry.receipt);
            // Requests left from the previous case would satisfy the wait for a receipt at once
            // and spoil the count of exactly one.
            service_.ClearRequests();
            g_bPasswordChangedHere = entry.changedHere;
            uitest::ProgramRun run = RunOne([&](MainSession& main) {
                ASSERT_TRUE(ImLoggedIn(main));
                Json::Value notice = Message(5);
                notice["SendTime"] = SendTime(entry.secondsAgo);
                Deliver(main, notice);
                // The receipt request shows that the notice was taken up. The settling after it
                // gives the answer time to close the window, or to leave it open, before IsWindow
                // is asked.
                ASSERT_TRUE(main.Until([&] { return !Bodies("/v22/message/imReceipt").empty(); }));
                Settle(main);
                // A log-out has already destroyed the window. If it still stands, the body ends
                // the run with CLOSE_CODE_QUIT, which does not show up in mainCloseCodes; that is
                // why the quiet cases expect an empty list.
                if (IsWindow(main.Handle()))
                    main.Close(CLOSE_CODE_QUIT);
            });
            EXPECT_EQ(run.mainCloseCodes, entry.closeCodes) << zone << ": " << entry.what;
            // One-shot: whatever the notice did, the flag is spent.
            EXPECT_FALSE(g_bPasswordChangedHere) << entry.what;
            const std::vector<Json::Value> receipts = Bodies("/v22/message/imReceipt");
            // The receipt goes out in every case, even where the notice is too old or the password
            // was changed here, and it goes out once.
            ASSERT_EQ(receipts.size(), 1u) << entry.what;
            EXPECT_EQ(receipts[0]["MessageId"], "msg-5");
            // TS is the time of the receipt in seconds, not that of the notice. The cases 40 s off
            // tell the two apart, because a copied send time would miss by about 40 and the
            // tolerance is 30.
            EXPECT_NEAR(receipts[0]["TS"].asDouble(), static_cast<double>(std::time(nullptr)), 30);
        }
    }
}

// The session code in the receipt's answer outranks the notice: a fresh password notice would
// otherwise close with CLOSE_CODE_PASSWORD_CHANGED, but here the run ends with CLOSE_CODE_RELOGIN.
TEST_F(ImActionsTest, AReceiptAnsweredWithAnExpiredSessionEndsTheSignIn) {
    service_.On("POST", "/v22/message/imReceipt", testsupport::Reply::Json(R"({"Code":4005})"));
    std::wstring notice;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // Has to be arranged before the delivery, so that the notice finds someone to accept it
        // whenever it comes up. The text is kept outside the body because it is checked after the
        // run.
        main.AcceptNextNotice(notice);
        Deliver(main, Message(5));
    });
    EXPECT_EQ(notice, L"账号信息已过期，请重新登录");
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

TEST_F(ImActionsTest, OnlyANoticeAboutThisAccountDeletesIt) {
    for (const char* userId : {"someone-else", "", "u-1"}) {
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            Json::Value destroyed = Message(6);
            // The empty entry stands for a message without any UserId, not for one with an empty
            // text. A notice that names nobody must not delete the account.
            if (*userId != '\0')
                destroyed["UserId"] = userId;
            Deliver(main, destroyed, true);
            Settle(main);
            if (IsWindow(main.Handle()))
                main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(run.mainCloseCodes, std::string(userId) == "u-1"
                                          ? std::vector<int>{CLOSE_CODE_ACCOUNT_DELETED}
                                          : std::vector<int>{})
            << userId;
    }
}

// The table is delivered twice in the same window: all rows together outside a meeting, then row
// by row inside m-1, so that each engine call can be traced to its command.
TEST_F(ImActionsTest, MeetingCommandsCountOnlyForTheMeetingInProgress) {
    const struct {
        int action;
        const char* meetingId;
        const char* engineCall;  // made once, or not at all (nullptr)
    } cases[] = {
        {8, "m-1", "audio.MuteAudio"},
        {8, "m-2", nullptr},
        {8, "", nullptr},
        {9, "m-1", "audio.UnMuteAudio"},
        {9, "m-2", nullptr},
        {22, "m-1", nullptr},  // nobody shares
        {1011, "m-1", "livestream.StopLiveStream"},
        {1011, "m-2", nullptr},
        {18, "m-2", nullptr},
    };
    // All of these are checked after each row, so a command that sets off another command's call
    // fails as well. No row expects share.StopShare or meeting.Leave, which must stay at zero
    // throughout.
    const char* const watched[] = {"audio.MuteAudio", "audio.UnMuteAudio", "share.StopShare",
                                   "livestream.StopLiveStream", "meeting.Leave"};
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // Outside a meeting none of them acts.
        HLVSDK::testing::ClearCalls();
        // One settling for the whole batch is enough here, since the expected count is zero for
        // every call.
        for (const auto& entry : cases)
            Deliver(main, Message(entry.action, entry.meetingId));
        Settle(main);
        for (const char* call : watched)
            EXPECT_EQ(HLVSDK::testing::CallCount(call), 0) << call;

        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        for (const auto& entry : cases) {
            // Counts start again with each row. Otherwise the mute made by {8, "m-1"} would still
            // be counted in the row {8, "m-2"}, which expects none.
            HLVSDK::testing::ClearCalls();
            Deliver(main, Message(entry.action, entry.meetingId));
            Settle(main);
            for (const char* call : watched) {
                // The null test has to come first, because a std::string must not be compared with
                // a null pointer. For {9, "m-1"} only audio.UnMuteAudio expects 1 and the other
                // four expect 0.
                const bool expected = entry.engineCall != nullptr && std::string(call) == entry.engineCall;
                EXPECT_EQ(HLVSDK::testing::CallCount(call), expected ? 1 : 0)
                    << entry.action << " " << entry.meetingId << " " << call;
            }
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(ImActionsTest, TheHostEndingOrRemovingLeavesTheMeetingWithItsToast) {
    for (const bool ended : {true, false}) {
        // The toast list belongs to the fixture and outlives a run, so the first round's toast
        // would end the second round's wait too early.
        toasts_.clear();
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            ASSERT_TRUE(InMeetingAs(main, L"m-1"));
            RecordToasts(main);
            HLVSDK::testing::ClearCalls();
            // The two rounds differ in action and flag: 7 with IsMeetingEnd true for the ended
            // meeting, 18 with false for the removal.
            Json::Value quit = Message(ended ? 7 : 18, "m-1");
            quit["IsMeetingEnd"] = ended;
            // DeliverNow is needed because the next line looks for a message that is still queued;
            // settling first would let the window take it out.
            DeliverNow(main, quit);
            EXPECT_TRUE(Queued(main, WM_WEB_UPDATE_SCHEDULE));
            EXPECT_EQ(HLVSDK::testing::CallCount("meeting.Leave"), 1);
            // The leave call is counted at once, but the toast may come later and is waited for.
            ASSERT_TRUE(main.Until([&] { return !toasts_.empty(); }));
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(toasts_,
                  std::vector<std::wstring>{ended ? L"会议已被主持人结束" : L"您已被主持人移出会议"});
    }
}

// Three kinds of effect are checked in turn: messages posted to the window, a new request for the
// options, and a script run in the file tab.
TEST_F(ImActionsTest, RefreshNoticesPostTheirStepsRunTheirScriptOrAskForTheOptions) {
    Zone scope("Asia/Shanghai");
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        const struct {
            int action;
            int64_t secondsAgo;
            // Action 25 appears twice because its age matters: 30 s ahead of the clock posts the
            // token refresh, an hour old posts nothing.
            UINT posted;  // 0: nothing of these
        } cases[] = {
            {2, 0, WM_WEB_UPDATE_SCHEDULE},
            {16, 0, WM_WEB_UPDATE_SCHEDULE},
            {24, 0, WM_UI_REFRESH_LIVE_LIST},
            {25, -30, WM_UI_REFRESH_TOKEN},
            {25, 3600, 0},
            {7, 0, WM_WEB_UPDATE_SCHEDULE},
            {17, 0, 0},
            {40, 0, 0},
            {1020, 0, 0},
        };
        for (const auto& entry : cases) {
            Json::Value notice = Message(entry.action);
            notice["SendTime"] = SendTime(entry.secondsAgo);
            DeliverNow(main, notice);
            // All three messages are looked up for each row, so a wrong extra post fails too. A
            // posted value of 0 equals none of them and thus demands that none is queued.
            for (UINT message : {WM_WEB_UPDATE_SCHEDULE, WM_UI_REFRESH_LIVE_LIST, WM_UI_REFRESH_TOKEN})
                EXPECT_EQ(Queued(main, message), message == entry.posted) << entry.action << " " << message;
            // Empties the queue before the next row, which would otherwise find this row's message
            // and take it for its own.
            Settle(main);
        }

        // Sign-in may already have asked for the options, so the check is one request more than
        // this count, not a fixed number.
        const size_t options = session_.Count(SessionEndpoints::kGetOptionPath);
        Deliver(main, Message(32));
        ASSERT_TRUE(
            main.Until([&] { return session_.Count(SessionEndpoints::kGetOptionPath) == options + 1; }));

        auto* files = main.window.ControlAs<DuiLib::CCEFWebkitUI>(L"file_ie", L"WKEWebkit");
        Deliver(main, Message(26));
        ASSERT_TRUE(main.Until([&] {
            // The browser may have run other scripts as well, so the whole list is searched
            // instead of looking at the last entry.
            for (const auto& script : cef::testing::ExecutedScripts(files->GetBrowserIdentifier()))
                if (script.code == L"getCloudRecordList()")
                    return true;
            return false;
        }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Sends the same options notice before and after the pause is lifted. The first must be dropped
// and the second answered, which shows that the pause alone stood in the way.
TEST_F(ImActionsTest, APausedAccountOutsideAMeetingActsOnlyOnItsMultimediaNotice) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        // Sets the flag directly in the shared login info, so the test starts paused without
        // depending on the handling of a pause notice.
        gdata::GlobalData::getInstance().updateLoginInfo(
            [](LoginUserInfo& user) { user.MultimediaPaused = true; });
        const size_t options = session_.Count(SessionEndpoints::kGetOptionPath);
        Deliver(main, Message(32));
        Settle(main);
        EXPECT_EQ(session_.Count(SessionEndpoints::kGetOptionPath), options);

        // This notice must get through although the account is paused; if it were dropped like the
        // others, the pause could not be lifted by a message.
        Json::Value resumed = Message(33);
        resumed["UserId"] = "u-1";
        resumed["Pause"] = false;
        Deliver(main, resumed);
        ASSERT_TRUE(
            main.Until([] { return !gdata::GlobalData::getInstance().getLoginInfo()->MultimediaPaused; }));
        Deliver(main, Message(32));
        // Exactly one more than the count taken while paused: had the dropped notice only been put
        // off, there would be two requests.
        ASSERT_TRUE(
            main.Until([&] { return session_.Count(SessionEndpoints::kGetOptionPath) == options + 1; }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find("FrameWnd IM Message return with no process"), std::string::npos);
}

TEST_F(ImActionsTest, UnreadableMessagesAreDroppedAndAWrongTypeIsLogged) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        // The texts go in through the page's own receive call instead of Message, since some are
        // not JSON at all and others carry a value of the wrong type, such as Action as the text
        // "5".
        for (const char* text :
             {"not json", "null", R"({"Action":"5","Id":"x"})", R"({"Action":41,"Type":"1"})",
              R"({"Action":5,"IsSubtitleInfo":true})", R"({"Action":0,"MeetingNo":"12"})"})
            InPage(main, testsupport::ImPageEndpoint::Receive(text));
        Settle(main);
        EXPECT_TRUE(IsWindow(main.Handle()));
        // Only the invitation whose number is a text got as far as its receipt.
        EXPECT_EQ(Bodies("/v22/message/imReceipt").size(), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
    // The row with action 41 has a readable action and only its Type is a text, so the missing
    // line for action:41 shows that one wrong type is enough to drop a message. The search texts
    // must match the log letter for letter.
    const std::string log = LogText();
    EXPECT_NE(log.find("determain im json error"), std::string::npos);
    EXPECT_EQ(log.find("FrameWnd IM Message not json"), std::string::npos);
    EXPECT_EQ(log.find("FrameWnd IM Message action:41"), std::string::npos);
}

}  // namespace
