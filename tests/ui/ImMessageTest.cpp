// Reading IM messages: UTF-8 texts whatever they hold, the members' types, the age of a
// message in any time zone, what a log record keeps of one, and the check-in list text the
// participants page reads.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ui/main/ImMessage.h"
#include "support/TimeZone.h"

namespace {

using Zone = testsupport::ScopedTimeZone;

TEST(ImMessageTest, TextsBeyondTheAnsiCodePageSurviveTheReading) {
    Json::Value message;
    ASSERT_TRUE(immsg::Parse(
        L"{\"UserName\":\"王小明 \U0001F600\",\"Topic\":\"季度\\u8BC4\\u5BA1\",\"MeetingNo\":12345678901,"
        L"\"MeetingId\":7}",
        message));
    EXPECT_EQ(immsg::Text(message, "UserName"), L"王小明 \U0001F600");
    EXPECT_EQ(immsg::Text(message, "Topic"), L"季度评审");
    // 12345678901 does not fit in 32 bits, so reading it through a plain int would lose the
    // number.
    EXPECT_EQ(immsg::Int64(message, "MeetingNo"), 12345678901);
    // The meeting id counts only as a string.
    EXPECT_EQ(immsg::StringOnly(message, "MeetingId"), L"");
    // Text turns the number 7 into a string, while StringOnly above gives an empty one for the
    // same member.
    EXPECT_EQ(immsg::Text(message, "MeetingId"), L"7");
    // Missing members read as nothing.
    EXPECT_EQ(immsg::Text(message, "from"), L"");
    // A missing number or flag reads as 0 or false without an exception; a member present with the
    // wrong type throws, as the next test shows.
    EXPECT_EQ(immsg::Int(message, "Action"), 0);
    EXPECT_FALSE(immsg::Bool(message, "Pause"));
}

TEST(ImMessageTest, TextThatIsNoJsonOrNullIsRefusedAndAWrongTypeThrows) {
    Json::Value message;
    // Bare null is valid JSON yet is refused, since it has no members to read. The fourth text
    // breaks off after a colon, and the last has a stray character before its brace.
    for (const wchar_t* text : {L"", L"not json", L"null", L"{\"Action\":", L"\u00FF{"})
        EXPECT_FALSE(immsg::Parse(text, message)) << text;
    // Parse accepts this text because member types are checked when a member is read, not while
    // parsing. Even "0" and "12", which look like numbers, throw.
    ASSERT_TRUE(immsg::Parse(L"{\"Action\":\"0\",\"MeetingNo\":\"12\",\"Pause\":{}}", message));
    EXPECT_THROW(immsg::Int(message, "Action"), Json::Exception);
    EXPECT_THROW(immsg::Int64(message, "MeetingNo"), Json::Exception);
    EXPECT_THROW(immsg::Bool(message, "Pause"), Json::Exception);
}

TEST(ImMessageTest, TheAgeIsTheSameInEveryZoneForASenderOnUtcPlusEight) {
    // 2023-11-14 22:13:20 UTC, 2023-11-15 06:13:20 at the sender.
    const std::time_t now = 1700000000;
    // The ages follow from reading sendTime as UTC+8: 6:12:51 is 29 seconds before 6:13:20, and
    // 6:13:50 lies ahead, giving -30. The last entry is the UTC wall clock, which at the sender
    // was eight hours earlier.
    const struct {
        const char* sendTime;
        double age;
    } cases[] = {
        {"2023-11-15 6:12:51", 29},  {"2023-11-15 6:12:49", 31},        {"2023-11-15 6:13:20", 0},
        {"2023-11-15 6:13:50", -30}, {"2023-11-14 22:13:20", 8 * 3600},
    };
    // Were the text read as local time, the Shanghai pass would still succeed, but the ages would
    // be 8 hours off in UTC and 2.5 hours off in Kolkata.
    for (const char* zone : {"Asia/Shanghai", "UTC", "Asia/Kolkata"}) {
        Zone scope(zone);
        for (const auto& entry : cases)
            EXPECT_EQ(immsg::AgeSeconds(entry.sendTime, now), entry.age) << zone << " " << entry.sendTime;
    }
}

TEST(ImMessageTest, ALogRecordKeepsNoPasswordTokenOrKey) {
    const std::wstring logged = immsg::ForLog(
        L"{\"Action\":0,\"Password\":\"s3cret\",\"Token\":\"tk-1\",\"AppKey\":\"k-9\",\"Signature\":\"sg\","
        L"\"Topic\":\"ok\"}");
    // The signature is searched for with its quotes, so the two letters elsewhere in the record
    // would not count as a leak.
    for (const wchar_t* secret : {L"s3cret", L"tk-1", L"k-9", L"\"sg\""})
        EXPECT_EQ(logged.find(secret), std::wstring::npos) << secret;
    EXPECT_NE(logged.find(L"\"Topic\":\"ok\""), std::wstring::npos);
}

TEST(ImMessageTest, TheCheckInListHasItsMembersInOrderWithTheThreeBlanks) {
    Json::Value message;
    ASSERT_TRUE(
        immsg::Parse(L"{\"Action\":36,\"Details\":[{\"UserName\":\"王\\\"小\\\\明\",\"Mobile\":\"138\",\"X\":"
                     L"1},{\"Mobile\":\"139\"}],"
                     L"\"MeetingId\":\"m-1\",\"MeetingNo\":12345678901,\"StartSignInTime\":1700000000000,"
                     L"\"EndSignInTime\":1700000090000,\"Mode\":1,\"OrderNum\":3,\"Id\":\"i\",\"SendTime\":"
                     L"\"2023-11-15 6:13:20\","
                     L"\"UTCSendTime\":\"u\",\"from\":\"f\\n\"}",
                     message));
    EXPECT_EQ(
        immsg::SignInListText(message),
        L"{\"Action\": 36, \"Details\": [{\"UserName\":\"\\u738b\\\"\\u5c0f\\\\\\u660e\",\"Mobile\":\"138\"},"
        L"{\"UserName\":\"\",\"Mobile\":\"139\"}],\"MeetingId\":\"m-1\",\"MeetingNo\":\"12345678901\","
        L"\"StartSignInTime\":1700000000000,\"EndSignInTime\":1700000090000,\"Mode\":1,\"OrderNum\":3,"
        L"\"Id\":\"i\",\"SendTime\":\"2023-11-15 6:13:20\",\"UTCSendTime\":\"u\",\"from\":\"f\\n\"}");

    // Absent members are still written, with empty strings, zeros or an empty list, and MeetingNo
    // stays a string: "0".
    ASSERT_TRUE(immsg::Parse(L"{\"Action\":36}", message));
    EXPECT_EQ(
        immsg::SignInListText(message),
        L"{\"Action\": 36, \"Details\": [],\"MeetingId\":\"\",\"MeetingNo\":\"0\",\"StartSignInTime\":0,"
        L"\"EndSignInTime\":0,\"Mode\":0,\"OrderNum\":0,\"Id\":\"\",\"SendTime\":\"\",\"UTCSendTime\":\"\","
        L"\"from\":\"\"}");
}

}  // namespace
