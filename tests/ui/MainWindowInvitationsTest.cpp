// Meeting invitations over IM: answered at once while busy or already in the meeting; rung
// otherwise, and then accepted into the session's pending start or join, refused, left
// unanswered, withdrawn, or overtaken by another join while the ring window was open.
#include <ctime>
#include <string>
#include <vector>

#include "db/dbhelper.h"
#include "ui/ImChannelFixture.h"
#include "win32/testing/ManualClock.h"

namespace {

using uitest::ImChannelTest;
using uitest::MainSession;
using uitest::SendTime;
using uitest::UiWindow;
using namespace std::chrono_literals;

constexpr const char* kAnswerPath = "/v22/message/inviteAnswer";

// The defaults, meeting m-7 with number 81234567890, are what later expectations compare against.
// The number is larger than 32 bits can hold, so a value narrowed on its way would no longer
// match.
Json::Value Invitation(int action = 0, const std::string& meetingId = "m-7",
                       int64_t meetingNo = 81234567890) {
    return testsupport::ImPageEndpoint::Invitation(action, meetingId, meetingNo);
}

class InvitationsTest : public ImChannelTest {
protected:
    // The ring window's rows of the usage data points.
    static std::vector<std::string> RingDataPoints() {
        // Flattens the stored batches into one list, in stored order. Tests wait until it is
        // non-empty and then settle before comparing it whole, so a surplus row fails them too.
        std::vector<std::string> events;
        for (const Json::Value& batch : dbhelper::GetInstance().getDataPoints()) {
            for (const Json::Value& point : batch) {
                if (point["Control"] == "RingWnd")
                    events.push_back(point["EnevtType"].asString());
            }
        }
        return events;
    }

    // A data point is one per second: the next one must not fall into the second of another.
    static void NextSecond(MainSession& main) {
        // Compares whole seconds, so a call late in a second returns almost at once and one at its
        // start waits nearly a full second. The 2s limit only bounds the wait.
        const std::time_t now = std::time(nullptr);
        main.Until([&] { return std::time(nullptr) > now; }, 2s);
    }

    // Delivers `invitation`, and `whileRinging` runs inside the ring window's modal run.
    static void Ring(MainSession& main, const Json::Value& invitation,
                     std::function<void(UiWindow&)> whileRinging) {
        // The handler is registered before the delivery because the ring window opens and closes
        // inside DeliverNow. When Ring returns the user's choice has been made, and tests read its
        // effects directly.
        main.driver.WhenModal(L"HLV_RingWnd", std::move(whileRinging));
        DeliverNow(main, invitation);
    }

    // The first message leaves the ring window ringing, the second closes it.
    static void WithdrawnBy(MainSession& main, UiWindow& ring, const char* other, const char* mine) {
        // A message about another meeting must change nothing, and that can only be seen by
        // letting time pass: the wait on a condition that is never true keeps the window working
        // for 200ms before it is checked.
        InPage(main, testsupport::ImPageEndpoint::Receive(other));
        main.Until([] { return false; }, 200ms);
        EXPECT_TRUE(IsWindow(ring.Handle())) << other;
        InPage(main, testsupport::ImPageEndpoint::Receive(mine));
        EXPECT_TRUE(main.Until([&] { return !IsWindow(ring.Handle()); })) << mine;
    }

