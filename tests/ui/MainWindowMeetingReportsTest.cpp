// The participant status reports of the main window: each change's line and the report's
// body, the snapshot the backend asks for, the status map under updates from several threads,
// the host change (its report and the meeting information it fetches), and the connection
// quality check that only speaks in a meeting.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/MeetingFlowFixture.h"
#include "win32/testing/ManualClock.h"

namespace {

using testsupport::MeetingEndpoints;
using testsupport::Reply;
using uitest::MainSession;
using uitest::MeetingFlowTest;
using win32::testing::ManualClock;
using namespace std::chrono_literals;
namespace fake = HLVSDK::testing;

// Builds a line as "type,userId,,flags" with the third field left empty: Line(1, 7, 6) gives
// "1,7,,6". The flags add up from 1 for the host, 2 for audio on, 4 for video on and 8 for
// sharing.
std::string Line(int type, unsigned int userId, int flags) {
    return std::to_string(type) + "," + std::to_string(userId) + ",," + std::to_string(flags);
}

// Keeps the order of the lines in the report. A body without Users gives an empty vector.
std::vector<std::string> Users(const Json::Value& body) {
    std::vector<std::string> users;
    for (const Json::Value& user : body["Users"])
        users.push_back(user.asString());
    return users;
}

TEST_F(MeetingFlowTest, EachParticipantChangeIsReportedWithItsLine) {
    RunOne([&](MainSession& main) {
        // Created before the meeting is entered and not advanced afterwards, so the reports seen
        // below come from the changes themselves.
        ManualClock clock;  // the collection timer stays quiet
        JoinMeetingInfo meeting = Meeting(246810, L"m-rep");
        meeting.MeetingType = 0;
        ASSERT_TRUE(EnterMeeting(main, meeting));
        // The entry's reports are in before the records are cleared.
        main.Until([&] {
            // Both requests are waited for, because one that came in after Clear() would be
            // counted among the later records.
            return meetings_.Count(MeetingEndpoints::kStatusPath) >= 1 &&
                   meetings_.Count(MeetingEndpoints::kMediaJoinPath) >= 1;
        });
        Settle(main);
        meetings_.Clear();

        fake::Person bob;
        bob.name = L"Bob";
        bob.videoOn = true;
        bob.audioMuted = false;
        // Set by the first step and read by the later ones through the captured reference.
        unsigned int id = 0;
        struct Step {
            const char* change;
            std::function<void()> act;
            // A function and not a finished string: the id is known only after the join has run,
            // so text built with the table would carry id 0.
            std::function<std::string()> line;
        };
        // Each step starts from the state the previous one left, so the order matters. Audio and
        // video on give 2 + 4 = 6, muting leaves 4, stopping the video leaves 0, and sharing gives
        // 8 until it stops. The leave is type 2 with no flags.
        const std::vector<Step> steps = {
            {"joins with audio and video", [&] { id = fake::AddParticipant(bob); },
             [&] { return Line(1, id, 6); }},
            {"mutes", [&] { fake::SetAudioMuted(id, true); }, [&] { return Line(3, id, 4); }},
            {"stops video", [&] { fake::SetVideoOn(id, false); }, [&] { return Line(4, id, 0); }},
            {"shares", [&] { fake::SetSharing(HLVSDK::SHARING_OTHER_STARTED, id); },
             [&] { return Line(5, id, 8); }},
            {"stops sharing", [&] { fake::SetSharing(HLVSDK::SHARING_OTHER_STOPPED, id); },
             [&] { return Line(5, id, 0); }},
            {"leaves", [&] { fake::RemoveParticipant(id); }, [&] { return Line(2, id, 0); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.change);
            // Counted before the change is made, since its report may already be in when act()
            // returns.
            const size_t before = meetings_.Count(MeetingEndpoints::kUserStatusPath);
            step.act();
            const std::string expected = step.line();
            if (expected.empty()) {  // not a reported change
                main.Until([] { return false; }, 200ms);
                Settle(main);
                EXPECT_EQ(meetings_.Count(MeetingEndpoints::kUserStatusPath), before);
                continue;
            }
            ASSERT_TRUE(
                main.Until([&] { return meetings_.Count(MeetingEndpoints::kUserStatusPath) > before; }));
            const Json::Value body = meetings_.Bodies(MeetingEndpoints::kUserStatusPath).back();
            // One report with one line: the loop waits for each report before the next change, so
            // two changes cannot end up in the same one.
            EXPECT_EQ(Users(body), std::vector<std::string>{expected});
            EXPECT_EQ(body["MeetingId"], "m-rep");
            EXPECT_EQ(body["MeetingNo"].asInt64(), 246810);
            EXPECT_EQ(body["MeetingType"], 0);
            EXPECT_EQ(body["MeetingUUId"].asString(), WideToUtf8(Current().MeetingUUId));
            // Rules out that the comparison above passed with both ids empty.
            EXPECT_FALSE(body["MeetingUUId"].asString().empty());
            EXPECT_EQ(meetings_.Requests(MeetingEndpoints::kUserStatusPath).back().Header("v-token"),
                      "token-of-ann");
        }

        // The snapshot lists everybody as type 7, the host with its flag.
        Settle(main);
        meetings_.Clear();
        fake::Person carol;
        carol.name = L"Carol";
        // Muted and without video, so both of her flag bits are off and her snapshot line ends in
        // 0.
        carol.audioMuted = true;
        carol.videoOn = false;
        const unsigned int carolId = fake::AddParticipant(carol);
        // Her join sends a report of its own. It has to be in before the records are cleared, or
        // it would be taken for the snapshot.
        ASSERT_TRUE(main.Until([&] { return meetings_.Count(MeetingEndpoints::kUserStatusPath) == 1; }));
        meetings_.Clear();
        main.frame.reportMeetingUserStatus();
        ASSERT_TRUE(main.Until([&] { return meetings_.Count(MeetingEndpoints::kUserStatusPath) == 1; }));
        const std::vector<std::string> snapshot =
            Users(meetings_.Bodies(MeetingEndpoints::kUserStatusPath)[0]);
        const fake::Person self = *fake::Participant(fake::SelfUserId());
        // Worked out from the engine's state and not written as a number, because the host role
        // and devices are set outside this test. A muted host without video gives 1; one with
        // audio and video on gives 1 + 2 + 4 = 7.
        const int selfFlags = (self.host ? 1 : 0) | (self.audioMuted ? 0 : 2) | (self.videoOn ? 4 : 0);
        // Compared as sets, so the order of the participants does not matter. Bob has left, which
        // leaves this client and Carol.
        EXPECT_EQ(std::set<std::string>(snapshot.begin(), snapshot.end()),
                  (std::set<std::string>{Line(7, fake::SelfUserId(), selfFlags), Line(7, carolId, 0)}));

        // Outside a known meeting neither the snapshot nor an event report is sent.
        ASSERT_TRUE(EndMeeting(main));
        // The end's report is in before the records are cleared.
        main.Until([&] { return meetings_.Count(MeetingEndpoints::kStatusPath) >= 1; });
        Settle(main);
        meetings_.Clear();
        // Two ways to a report are tried: the snapshot on request and the sending of collected
        // changes.
        main.frame.reportMeetingUserStatus();
        main.frame.postUserStatus();
        Settle(main);
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kUserStatusPath), 0u);
        main.Close(CLOSE_CODE_QUIT);
    });
    // The missing request alone could mean that postUserStatus did nothing at all; the log line
    // shows that it reached its check and declined.
    EXPECT_NE(LogText().find("not postUserStatus, current meeting status : 7"), std::string::npos);
}

