// Live subtitles over IM: the host's newest line goes to the meeting's IM group as escaped
// JSON through the IM page; another client takes a line only in the meeting, as a
// participant, with subtitles on and for its own meeting; subtitle settings of a meeting
// change the subtitle style, during a meeting only for that meeting.
#include <string>
#include <vector>

#include "core/Text.h"
#include "meeting/SubtitleHelper.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "ui/ImChannelFixture.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;

// The helper keeps its text in the ANSI code page, so the UTF-8 literal is converted here and the
// tests convert back before comparing. The clock text is fixed, independent of time.
SubtitleItem Line(const std::string& utf8, int type, int64_t time) {
    SubtitleItem line;
    line.text = Utf8ToAnsi(utf8);
    line.clockText = "9:05";
    line.time = time;
    line.type = type;
    return line;
}

// The subtitle helper and the style are shared by the whole process, so the fixture resets both
// before and after each test. Each test starts with subtitles and summary on, for meeting m-1.
class SubtitleSharingTest : public ImChannelTest {
protected:
    void SetUp() override {
        ImChannelTest::SetUp();
        SubtitleHelper::GetInstance().ClearSubtitles();
        SubtitleStyle style;
        style.isOpenSubtitles = true;
        style.isOpenSummary = true;
        // The group id ends in a quote, a 7 and one backslash. Either special character would
        // break a script call to the IM page if it were not escaped.
        style.groupId = "g-'7\\";
        style.meetingId = "m-1";
        gdata::GlobalData::getInstance().setSubtitleStyle(style);
    }
    void TearDown() override {
        SubtitleHelper::GetInstance().ClearSubtitles();
        gdata::GlobalData::getInstance().setSubtitleStyle(SubtitleStyle());
        ImChannelTest::TearDown();
    }

    // Fetched anew on each call and not kept. The tests use it only once they are in a meeting.
    static HLVSDK::IMeetingInfo* Meeting() {
        return gdata::GlobalData::getInstance().getMeetingServiceMgr()->GetMeetingInfo();
    }

    // Another participant hosts the meeting in progress.
    static void SomeoneElseHosts() {
        HLVSDK::testing::Person host;
        host.name = L"Host";
        // The new participant is made host right after being added, which takes the role away from
        // the local user.
        HLVSDK::testing::MakeHost(HLVSDK::testing::AddParticipant(host));
    }
};