    // Answer codes in the order the service received them. The tests below pin 0 for a refusal, 2
    // for a time-out or withdrawal, 3 for busy and 4 for already being in that meeting.
    std::vector<int> AnswerActions() const {
        std::vector<int> actions;
        for (const Json::Value& body : Bodies(kAnswerPath))
            actions.push_back(body["Action"].asInt());
        return actions;
    }
};

TEST_F(InvitationsTest, InAMeetingAnInvitationIsAnsweredAtOnceWithoutRinging) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        // The number is read from the running meeting because the id alone does not decide: m-1
        // with this number is answered 4, while m-1 with number + 1 is answered 3, like a foreign
        // meeting.
        const int64_t number = static_cast<int64_t>(
            gdata::GlobalData::getInstance().getMeetingServiceMgr()->GetMeetingInfo()->GetMeetingNumber());
        Deliver(main, Invitation(0, "m-1", number));
        Deliver(main, Invitation(1, "m-2", 42));
        Json::Value noReplyTo = Invitation(0, "m-1", number + 1);
        // An invitation with an empty sender is still answered, but the answer then has no ReplyTo
        // member at all instead of an empty one.
        noReplyTo["from"] = "";
        Deliver(main, noReplyTo);
        ASSERT_TRUE(main.Until([&] { return Bodies(kAnswerPath).size() == 3; }));
        EXPECT_TRUE(main.driver.FindAll(L"HLV_RingWnd").empty());
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(AnswerActions(), (std::vector<int>{4, 3, 3}));
    const std::vector<Json::Value> answers = Bodies(kAnswerPath);
    EXPECT_EQ(answers[0]["MeetingId"], "m-1");
    EXPECT_EQ(answers[0]["ReplyTo"], "13900000000");
    EXPECT_NEAR(answers[0]["TS"].asDouble(), static_cast<double>(std::time(nullptr)), 30);
    EXPECT_EQ(answers[1]["MeetingNo"].asInt64(), 42);
    EXPECT_FALSE(answers[2].isMember("ReplyTo"));
    // The receipt came first each time.
    EXPECT_EQ(Bodies("/v22/message/imReceipt").size(), 3u);
}

// The pending request is claimed before the invitation arrives, so nothing rings and no answer
// goes out. If the claim comes while the window already rings, accepting is answered with 3
// instead; see the test of that case further down.
TEST_F(InvitationsTest, WhileAStartOrJoinIsPendingAnInvitationIsOnlyLogged) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        JoinMeetingInfo page;
        page.MeetingId = L"page-1";
        ASSERT_TRUE(gdata::GlobalData::getInstance().tryBeginPendingRequest(page));
        Deliver(main, Invitation());
        // The checks that follow are for things that must not happen, so the window first gets
        // time to finish handling the invitation.
        Settle(main);
        EXPECT_TRUE(main.driver.FindAll(L"HLV_RingWnd").empty());
        EXPECT_EQ(gdata::GlobalData::getInstance().getJoinMeetingInfo2().MeetingId, L"page-1");
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(Bodies(kAnswerPath).empty());
    EXPECT_NE(LogText().find("has someone meeting to start/join"), std::string::npos);
}

TEST_F(InvitationsTest, AnInvitationWhoseReceiptIsRefusedDoesNotRing) {
    service_.On("POST", "/v22/message/imReceipt", testsupport::Reply::Json(R"({"Code":3})"));
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Deliver(main, Invitation());
        // Seeing the receipt request proves the invitation was processed up to that point. Without
        // this wait the test would also pass if the invitation had never arrived.
        ASSERT_TRUE(main.Until([&] { return !Bodies("/v22/message/imReceipt").empty(); }));
        Settle(main);
        EXPECT_TRUE(main.driver.FindAll(L"HLV_RingWnd").empty());
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(Bodies(kAnswerPath).empty());
}

