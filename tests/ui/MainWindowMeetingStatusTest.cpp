// The main window's handling of the engine's meeting statuses, driven by scripted engine
// sequences: the session's records (pending, current, waiting) after each step, the reports
// the backend receives (media join, status, invitation answer, webinar role), the toasts, the
// timers (connection quality, schedule refresh) and what waited for the meeting's end.
#include <algorithm>
#include <string>

#include "ui/MeetingFlowFixture.h"
#include "win32/testing/ManualClock.h"

namespace {

using testsupport::MeetingEndpoints;
using uitest::MainSession;
using uitest::MeetingFlowTest;
using uitest::Toasts;
using win32::testing::ManualClock;
using namespace std::chrono_literals;
namespace fake = HLVSDK::testing;

// The statuses reported, in ascending order (each report runs on its own thread).
std::vector<int> ReportedStatuses(const testsupport::MeetingEndpoints& meetings) {
    std::vector<int> statuses;
    for (const Json::Value& body : meetings.Bodies(testsupport::MeetingEndpoints::kStatusPath))
        statuses.push_back(body["Status"].asInt());
    // Sorting makes a comparison hold whatever order the report threads finish in: a 6 that
    // arrives before its 3 still compares equal to {3, 6}. The price is that such a list proves
    // which statuses were sent and how often, but not in what order.
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

// Asks the engine itself and not the session's records, so the result can be checked against the
// MeetingUUId the window stored and sent. A null info or a null id gives an empty string, because
// a std::wstring must not be built from a null pointer.
std::wstring EngineMeetingId() {
    HLVSDK::IMeetingInfo* info = gdata::GlobalData::getInstance().getMeetingServiceMgr()->GetMeetingInfo();
    return info != nullptr && info->GetMeetingId() != nullptr ? info->GetMeetingId() : L"";
}

// One join runs through its whole entry while a second record sits in the waiting slot. The entry
// must move the pending record to the current slot, fill in what the engine knows (own user id and
// meeting id) and leave the waiting record alone.
TEST_F(MeetingFlowTest, EnteringMakesThePendingRequestTheCurrentMeetingAndReportsIt) {
    RunOne([&](MainSession& main) {
        // The clock is in place before the entry, so the delay of the schedule refresh that the
        // entry starts is counted on it.
        ManualClock clock;
        JoinMeetingInfo waiting = Meeting(4444, L"m-later");
        gdata::GlobalData::getInstance().setJoinMeetingInfo(waiting);
        // 31415926535 is above 4294967295, the largest unsigned 32-bit value. A cut to 32 bits on
        // the way from the request to the report would show in the asInt64 check.
        JoinMeetingInfo meeting = Meeting(31415926535, L"m-invited");
        meeting.StartFlag = 0;  // a join that answers an IM invitation
        meeting.ReplyTo = "im-reply-7";
        meeting.MeetingFrom = 2;
        meeting.CreateLiveFailed = false;
        ASSERT_TRUE(EnterMeeting(main, meeting));

        EXPECT_FALSE(Pending().Pending);
        EXPECT_EQ(Pending().MeetingNo, 0);
        const JoinMeetingInfo current = Current();
        EXPECT_EQ(current.MeetingId, L"m-invited");
        EXPECT_EQ(current.SelfUserId, fake::SelfUserId());
        EXPECT_EQ(current.MeetingUUId, EngineMeetingId());
        EXPECT_EQ(Waiting().MeetingId, L"m-later") << "a waiting join waits for the end";

        // The reports may arrive in any order, so the wait covers all three paths with "at least"
        // conditions. Its result is not asserted: the exact counts after Settle decide, and they
        // also catch a report sent twice.
        main.Until([&] {
            return meetings_.Count(MeetingEndpoints::kMediaJoinPath) >= 1 &&
                   !ReportedStatuses(meetings_).empty() &&
                   meetings_.Count(MeetingEndpoints::kInviteAnswerPath) >= 1;
        });
        Settle(main);
        // An assertion and not an expectation, because the next line takes element 0 and there
        // must be one.
        ASSERT_EQ(meetings_.Count(MeetingEndpoints::kMediaJoinPath), 1u);
        const Json::Value media = meetings_.Bodies(MeetingEndpoints::kMediaJoinPath)[0];
        EXPECT_EQ(media["MeetingId"], "m-invited");
        EXPECT_EQ(media["MeetingNo"].asInt64(), 31415926535);
        EXPECT_EQ(media["Status"], 3);
        EXPECT_EQ(media["TMUserId"].asUInt(), fake::SelfUserId());
        EXPECT_EQ(media["MeetingFrom"], 2);
        ASSERT_EQ(ReportedStatuses(meetings_), std::vector<int>{3});
        const Json::Value status = meetings_.Bodies(MeetingEndpoints::kStatusPath)[0];
        EXPECT_EQ(status["TMUserId"].asUInt(), fake::SelfUserId());
        EXPECT_EQ(status["MeetingUUId"].asString(), WideToUtf8(EngineMeetingId()));
        ASSERT_EQ(meetings_.Count(MeetingEndpoints::kInviteAnswerPath), 1u);
        const Json::Value answer = meetings_.Bodies(MeetingEndpoints::kInviteAnswerPath)[0];
        EXPECT_EQ(answer["ReplyTo"], "im-reply-7");
        EXPECT_EQ(answer["Action"], 1);

        // The schedule page is refreshed a moment after the meeting was entered.
        clock.Advance(1499ms);
        // The refresh is due at 1500 ms. 1499 ms leaves it one millisecond short and the next step
        // of 1 ms reaches it, so the two checks pin the delay exactly. The 100ms limits the wait
        // for a message that must not come.
        EXPECT_FALSE(UntilQueued(main, WM_WEB_UPDATE_SCHEDULE, 100ms));
        clock.Advance(1ms);
        EXPECT_TRUE(UntilQueued(main, WM_WEB_UPDATE_SCHEDULE));

        // A second 3 (after a reconnection) keeps the meeting and repeats the reports.
        const int browser = OpenParticipants(main);
        // The participants page is opened after the first 3 and before the second, so the single
        // MeetingStatusChange call checked below can only belong to the second one.
        ASSERT_NE(browser, 0);
        fake::RaiseMeetingStatus(3);
        // A second answer can only be sent if the reply data of the invitation is kept after the
        // first 3 has used it.
        ASSERT_TRUE(main.Until([&] { return meetings_.Count(MeetingEndpoints::kInviteAnswerPath) == 2; }));
        main.Until([&] {
            return meetings_.Count(MeetingEndpoints::kMediaJoinPath) >= 2 &&
                   ReportedStatuses(meetings_).size() >= 2;
        });
        Settle(main);
        EXPECT_EQ(Current().MeetingId, L"m-invited");
        EXPECT_EQ(Current().MeetingNo, 31415926535);
        EXPECT_FALSE(Pending().Pending);
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kMediaJoinPath), 2u);
        EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 3}));
        const auto shown = CallsOf(main, browser, "MeetingStatusChange");
        ASSERT_EQ(shown.size(), 1u);
        // The helper parses an object, so the expected argument list [3] is wrapped under the key
        // "a" and taken out again.
        EXPECT_EQ(shown[0].arguments, testsupport::ParseJsonObject(R"({"a":[3]})")["a"]);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, StatusElevenIsReportedAsThreeAndLeavesTheLastStatusAsItWas) {
    RunOne([&](MainSession& main) {
        // Switched on first, so that the false checked after the 11 is a change made on the way
        // and not the value the session started with.
        gdata::GlobalData::getInstance().updateSubtitleStyle(
            [](SubtitleStyle& style) { style.isShowSubtitles = true; });
        JoinMeetingInfo meeting = Meeting(600600, L"m-11");
        ASSERT_TRUE(EnterMeeting(main, meeting));
        fake::RaiseMeetingStatus(11);
        // One report comes from the entry and one from the 11. Both carry 3, so the list is {3, 3}
        // and holds no 11.
        ASSERT_TRUE(main.Until([&] { return ReportedStatuses(meetings_).size() == 2; }));
        EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 3}));
        EXPECT_FALSE(gdata::GlobalData::getInstance().getSubtitleStyle().isShowSubtitles);
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kInviteAnswerPath), 0u) << "no invitation led here";

        // A failure, an 11 and an end: the 11 in between does not make the end a real one.
        Toasts toasts;
        toasts.Watch(main.driver);
        // Only two reports may follow here: the 6 as itself and the 11 as a 3, which makes four in
        // all. If the 11 replaced the 6 as the last status, the 7 would count as an ordinary end
        // and add a fifth report.
        fake::RaiseMeetingStatus(6, 2);
        fake::RaiseMeetingStatus(11);
        fake::RaiseMeetingStatus(7);
        ASSERT_TRUE(main.Until([&] { return ReportedStatuses(meetings_).size() == 4; }));
        main.Until([&] { return !toasts.texts.empty(); });
        // A condition that is never true keeps the window's messages running for the full 200 ms.
        // That gives a second toast or an unwanted report time to appear before the exact
        // comparisons.
        main.Until([] { return false; }, 200ms);
        Settle(main);
        EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 3, 3, 6}));
        EXPECT_EQ(toasts.texts, std::vector<std::wstring>{L"重连失败"});
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Four attempts share one clock and one toast list: an ordinary meeting, one that fails after it
// was entered, one that fails before, and one that succeeds again. Reports and toasts are cleared
// between the stages, so each comparison covers its own stage.
TEST_F(MeetingFlowTest, AFailureThenItsEndShowsOneToastReportsOnceAndStopsTheQualityTimer) {
    RunOne([&](MainSession& main) {
        ManualClock clock;
        Toasts toasts;
        toasts.Watch(main.driver);
        // In a meeting the quality timer runs: a poor connection is shown every ten seconds.
        fake::SetConnectionQuality(3, 3, 1);
        ASSERT_TRUE(EnterMeeting(main, Meeting(700700, L"m-before")));
        // One step of ten seconds is one period of the quality timer, hence exactly one toast.
        clock.Advance(10s);
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1; }));
        EXPECT_EQ(toasts.texts[0], L"网络较差，建议切换网络环境");
        ASSERT_TRUE(EndMeeting(main));
        // The end's report is in before the records are cleared for the next meeting.
        main.Until([&] {
            // The list is kept in a local because each call builds a new vector. The begin and end
            // iterators given to std::find must belong to the same one.
            const std::vector<int> statuses = ReportedStatuses(meetings_);
            return std::find(statuses.begin(), statuses.end(), 7) != statuses.end();
        });
        Settle(main);
        meetings_.Clear();
        toasts.texts.clear();

        // A failure during the meeting and the end that follows it.
        ASSERT_TRUE(EnterMeeting(main, Meeting(700701, L"m-fails")));
        // The 6 brings the toast and the report. The 7 behind it must add neither, which is why
        // the expected list is {3, 6} without a 7 and no request reaches the end path.
        fake::RaiseMeetingStatus(6, 13);
        fake::RaiseMeetingStatus(7, 0);
        // The toast alone would be too early a sign, since it belongs to the 6. Waiting for the
        // engine to leave the meeting as well makes sure that the 7 has been raised too.
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1 && !EngineInMeeting(); }));
        main.Until([&] { return ReportedStatuses(meetings_).size() >= 2; });
        main.Until([] { return false; }, 200ms);
        Settle(main);
        EXPECT_EQ(toasts.texts, std::vector<std::wstring>{L"会议受限"});
        EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 6}));
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kEndPath), 0u);
        EXPECT_FALSE(Pending().Pending);
        // An attempt that fails before it is entered names no meeting: nothing is reported.
        meetings_.Clear();
        toasts.texts.clear();
        // Each pair is a status and its result. This sequence has no 3, so the join never gets a
        // current meeting that a report could name.
        fake::SetJoinSequence({{1, 0}, {6, 13}, {7, 0}});
        ASSERT_TRUE(RequestJoin(main, Meeting(700703, L"m-never")));
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1 && !Pending().Pending; }));
        main.Until([] { return false; }, 200ms);
        Settle(main);
        EXPECT_TRUE(ReportedStatuses(meetings_).empty());
        // Passes when the current record names no meeting and also when it names another one. Only
        // a record that took over 700703 fails it.
        EXPECT_FALSE(Current().namesMeeting() && Current().MeetingNo == 700703);
        // The failure stopped the quality timer; the next meeting starts it again.
        toasts.texts.clear();
        // The previous script ended in a failure, so a sequence that reaches 3 is set before the
        // next entry.
        fake::SetJoinSequence({{1, 0}, {3, 0}});
        ASSERT_TRUE(EnterMeeting(main, Meeting(700702, L"m-after")));
        clock.Advance(10s);
        // The poor connection set at the start of the test is still in force, so a toast after
        // these ten seconds shows that the timer runs again.
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1; }));
        // An ordinary end leaves the timer running, but outside a meeting it shows nothing.
        ASSERT_TRUE(EndMeeting(main));
        toasts.texts.clear();
        clock.Advance(10s);
        main.Until([] { return false; }, 200ms);
        EXPECT_TRUE(toasts.texts.empty());
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Checks the failure results one after the other in one session. Each case scripts its own join
// and leaves out the 7, which shows that the 6 alone releases the pending request.
TEST_F(MeetingFlowTest, EachFailureShowsItsReasonAndFreesThePendingRequestAtOnce) {
    struct Case {
        int result;
        std::wstring toast;  // "" for none
    };
    // The cases cover results with a text of their own, one that falls to the general text with
    // the code in it (30) and one that shows nothing (15).
    const Case cases[] = {
        {4, L"会议密码错误"},
        {22, L"注册研讨会被拒绝"},
        {61, L"您无法重新加入此会议, 因为您之前已被主持人移除。"},
        {30, L"当前会议发生异常, 错误代码：30"},
        {15, L""},
        {1, L"网络错误"},
    };
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        int64_t number = 800800;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.result);
            toasts.texts.clear();
            fake::SetJoinSequence({{1, 0}, {6, c.result}});
            // The number is raised before use, so the first case joins 800801 and the sixth
            // 800806. Distinct numbers let the LastJoin check tell this case's join from the one
            // before.
            ASSERT_TRUE(RequestJoin(main, Meeting(++number, L"m-f")));
            // Without the 7 that follows a failure the lock is free already.
            ASSERT_TRUE(main.Until([] { return !Pending().Pending; }));
            if (!c.toast.empty())
                main.Until([&] { return !toasts.texts.empty(); });
            main.Until([] { return false; }, 200ms);
            // An empty expected text stands for an empty list and not for a toast without words,
            // so case 15 fails if any toast appears.
            EXPECT_EQ(toasts.texts,
                      c.toast.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.toast});
            // Shows that the engine received this very join. A pending request left over from the
            // case before would have held it back.
            EXPECT_EQ(fake::LastJoin().meetingNumber, static_cast<uint64_t>(number));
            // The end is raised by hand after the checks, so the next case does not start in the
            // middle of this failure.
            fake::RaiseMeetingStatus(7);
            main.Until([] { return false; }, 100ms);
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Two ends by the host differ only in the result of the 7: 2 shows a modal notice and no toast, 1
// shows a toast. The first one also checks that the end empties what the meeting had filled: chat
// lines, live flag and room call-outs.
TEST_F(MeetingFlowTest, AnEndByTheHostShowsItsNoticeAndTheEndClearsTheMeeting) {
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        ASSERT_TRUE(EnterMeeting(main, Meeting(900900, L"m-host-ends")));
        fake::ChatMessage line;
        line.senderId = fake::SelfUserId();
        line.senderName = L"Ann";
        line.content = L"hello";
        line.timeStamp = 1700000000;
        fake::DeliverChat(line);
        std::vector<ChatMsg> lines;
        ASSERT_TRUE(main.Until([&] {
            // Cleared before each read, so the count holds the lines of this read alone however
            // often the wait repeats.
            lines.clear();
            dbhelper::GetInstance().getChatMsgs(lines);
            return lines.size() == 1;
        }));
        // The live flag and the call-out below are set by hand, so that the end has something to
        // reset and the later checks do not pass on starting values.
        gdata::GlobalData::getInstance().setLiveStreaming(true);
        main.frame.RoomSystemCallOuts().push(H323CallRecord(L"Room", L"10.0.0.9", L"", 1));

        std::wstring notice;
        // Registered before the status is raised, because the notice is modal and has to be
        // answered for the end to go on. The text is read before the click that closes the window.
        main.driver.WhenModal(L"EndMeetingByHostWnd", [&](uitest::UiWindow& window) {
            notice = window.Text(L"content_label");
            EXPECT_TRUE(window.Click(L"yes_btn"));
        });
        fake::RaiseMeetingStatus(7, 2);
        ASSERT_TRUE(main.Until([&] { return !notice.empty(); }));
        EXPECT_EQ(notice, L"会议已被主持人结束");
        ASSERT_TRUE(main.Until([] { return !Current().namesMeeting(); }));
        main.Until([&] {
            lines.clear();
            dbhelper::GetInstance().getChatMsgs(lines);
            return ReportedStatuses(meetings_).size() >= 2 && lines.empty() &&
                   !gdata::GlobalData::getInstance().getLiveStreaming() &&
                   main.frame.RoomSystemCallOuts().size() == 0;
        });
        Settle(main);
        EXPECT_TRUE(toasts.texts.empty());
        EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 7}));
        // The report names the meeting although the current record is already empty by now, so it
        // must be filled before the record is cleared.
        EXPECT_EQ(meetings_.Bodies(MeetingEndpoints::kStatusPath)[1]["MeetingId"], "m-host-ends");
        lines.clear();
        dbhelper::GetInstance().getChatMsgs(lines);
        EXPECT_TRUE(lines.empty());
        EXPECT_FALSE(gdata::GlobalData::getInstance().getLiveStreaming());
        EXPECT_EQ(main.frame.RoomSystemCallOuts().size(), 0);

        // Removed by the host: the toast says so; an account paused meanwhile is told at the end.
        ASSERT_TRUE(EnterMeeting(main, Meeting(900901, L"m-removed")));
        gdata::GlobalData::getInstance().updateLoginInfo(
            [](LoginUserInfo& user) { user.MultimediaPaused = true; });
        fake::RaiseMeetingStatus(7, 1);
        MSG paused;
        ASSERT_TRUE(UntilQueued(main, WM_UI_MULTIMEDIA_PAUSED));
        // The message is taken from the queue here, and the paused flag is then set back, so the
        // rest of the test runs with an ordinary account.
        ASSERT_TRUE(TakeQueued(main, WM_UI_MULTIMEDIA_PAUSED, paused));
        gdata::GlobalData::getInstance().updateLoginInfo(
            [](LoginUserInfo& user) { user.MultimediaPaused = false; });
        ASSERT_TRUE(main.Until([&] { return !toasts.texts.empty(); }));
        EXPECT_EQ(toasts.texts, std::vector<std::wstring>{L"您已被主持人移除!"});
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Runs 13 first and 12 second, in one meeting: 13 must report role 1 and 12 role 0. Each change
// closes the participants window, so every round opens a new one.
TEST_F(MeetingFlowTest, WebinarRoleChangesReportTheRoleAndCloseTheParticipantsWindow) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, Meeting(121212, L"m-webinar")));
        for (int status : {13, 12}) {
            SCOPED_TRACE(status);
            const int browser = OpenParticipants(main);
            ASSERT_NE(browser, 0);
            // The count before the status is also the index of the report it causes: with one
            // earlier report the wait is for two, and element 1 is read.
            const size_t before = meetings_.Count(MeetingEndpoints::kGuestRolePath);
            fake::RaiseMeetingStatus(status);
            ASSERT_TRUE(
                main.Until([&] { return meetings_.Count(MeetingEndpoints::kGuestRolePath) == before + 1; }));
            const Json::Value body = meetings_.Bodies(MeetingEndpoints::kGuestRolePath)[before];
            EXPECT_EQ(body["MeetingId"], "m-webinar");
            EXPECT_EQ(body["UserRole"]["UserRole"], status == 13 ? 1 : 0);
            EXPECT_EQ(body["UserRole"]["Id"], "u-1");
            // The session no longer finding a window for this browser id is the sign that the
            // window was closed.
            EXPECT_TRUE(main.Until(
                [&] { return gdata::GlobalData::getInstance().getBrowserWindow(browser) == nullptr; }));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// The close is asked for while the meeting is still on, and the program then runs to its end. The
// checks come after RunOne, when the close code has been recorded.
TEST_F(MeetingFlowTest, ACloseDuringTheMeetingHappensAtItsEndAfterTheReports) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, Meeting(343434, L"m-close")));
        main.Close(CLOSE_CODE_RELOGIN);
    });
    EXPECT_EQ(run.mainCloseCodes, std::vector<int>{CLOSE_CODE_RELOGIN});
    // The reports run on threads of their own and may outlast the window, so they get up to ten
    // seconds to finish before they are counted.
    net::WaitForIdleRequests(10s);
    // The test raises no 7 itself, so the one expected here comes from the meeting that the close
    // brought to its end.
    EXPECT_EQ(ReportedStatuses(meetings_), (std::vector<int>{3, 7}));
}

}  // namespace