TEST_F(MeetingFlowTest, TheStatusMapLosesNoLineUnderUpdatesFromSeveralThreads) {
    // Four threads with 40 updates each make 160 lines that have to arrive.
    constexpr int kThreads = 4;
    constexpr int kUpdates = 40;
    RunOne([&](MainSession& main) {
        ManualClock clock;
        ASSERT_TRUE(EnterMeeting(main, Meeting(135790, L"m-threads")));
        // The entry's reports are in before the records are cleared.
        main.Until([&] {
            return meetings_.Count(MeetingEndpoints::kStatusPath) >= 1 &&
                   meetings_.Count(MeetingEndpoints::kMediaJoinPath) >= 1;
        });
        Settle(main);
        meetings_.Clear();
        // Atomic, because the workers raise it while the main thread reads it in its wait.
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Each thread reports for its own id, 1000 to 1003, and i % 3 cycles the type
                // through 3, 4 and 5. No user object is passed, and the flags are expected to be
                // 0.
                for (int i = 0; i < kUpdates; ++i)
                    main.frame.collectUserStatus(static_cast<unsigned int>(1000 + t), nullptr, 3 + (i % 3));
                ++done;
            });
        }
        // The main thread keeps its message loop running while the workers are busy and joins them
        // only afterwards.
        main.Until([&] { return done == kThreads; }, 60s);
        // Done even if the wait above ran out, since destroying a std::thread that is still
        // joinable ends the process.
        for (std::thread& thread : threads)
            thread.join();
        // Adds up lines, not requests, because one report may carry lines of several threads. Too
        // many lines also end the wait; the exact number is checked after Settle.
        main.Until([&] {
            size_t sent = 0;
            for (const Json::Value& body : meetings_.Bodies(MeetingEndpoints::kUserStatusPath))
                sent += body["Users"].size();
            return sent >= static_cast<size_t>(kThreads * kUpdates);
        });
        Settle(main);
        std::map<std::string, int> perUser;
        size_t lines = 0;
        for (const Json::Value& body : meetings_.Bodies(MeetingEndpoints::kUserStatusPath)) {
            for (const std::string& line : Users(body)) {
                ++lines;
                const std::vector<std::string> fields = SplitStringA(line, ",");
                // The empty third field has to count: "3,1000,,0" splits into four parts. The
                // check also guards the indexes used below.
                ASSERT_EQ(fields.size(), 4u) << line;
                EXPECT_TRUE(fields[2].empty());
                EXPECT_EQ(fields[3], "0");
                ++perUser[fields[1]];
            }
        }
        // Each update was sent in one report: a thread's next line waits for its own send.
        EXPECT_EQ(lines, static_cast<size_t>(kThreads * kUpdates));
        // The total could still be right if one thread lost a line and another had one doubled, so
        // each id is counted on its own. An id that was not seen gives 0.
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(perUser[std::to_string(1000 + t)], kUpdates);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, BecomingHostReportsItAndTakesTheMeetingsLiveAndSubtitleSettings) {
    // Set before the window runs, so the answer is in place whenever the client asks. The two raw
    // strings join into one JSON text.
    meetings_.Answer(
        MeetingEndpoints::kMeetingInfoPath,
        Reply::Json(R"({"Code":0,"Data":{"Id":"m-host","WithLive":true,"Is1080P":true,)"
                    R"("SubtitleAndSummary":{"OpenSubtitle":true,"OpenSummary":true,"IMGroupId":"g-1"}}})"));
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, Meeting(575757, L"m-host")));
        // The starting point: were WithLive already true, the wait below would end before the
        // answer had been used.
        ASSERT_FALSE(Current().WithLive);
        fake::MakeHost(fake::SelfUserId());
        // WithLive serves as the sign that the fetched information was applied. The checks after
        // it expect the other settings to be in place by then.
        ASSERT_TRUE(main.Until([&] { return Current().WithLive; }));
        EXPECT_TRUE(Current().Is1080P);
        const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
        EXPECT_TRUE(style.isOpenSubtitles);
        EXPECT_TRUE(style.isOpenSummary);
        // Subtitles being open for the meeting does not switch on their display for this user; the
        // two flags are separate.
        EXPECT_FALSE(style.isShowSubtitles);
        EXPECT_EQ(style.groupId, "g-1");
        EXPECT_EQ(style.meetingId, "m-host");
        ASSERT_TRUE(meetings_.WaitFor(MeetingEndpoints::kHostChangePath, 1));
        EXPECT_EQ(meetings_.Bodies(MeetingEndpoints::kHostChangePath)[0]["Id"], "m-host");
        const Json::Value info = meetings_.Bodies(MeetingEndpoints::kMeetingInfoPath)[0];
        EXPECT_EQ(info["Token"], "token-of-ann");
        EXPECT_FALSE(info["Id"].asString().empty());
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, TheConnectionQualitySpeaksOnlyInAMeeting) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, Meeting(191919, L"m-quality")));
        std::wstring text;
        fake::SetConnectionQuality(3, 3, 3);
        EXPECT_EQ(main.frame.checkNetworkQuality(text), 0);
        EXPECT_TRUE(text.empty());
        // One of the three values falling from 3 to 1 is enough for the warning, although the
        // other two stay good.
        fake::SetConnectionQuality(3, 1, 3);
        EXPECT_EQ(main.frame.checkNetworkQuality(text), 1);
        EXPECT_EQ(text, L"网络较差，建议切换网络环境");
        ASSERT_TRUE(EndMeeting(main));
        // The poor values are still set, so the 0 comes from having left the meeting. The text
        // still held the warning from the previous call, so the method has to clear it as well.
        EXPECT_EQ(main.frame.checkNetworkQuality(text), 0);
        EXPECT_TRUE(text.empty());
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