TEST_F(InvitationsTest, AnAcceptedInvitationBecomesThePendingJoinOrStartWithoutAnAnswer) {
    // Action 0 must end in a join and action 1 in a start. The owner differs as well, because
    // IsOwner is expected to be true only in the second case.
    const struct {
        int action;
        const char* owner;
        UINT posted;
    } cases[] = {{0, "owner-9", WM_JOIN_MEETING}, {1, "u-1", WM_START_MEETING}};
    for (const auto& entry : cases) {
        service_.ClearRequests();
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            // Both passes record a ring data point, so the second must not share the first one's
            // second.
            NextSecond(main);
            Json::Value invitation = Invitation(entry.action);
            invitation["UserId"] = entry.owner;
            // The emoji take four bytes in UTF-8 and a surrogate pair in a Windows wide string, so
            // a conversion that handles only the basic plane would show up in the name, topic or
            // password.
            invitation["UserName"] = "王小明 \xF0\x9F\x98\x80";
            invitation["Topic"] = "季度评审 \xF0\x9F\x93\x88";
            invitation["Password"] = "密\xF0\x9F\x94\x91";
            // Copied out inside the handler, since the window is gone by the time they are
            // compared.
            std::wstring name, topic;
            Ring(main, invitation, [&](UiWindow& ring) {
                name = ring.Text(L"lbl_name");
                topic = ring.Text(L"lbl_topic");
                EXPECT_EQ(ring.Title(), L"会议提醒");
                EXPECT_TRUE(ring.Click(L"btn_answer"));
            });
            EXPECT_EQ(name, L"王小明 \U0001F600");
            EXPECT_EQ(topic, L"季度评审 \U0001F4C8");
            // Taken out before it runs: the start or join itself, and the answer its meeting
            // sends once entered, are the meeting handling's.
            MSG posted;
            ASSERT_TRUE(PeekMessageW(&posted, main.Handle(), entry.posted, entry.posted, PM_REMOVE));
            // A start carries the meeting number in wParam, a join carries 0.
            EXPECT_EQ(posted.wParam, entry.action == 1 ? static_cast<WPARAM>(81234567890) : 0u);

            const JoinMeetingInfo pending = gdata::GlobalData::getInstance().getJoinMeetingInfo2();
            EXPECT_TRUE(pending.Pending);
            EXPECT_EQ(pending.MeetingId, L"m-7");
            EXPECT_EQ(pending.MeetingNo, 81234567890);
            EXPECT_EQ(pending.MeetingType, 1);
            EXPECT_EQ(pending.StartFlag, entry.action);
            EXPECT_TRUE(pending.MuteAudioJoin);
            EXPECT_FALSE(pending.MuteVideoJoin);
            EXPECT_EQ(pending.Password, L"密\U0001F511");
            EXPECT_EQ(pending.IsOwner, entry.action == 1);
            EXPECT_EQ(pending.MeetingFrom, 2);
            // The inviter's address is kept with the pending request, although no answer has been
            // sent at this point.
            EXPECT_EQ(pending.ReplyTo, "13900000000");
            const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
            EXPECT_TRUE(style.isOpenSubtitles);
            EXPECT_FALSE(style.isShowSubtitles);
            EXPECT_EQ(style.groupId, "g-7");
            EXPECT_EQ(style.meetingId, "m-7");
            main.Until([] { return !RingDataPoints().empty(); });
            Settle(main);
            EXPECT_EQ(RingDataPoints(), std::vector<std::string>{"Accept"});
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_TRUE(Bodies(kAnswerPath).empty()) << entry.action;
        // The meeting's password is in no log record.
        EXPECT_EQ(LogText().find("密"), std::string::npos);
        // The pending request lives in a singleton that outlasts RunOne. Left in place, it would
        // make the next pass find a request pending, and its invitation would not ring.
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
    }
}

TEST_F(InvitationsTest, ARefusalATimeOutAndAWithdrawalAreAnsweredWithTheirCodes) {
    // Only a click on refuse is recorded as "Reject"; the three endings without a click are
    // recorded as "Accept" and share answer 2.
    const struct {
        const char* what;
        std::function<void(MainSession&, UiWindow&)> act;
        int answer;
        const char* dataPoint;
    } cases[] = {
        {"refused", [](MainSession&, UiWindow& ring) { EXPECT_TRUE(ring.Click(L"btn_refuse")); }, 0,
         "Reject"},
        {"timed out",
         [](MainSession& main, UiWindow& ring) {
             win32::testing::ManualClock clock;
             // Advancing the clock by 30s ends the ringing without a real wait of that length.
             clock.Advance(30s);
             EXPECT_TRUE(main.Until([&] { return !IsWindow(ring.Handle()); }));
         },
         2, "Accept"},
        {"withdrawn",
         [](MainSession& main, UiWindow& ring) {
             // Action 27 carries no meeting number, so the id alone selects the ring: m-8 leaves
             // it open, m-7 closes it.
             WithdrawnBy(main, ring, R"({"Action":27,"MeetingId":"m-8"})",
                         R"({"Action":27,"MeetingId":"m-7"})");
         },
         2, "Accept"},
        {"ended before it began",
         [](MainSession& main, UiWindow& ring) {
             // For action 7 the number has to match too: m-7 with number 99 leaves the window
             // ringing.
             WithdrawnBy(main, ring, R"({"Action":7,"MeetingId":"m-7","MeetingNo":99})",
                         R"({"Action":7,"MeetingId":"m-7","MeetingNo":81234567890})");
         },
         2, "Accept"},
    };
    for (const auto& entry : cases) {
        service_.ClearRequests();
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            NextSecond(main);
            Ring(main, Invitation(), [&](UiWindow& ring) { entry.act(main, ring); });
            ASSERT_TRUE(main.Until([&] { return !Bodies(kAnswerPath).empty(); })) << entry.what;
            main.Until([] { return !RingDataPoints().empty(); });
            Settle(main);
            EXPECT_EQ(RingDataPoints(), std::vector<std::string>{entry.dataPoint}) << entry.what;
            // None of these endings may leave a pending join behind, or later invitations would be
            // suppressed.
            EXPECT_FALSE(gdata::GlobalData::getInstance().getJoinMeetingInfo2().Pending) << entry.what;
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(AnswerActions(), std::vector<int>{entry.answer}) << entry.what;
    }
}

