// Meeting records filled from a meeting's JSON description and copied, and the usage data
// points of the user interface in the real store.

#include <gtest/gtest.h>
#include <json/json.h>

#include <ctime>
#include <string>

#include "core/GlobalData.h"
#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "net/BusinessLogic.h"
#include "net/ClientServicesHome.h"

namespace {

// Checks how a meeting's JSON becomes a JoinMeetingInfo and the session's subtitle style, how one
// record is copied onto another, and which usage rows AddDataPoint leaves in the store. The code
// under test works on process-wide singletons, so the fixture clears the store and signs a user in
// before each test, then resets session and style afterwards. Parse turns literal JSON into the
// input; results are read back from the record, the session or the store. The environment is
// registered by this initializer because googletest needs it before the tests start to run.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

// Text that does not parse is recorded as a non-fatal failure and the value is still returned, so
// the calling test carries on with it.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

class MeetingRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::ClearStore();
        LoginUserInfo user;
        // The parse compares OwnerId with this id to set IsOwner, while data points are stored
        // under the IM id below; the two differ so that a mix-up shows.
        user.UserId = L"owner-1";
        user.IMId = L"im-77";
        session().setLoginInfo(user);
    }
    void TearDown() override {
        session().resetSession();
        session().setSubtitleStyle(SubtitleStyle());
    }
    static gdata::GlobalData& session() { return gdata::GlobalData::getInstance(); }
    static CBusinessLogic& logic() { return CBusinessLogic::GetInstance(); }
};

TEST_F(MeetingRecordsTest, AMeetingDescriptionFillsTheRecordAndTheSubtitleStyle) {
    // Switched on first, so that finding it off after the parse proves the parse reset it and not
    // that it was off all along.
    session().updateSubtitleStyle([](SubtitleStyle& style) { style.isShowSubtitles = true; });
    JoinMeetingInfo record;
    ASSERT_TRUE(logic().ParseJoinMeetingInfo(
        Parse(R"({"Id":"m-9","OwnerId":"owner-1","MeetingType":2,"MuteAudioJoin":true,"MuteVideoJoin":false,
                  "Password":"密码1","OrderMode":1,"Status":3,"MeetingNo":123,
                  "SubtitleAndSummary":{"OpenSubtitle":true,"OpenSummary":true,"IMGroupId":"g-1"}})"),
        record));
    EXPECT_EQ(record.MeetingId, L"m-9");
    EXPECT_TRUE(record.IsOwner);
    EXPECT_EQ(record.MeetingType, 2);
    EXPECT_TRUE(record.MuteAudioJoin);
    EXPECT_FALSE(record.MuteVideoJoin);
    EXPECT_EQ(record.Password, L"密码1");
    EXPECT_EQ(record.OrderMode, 1);
    EXPECT_EQ(record.Status, 3);
    EXPECT_TRUE(record.Pending);
    EXPECT_EQ(record.MeetingNo, 0) << "the caller sets the number";
    SubtitleStyle style = session().getSubtitleStyle();
    EXPECT_FALSE(style.isShowSubtitles);
    EXPECT_TRUE(style.isOpenSubtitles);
    EXPECT_TRUE(style.isOpenSummary);
    EXPECT_EQ(style.groupId, "g-1");
    EXPECT_EQ(style.meetingId, "m-9");

    // Without the subtitle member, subtitles and summary go off and the group id goes.
    JoinMeetingInfo other;
    ASSERT_TRUE(logic().ParseJoinMeetingInfo(Parse(R"({"Id":"m-10","OwnerId":"someone"})"), other));
    EXPECT_FALSE(other.IsOwner);
    EXPECT_EQ(other.MeetingType, 0) << "missing members read as 0";
    EXPECT_EQ(other.Password, L"");
    // The first parse left both flags on with group "g-1", so these values show that the second
    // one overwrote them.
    style = session().getSubtitleStyle();
    EXPECT_FALSE(style.isOpenSubtitles);
    EXPECT_FALSE(style.isOpenSummary);
    EXPECT_EQ(style.groupId, "");
    EXPECT_EQ(style.meetingId, "m-10");

    session().resetSession();  // nobody signed in: nobody owns it
    JoinMeetingInfo anonymous;
    // An empty OwnerId must not count as a match when there is no signed-in user to compare it
    // with.
    ASSERT_TRUE(logic().ParseJoinMeetingInfo(Parse(R"({"Id":"m-11","OwnerId":""})"), anonymous));
    EXPECT_FALSE(anonymous.IsOwner);
}

