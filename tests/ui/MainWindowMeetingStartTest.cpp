// The main window's meeting start and join: the enterprise's admission check before a join
// (allowed, refused with the backend's text or the default one, the owner of a restricted
// meeting, the backend down, personal accounts and free meetings never asked), an owner's
// join that starts the meeting, a start the engine refuses, a join while a meeting runs, and
// the instant meeting.
#include <string>

#include "ui/MeetingFlowFixture.h"

namespace {

using testsupport::MeetingEndpoints;
using testsupport::Reply;
using uitest::MainSession;
using uitest::MeetingFlowTest;
using uitest::Toasts;
using namespace std::chrono_literals;
namespace fake = HLVSDK::testing;

TEST_F(MeetingFlowTest, TheAdmissionCheckDecidesTheJoinAndARefusalFreesThePendingRequest) {
    // One row per situation. asked and joined are separate because a join can go ahead both with
    // and without a question to the backend.
    struct Case {
        const char* name;
        int orderMode;
        bool personal;
        Reply answer;
        bool asked;  // the backend was asked
        bool joined;
        std::wstring toast;  // shown on a refusal
    };
    // Rows that must not ask hold a refusing answer, so their join would fail if it were used.
    // Code 6017 is lifted when the id returned is the user's own, "u-1", but 5003 refuses even
    // with that id. An empty text gives the default toast, and a 502 lets the join go ahead.
    const Case cases[] = {
        {"free meeting", 0, false, Reply::Json(R"({"Code":5001})"), false, true, L""},
        {"allowed", 1, false, MeetingEndpoints::CanJoin(0, "", "ok"), true, true, L""},
        {"owner of a restricted meeting", 1, false, MeetingEndpoints::CanJoin(6017, "u-1", "owner"), true,
         true, L""},
        {"restricted, with the backend's text", 2, false,
         MeetingEndpoints::CanJoin(6017, "u-9", "仅限本企业成员 'A'"), true, false, L"仅限本企业成员 'A'"},
        {"restricted, without a text", 1, false, MeetingEndpoints::CanJoin(6017, "u-9", ""), true, false,
         L"企业加会限制"},
        {"another refusal", 1, false, MeetingEndpoints::CanJoin(5003, "u-1", "no"), true, false, L"no"},
        {"backend down", 1, false, Reply::Status(502), true, true, L""},
        {"personal account", 1, true, Reply::Json(R"({"Code":5001})"), false, true, L""},
    };
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        // The login data is changed for every case below, so the sign-in has to be complete first.
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        // Larger than 32 bits can hold and raised for each case, so a meeting left from the
        // previous case cannot satisfy the wait for this one.
        int64_t number = 70000000001;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Set in every case, also back to false, so that the personal account of one row does
            // not carry over to the next.
            gdata::GlobalData::getInstance().updateLoginInfo(
                [&](LoginUserInfo& user) { user.IsPersonal = c.personal; });
            meetings_.Answer(MeetingEndpoints::kCanJoinPath, c.answer);
            // Drops the recorded requests but has to leave the answer set just before in place.
            // The counts below then belong to this case alone.
            meetings_.Clear();
            toasts.texts.clear();
            ++number;
            JoinMeetingInfo meeting = Meeting(number, L"m-" + std::to_wstring(number));
            meeting.OrderMode = c.orderMode;
            meeting.Password = L"pw";
            ASSERT_TRUE(RequestJoin(main, meeting));
            if (c.joined) {
                ASSERT_TRUE(main.Until([&] { return EngineInMeeting() && Current().MeetingNo == number; }));
                EXPECT_EQ(fake::LastJoin().meetingNumber, static_cast<uint64_t>(number));
                EXPECT_EQ(fake::LastJoin().displayName, L"Ann");
                // Compared as an optional, which tells a join without a password from one with an
                // empty password.
                EXPECT_EQ(fake::LastJoin().password, std::optional<std::wstring>(L"pw"));
                EXPECT_FALSE(Pending().Pending);
                // The meeting has to be over before the next case, since a join while another
                // meeting runs is not carried out.
                ASSERT_TRUE(EndMeeting(main));
            } else {
                ASSERT_TRUE(main.Until([&] { return !toasts.texts.empty(); }));
                EXPECT_EQ(toasts.texts, std::vector<std::wstring>{c.toast});
                EXPECT_FALSE(Pending().Pending) << "the lock is free for the next request";
                EXPECT_FALSE(EngineInMeeting());
            }
            // Checked after the outcome is known, when the question, if there was one, must
            // already have been sent.
            EXPECT_EQ(meetings_.Count(MeetingEndpoints::kCanJoinPath), c.asked ? 1u : 0u);
            if (c.asked) {
                const Json::Value body = meetings_.Bodies(MeetingEndpoints::kCanJoinPath)[0];
                EXPECT_EQ(body["Token"], "token-of-ann");
                EXPECT_EQ(body["Id"].asString(), WideToUtf8(meeting.MeetingId));
                EXPECT_EQ(body["MeetingNo"].asInt64(), number);
                EXPECT_EQ(body["NeedMeetingInfo"], true);
                EXPECT_EQ(meetings_.Requests(MeetingEndpoints::kCanJoinPath)[0].Header("v-token"),
                          "token-of-ann");
            }
        }
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find("join meeting limit"), std::string::npos);
}