TEST_F(InvitationsTest, ASecondInvitationWhileTheFirstRingsIsDropped) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Ring(main, Invitation(), [&](UiWindow& ring) {
            // Delivered from inside the first ring's modal run. The second invitation still gets
            // its receipt, hence the wait for two, but neither a window nor an answer of its own.
            Deliver(main, Invitation(0, "m-8", 5));
            ASSERT_TRUE(main.Until([&] { return Bodies("/v22/message/imReceipt").size() == 2; }));
            main.Until([] { return false; }, 200ms);
            EXPECT_EQ(main.driver.FindAll(L"HLV_RingWnd").size(), 1u);
            EXPECT_TRUE(ring.Click(L"btn_refuse"));
        });
        ASSERT_TRUE(main.Until([&] { return !Bodies(kAnswerPath).empty(); }));
        Settle(main);
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(AnswerActions(), std::vector<int>{0});
    EXPECT_EQ(Bodies(kAnswerPath)[0]["MeetingId"], "m-7");
    EXPECT_NE(LogText().find("RingWnd The previous reminder window is not closed."), std::string::npos);
}

TEST_F(InvitationsTest, AJoinThatBeganWhileTheRingWasOpenMakesTheAcceptAnswerBusy) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        JoinMeetingInfo page;
        page.MeetingId = L"page-1";
        // This marker shows whether the late accept overwrote the earlier request's fields with
        // those of the invitation.
        page.ReplyTo = "kept";
        Ring(main, Invitation(), [&](UiWindow& ring) {
            // The meeting page's join goes through while the ring window waits.
            ASSERT_TRUE(gdata::GlobalData::getInstance().tryBeginPendingRequest(page));
            EXPECT_TRUE(ring.Click(L"btn_answer"));
        });
        EXPECT_FALSE(Queued(main, WM_JOIN_MEETING));
        const JoinMeetingInfo pending = gdata::GlobalData::getInstance().getJoinMeetingInfo2();
        EXPECT_EQ(pending.MeetingId, L"page-1");
        EXPECT_EQ(pending.ReplyTo, "kept");
        ASSERT_TRUE(main.Until([&] { return !Bodies(kAnswerPath).empty(); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(AnswerActions(), std::vector<int>{3});
}

TEST_F(InvitationsTest, ARestrictedMeetingRefusedByItsLimitShowsTheReasonAndAnswersNothing) {
    user_["IsPersonal"] = false;
    service_.On("POST", "/v22/meeting/canJoinMeeting",
                testsupport::Reply::Json(R"({"Code":6001,"Message":"仅限本企业成员"})"));
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        NextSecond(main);
        RecordToasts(main);
        Json::Value invitation = Invitation();
        // With OrderMode 1, accepting first asks canJoinMeeting. The refusal's message becomes the
        // toast, and neither a pending join nor a data point results.
        invitation["OrderMode"] = 1;
        Ring(main, invitation, [](UiWindow& ring) { EXPECT_TRUE(ring.Click(L"btn_answer")); });
        ASSERT_TRUE(main.Until([&] { return !toasts_.empty(); }));
        Settle(main);
        EXPECT_FALSE(gdata::GlobalData::getInstance().getJoinMeetingInfo2().Pending);
        EXPECT_TRUE(RingDataPoints().empty());
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(toasts_, std::vector<std::wstring>{L"仅限本企业成员"});
    EXPECT_TRUE(Bodies(kAnswerPath).empty());
    const std::vector<Json::Value> checks = Bodies("/v22/meeting/canJoinMeeting");
    // Stops here unless exactly one check was sent, since the next lines index the first.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]["Id"], "m-7");
    EXPECT_EQ(checks[0]["MeetingNo"].asInt64(), 81234567890);
}

}  // namespace