TEST_F(MeetingRecordsTest, AMemberOfTheWrongTypeEndsTheParse) {
    // A failed parse keeps what was read before the bad member. In the first case Id is stored as
    // "m-1", MeetingType fails on "two", and Password "p" is never reached, so "before" remains.
    // With Status as an array the failure comes after Password, so "p" is already in the record.
    struct Case {
        const char* json;
        const wchar_t* meetingId;  // what the record holds afterwards
        const wchar_t* password;
    };
    // Members are read as Id, MeetingType, MuteAudioJoin, MuteVideoJoin, Password, OrderMode,
    // Status, then the subtitle member; the session's style changes only after all of them.
    const Case cases[] = {
        {R"({"Id":"m-1","MeetingType":"two","Password":"p"})", L"m-1", L"before"},
        {R"({"Id":{"x":1}})", L"", L"before"},
        {R"({"Id":"m-2","Password":"p","Status":[3]})", L"m-2", L"p"},
        {R"({"Id":"m-3","SubtitleAndSummary":{"OpenSubtitle":"yes"}})", L"m-3", L""},
        {R"({"Id":"m-4","SubtitleAndSummary":[1]})", L"m-4", L""},
        {R"([1,2])", L"", L"before"},
    };
    for (const Case& c : cases) {
        session().setSubtitleStyle(SubtitleStyle());
        // A marker in the session: it survives only if the failed parse leaves the style alone.
        session().updateSubtitleStyle([](SubtitleStyle& style) { style.groupId = "kept"; });
        JoinMeetingInfo record;
        // Separates a password that was never reached, still "before", from one that was read but
        // missing, which becomes empty as in the "m-3" case.
        record.Password = L"before";
        EXPECT_FALSE(logic().ParseJoinMeetingInfo(Parse(c.json), record)) << c.json;
        EXPECT_EQ(record.MeetingId, c.meetingId) << c.json;
        EXPECT_EQ(record.Password, c.password) << c.json;
        EXPECT_EQ(session().getSubtitleStyle().groupId, "kept") << c.json;
    }
}

TEST_F(MeetingRecordsTest, CopyingNeedsBothRecords) {
    JoinMeetingInfo source;
    source.MeetingId = L"m-5";
    source.MeetingNo = 42;
    source.ReplyTo = "reply";
    source.WithLive = true;
    source.SelfUserId = 9;
    JoinMeetingInfo destination;
    // Serves both halves: the refused copies must leave it, and the real copy must replace it with
    // the source's empty password, so empty fields are copied too.
    destination.Password = L"old";
    EXPECT_FALSE(CBusinessLogic::CopyJoinMeetingInfo(nullptr, &source));
    EXPECT_FALSE(CBusinessLogic::CopyJoinMeetingInfo(&destination, nullptr));
    EXPECT_EQ(destination.Password, L"old");
    ASSERT_TRUE(CBusinessLogic::CopyJoinMeetingInfo(&destination, &source));
    EXPECT_EQ(destination.MeetingId, L"m-5");
    EXPECT_EQ(destination.MeetingNo, 42);
    EXPECT_EQ(destination.ReplyTo, "reply");
    EXPECT_TRUE(destination.WithLive);
    EXPECT_EQ(destination.SelfUserId, 9u);
    EXPECT_EQ(destination.Password, L"");
}

TEST_F(MeetingRecordsTest, ADataPointIsTheSignedInUsersAndClosesTheOpenPageStay) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    // Plants a page stay that began 100 seconds ago. The click added next closes it, which gives
    // it a StaySeconds of 100, or slightly more if the clock ticks in between.
    dbhelper::GetInstance().updateDataPoint("Main", "MeetingPage", "Show", before - 100, "im-77", 0);
    logic().AddDataPoint("Main", "JoinButton", "Click");
    const int64_t after = static_cast<int64_t>(std::time(nullptr));

    std::vector<Json::Value> batches = dbhelper::GetInstance().getDataPoints();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 2u);
    // The order of the two points is not relied on; the control's name tells the closed page stay
    // from the new click.
    for (const Json::Value& point : batches[0]) {
        if (point["Control"] == "MeetingPage") {
            EXPECT_GE(point["StaySeconds"].asInt64(), 100);
            continue;
        }
        EXPECT_EQ(point["Page"], "Main");
        EXPECT_EQ(point["Control"], "JoinButton");
        EXPECT_EQ(point["EnevtType"], "Click");
        EXPECT_EQ(point["UserId"], "im-77");
        EXPECT_EQ(point["StaySeconds"], 0);
        // The clock was sampled on both sides of the call, so the stored time has to lie between
        // the two samples.
        EXPECT_GE(point["EnevtTime"].asInt64(), before);
        EXPECT_LE(point["EnevtTime"].asInt64(), after);
    }

    session().resetSession();
    logic().AddDataPoint("Main", "Other", "Click");
    // The two rows read above are still stored, so a count of 2 means that the call without a user
    // added none.
    EXPECT_EQ(nettest::StoredDataPointCount(), 2u) << "nobody signed in: nothing stored";
}

}  // namespace