TEST_F(MeetingFlowTest, AnOwnersJoinStartsTheMeetingWithItsOwnAudioAndVideoAsks) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
        // Both settings start switched off, so any "true" recorded later can come only from the
        // meeting's own wishes.
        ASSERT_TRUE(meetings->SetMuteAudioWhenJoinMeeting(false));
        ASSERT_TRUE(meetings->SetTurnOffVideoWhenJoinMeeting(false));
        Settle(main);  // the user's options from start-up are applied
        // Comes after the two setters and the start-up options, whose calls would otherwise appear
        // in the list of switches below.
        fake::ClearCalls();
        JoinMeetingInfo meeting = Meeting(88800012345, L"m-own");
        meeting.IsOwner = true;
        meeting.MuteAudioJoin = true;
        meeting.MuteVideoJoin = true;
        ASSERT_TRUE(RequestJoin(main, meeting));
        ASSERT_TRUE(main.Until([&] { return EngineInMeeting() && Current().MeetingNo == 88800012345; }));
        const fake::JoinRecord start = fake::LastJoin();
        // The request was made as a join; IsOwner is what turns it into a start.
        EXPECT_TRUE(start.start);
        EXPECT_EQ(start.meetingNumber, 88800012345u);
        EXPECT_TRUE(start.videoOff);
        // The meeting's asks switched the engine's own settings on for the start ...
        std::vector<std::string> switches;
        // Picks out the two settings in the order they were called, so the list shows when each
        // was switched and not just its final value.
        for (const fake::Call& call : fake::Calls())
            if (call.operation == "audiosettings.SetMuteMicWhenJoin" ||
                call.operation == "videosettings.SetVideoOffWhenJoin")
                switches.push_back(call.operation + "(" + call.arguments + ")");
        // Two calls switch on and two switch back, audio before video both times. A missing second
        // pair would leave the meeting's wishes as the user's settings.
        EXPECT_EQ(switches, (std::vector<std::string>{"audiosettings.SetMuteMicWhenJoin(true)",
                                                      "videosettings.SetVideoOffWhenJoin(true)",
                                                      "audiosettings.SetMuteMicWhenJoin(false)",
                                                      "videosettings.SetVideoOffWhenJoin(false)"}));
        // ... and, the meeting entered, they are back as the user had them.
        EXPECT_FALSE(fake::CurrentSettings().muteMicWhenJoin);
        EXPECT_FALSE(fake::CurrentSettings().videoOffWhenJoin);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, AStartTheEngineRefusesFreesThePendingRequestAtOnce) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        // Makes each start fail until the result is cleared further down.
        fake::SetResult("meeting.Start", HLVSDK::SDKERR_SERVICE_FAILED);
        JoinMeetingInfo meeting = Meeting(123456789012, L"m-start");
        // The request is claimed before the message is posted, as only one may be pending. The
        // same call returning true further down is the proof that the refusal released it.
        ASSERT_TRUE(gdata::GlobalData::getInstance().tryBeginPendingRequest(meeting));
        // The whole 64-bit number travels in wParam.
        PostMessageW(main.Handle(), WM_START_MEETING, static_cast<WPARAM>(123456789012), 0);
        ASSERT_TRUE(main.Until([] { return !Pending().Pending; }));
        EXPECT_EQ(fake::CallCount("meeting.Start"), 1);
        // Cut to 32 bits the number would read 3197704724, so finding all twelve digits shows that
        // nothing was lost between the message and the engine.
        EXPECT_NE(fake::LastCall("meeting.Start")->arguments.find("123456789012"), std::string::npos);
        // The next request is accepted at once and runs.
        fake::ClearResult("meeting.Start");
        ASSERT_TRUE(gdata::GlobalData::getInstance().tryBeginPendingRequest(meeting));
        PostMessageW(main.Handle(), WM_START_MEETING, static_cast<WPARAM>(123456789012), 0);
        ASSERT_TRUE(main.Until([&] { return EngineInMeeting() && Current().MeetingNo == 123456789012; }));
        EXPECT_TRUE(fake::LastJoin().start);
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find("SDK StartMeeting MeetingNo=123456789012"), std::string::npos);
}

TEST_F(MeetingFlowTest, AJoinWhileAMeetingRunsJoinsNothingAndFreesTheLock) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, Meeting(5550001, L"m-first")));
        // Entering the first meeting may itself count as a join, so the later check compares with
        // this number and not with zero.
        const int joins = fake::CallCount("meeting.Join");
        ASSERT_TRUE(RequestJoin(main, Meeting(5550002, L"m-second")));
        // The engine gives no sign for a join that is dropped, so the released request is what
        // shows that it has been dealt with.
        ASSERT_TRUE(main.Until([] { return !Pending().Pending; }));
        EXPECT_EQ(fake::CallCount("meeting.Join"), joins);
        EXPECT_EQ(Current().MeetingNo, 5550001);
        EXPECT_TRUE(EngineInMeeting());
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, AnInstantMeetingStartsWithoutANumberAndQuittingLeavesIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        // A wParam of 0 stands for a meeting without a number. No pending request is claimed
        // beforehand, unlike in the start by number.
        PostMessageW(main.Handle(), WM_START_MEETING, 0, 0);
        ASSERT_TRUE(main.Until([] { return EngineInMeeting(); }));
        EXPECT_TRUE(fake::LastJoin().start);
        EXPECT_EQ(fake::LastJoin().meetingNumber, 0u);
        main.frame.QuitMeeting();
        ASSERT_TRUE(main.Until([] { return !EngineInMeeting(); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    // The instant start logs a text of its own, which shows that it did not go through the start
    // by number with 0.
    EXPECT_NE(LogText().find("SDK StartInstanceMeeting"), std::string::npos);
    EXPECT_NE(LogText().find("SDK Leave Meeting"), std::string::npos);
}

}  // namespace