TEST_F(SubtitleSharingTest, TheHostSendsItsNewestPendingOrFinalLineToTheMeetingsGroup) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        SubtitleHelper& subtitles = SubtitleHelper::GetInstance();
        // A line is waiting before the message is posted, so the missing call comes from being
        // outside a meeting and not from having nothing to send.
        subtitles.PushPendingSubtitle(Line("outside", 1, 1));
        // Outside a meeting nothing goes.
        PostMessageW(main.Handle(), WM_IM_SEND_SUBTITLE, 1, 0);
        // Something that must not happen cannot be waited for, so pending work is run to its end
        // before the calls are checked.
        Settle(main);
        EXPECT_TRUE(PageCalls(main, "sendGroupText").empty());

        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        // Drops the line pushed outside the meeting. Otherwise it would be the newest line and the
        // next message would send it.
        subtitles.ClearSubtitles();
        PostMessageW(main.Handle(), WM_IM_SEND_SUBTITLE, 1, 0);  // no line yet
        Settle(main);
        EXPECT_TRUE(PageCalls(main, "sendGroupText").empty());
        // As the live subtitles announce them: each line, then its message.
        subtitles.PushPendingSubtitle(Line("大家好 it's \\", 1, 1700000000123));
        PostMessageW(main.Handle(), WM_IM_SEND_SUBTITLE, 1, 0);
        // The message carries just the kind of line, 1 for pending and 0 for final, and the text
        // is taken from the helper. Waiting here keeps the first line from being overtaken by the
        // second.
        ASSERT_TRUE(main.Until([&] { return PageCalls(main, "sendGroupText").size() == 1; }));
        subtitles.PushFinalSubtitle(Line("大家好，it's \\ done", 0, 1700000000456));
        PostMessageW(main.Handle(), WM_IM_SEND_SUBTITLE, 0, 0);
        ASSERT_TRUE(main.Until([&] { return PageCalls(main, "sendGroupText").size() == 2; }));
        // Gives a surplus third call time to show before the count is checked.
        Settle(main);
        const std::vector<Json::Value> calls = PageCalls(main, "sendGroupText");
        ASSERT_EQ(calls.size(), 2u);
        // The two flags run in opposite directions: the pending line goes out with IsPGS "1" and
        // MsgType 0, the final one with IsPGS "0" and MsgType 1. IsPGS is text while MsgType is a
        // number.
        const struct {
            const char* msg;
            const char* pgs;
            int msgType;
            uint64_t ts;
        } expected[] = {{"大家好 it's \\", "1", 0, 1700000000123},
                        {"大家好，it's \\ done", "0", 1, 1700000000456}};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(calls[i][0].asString(), "g-'7\\");
            // The second argument is itself JSON text. Getting the quote and the backslash back
            // after parsing shows that they survived both the JSON and the call to the page.
            const Json::Value line = testsupport::ParseJsonObject(calls[i][1].asString());
            EXPECT_EQ(line["Msg"].asString(), expected[i].msg);
            EXPECT_EQ(line["IsPGS"], expected[i].pgs);
            EXPECT_EQ(line["MsgType"], expected[i].msgType);
            // Read as 64 bits, because 1700000000123 is far above the 32-bit limit of 4294967295.
            EXPECT_EQ(line["SendTS"].asUInt64(), expected[i].ts);
            EXPECT_EQ(line["IsSubtitleInfo"], true);
            EXPECT_EQ(line["MeetingId"], "m-1");
            EXPECT_EQ(line["SendTime"], "9:05");
            EXPECT_EQ(line["MeetingNo"].asUInt64(), Meeting()->GetMeetingNumber());
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(SubtitleSharingTest, AParticipantTakesALineOnlyForItsOwnMeetingWithSubtitlesOn) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        // Id and number come from the running meeting, so the basic message matches it and every
        // rejection below is due to the one thing changed.
        const std::string meetingId = WideToUtf8(Meeting()->GetMeetingId());
        const uint64_t meetingNo = Meeting()->GetMeetingNumber();
        auto line = [&](const std::string& msg, const char* pgs) {
            Json::Value message;
            message["IsSubtitleInfo"] = true;
            message["MeetingId"] = meetingId;
            message["MeetingNo"] = static_cast<Json::UInt64>(meetingNo);
            message["SendTime"] = "9:06";
            message["SendTS"] = static_cast<Json::UInt64>(1);
            message["Msg"] = msg;
            // MsgType stays 0 for pending and final lines alike, so the receiving side has to tell
            // them apart by IsPGS.
            message["MsgType"] = 0;
            message["IsPGS"] = pgs;
            return message;
        };
        SubtitleHelper& subtitles = SubtitleHelper::GetInstance();
        // The host shows its own recognition only.
        Deliver(main, line("from the host's view", "0"));
        Settle(main);
        EXPECT_TRUE(subtitles.GetFinalSubtitles().empty());

        // From here on the local user is a plain participant, and the same kind of message that
        // was just ignored can be accepted.
        SomeoneElseHosts();
        Json::Value otherNumber = line("other number", "0");
        // The id still matches and just the number is one too high; the next message does the
        // reverse. Both have to match for a line to be taken.
        otherNumber["MeetingNo"] = static_cast<Json::UInt64>(meetingNo + 1);
        Json::Value otherId = line("other id", "0");
        otherId["MeetingId"] = "elsewhere";
        Json::Value notALine = line("not a line", "0");
        notALine["IsSubtitleInfo"] = false;
        // The last entry is right in everything but its empty text, which must not produce a blank
        // subtitle.
        for (const Json::Value& ignored : {otherNumber, otherId, notALine, line("", "0")})
            Deliver(main, ignored);
        Settle(main);
        EXPECT_TRUE(subtitles.GetFinalSubtitles().empty());
        EXPECT_TRUE(subtitles.GetPendingSubtitles().empty());

        Deliver(main, line("你好 'a'", "1"));
        // IsPGS "1" puts the line among the pending ones and leaves the final list empty.
        ASSERT_TRUE(main.Until([&] { return subtitles.GetPendingSubtitles().size() == 1; }));
        EXPECT_EQ(AnsiToUtf8(subtitles.GetPendingSubtitles().back().text), "你好 'a'");
        EXPECT_EQ(subtitles.GetPendingSubtitles().back().clockText, "9:06");
        Deliver(main, line("你好，'a' \\ b", "0"));
        ASSERT_TRUE(main.Until([&] { return subtitles.GetFinalSubtitles().size() == 1; }));
        EXPECT_EQ(AnsiToUtf8(subtitles.GetFinalSubtitles().back().text), "你好，'a' \\ b");
        // The final line replaces the pending one it completes, so the same sentence is not kept
        // twice.
        EXPECT_TRUE(subtitles.GetPendingSubtitles().empty());

        // With subtitles off nothing more is taken.
        gdata::GlobalData::getInstance().updateSubtitleStyle(
            [](SubtitleStyle& style) { style.isOpenSubtitles = false; });
        Deliver(main, line("while off", "0"));
        Settle(main);
        // The count stays at the one line taken earlier: switching off stops new lines but does
        // not remove old ones.
        EXPECT_EQ(subtitles.GetFinalSubtitles().size(), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(SubtitleSharingTest, SubtitleSettingsApplyOutsideAMeetingAndInOneOnlyForIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // The group id is built from the meeting id, m-5 giving g-m-5, so the checks can tell
        // whose settings were applied.
        auto settings = [](const std::string& meetingId, bool open) {
            Json::Value message;
            message["Type"] = "1";
            message["Action"] = 41;
            message["OpenSubtitle"] = open;
            message["OpenSummary"] = open;
            message["IMGroupId"] = "g-" + meetingId;
            message["MeetingId"] = meetingId;
            return message;
        };
        auto style = [] { return gdata::GlobalData::getInstance().getSubtitleStyle(); };
        // The fixture starts with both switches on, so switching them off is a visible change to
        // wait for.
        Deliver(main, settings("m-5", false));
        ASSERT_TRUE(main.Until([&] { return !style().isOpenSubtitles; }));
        EXPECT_FALSE(style().isOpenSummary);
        EXPECT_EQ(style().groupId, "g-m-5");
        EXPECT_EQ(style().meetingId, "m-5");
        // Without "Type" it is no settings message.
        Json::Value untyped = settings("m-6", true);
        // The untyped message differs in meeting and switches as well, so applying it by mistake
        // would show in the style.
        untyped.removeMember("Type");
        Deliver(main, untyped);
        Settle(main);
        EXPECT_EQ(style().meetingId, "m-5");

        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        // These settings are complete and valid but belong to another meeting. The style must keep
        // the values for m-5 that were set before joining, with subtitles still off.
        Deliver(main, settings("m-2", true));
        Settle(main);
        EXPECT_EQ(style().meetingId, "m-5");
        EXPECT_FALSE(style().isOpenSubtitles);
        // The settings name the meeting in progress, so they replace the older ones, which shows
        // that being in a meeting does not block settings altogether.
        Deliver(main, settings("m-1", true));
        ASSERT_TRUE(main.Until([&] { return style().isOpenSubtitles; }));
        EXPECT_EQ(style().groupId, "g-m-1");
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
}  // namespace uitest
