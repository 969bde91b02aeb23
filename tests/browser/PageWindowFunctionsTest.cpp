// Page functions for windows, pages, meetings and the signed-in user, called by a service
// page; what they answer and what reaches the main window.

#include <json/reader.h>

#include "browser/PageObjectFixture.h"
#include "core/Language.h"
#include "net/HttpHelper.h"
#include "support/LogCapture.h"
#include "win32/testing/ProcessRecords.h"

namespace pagetest {
namespace {

using PageWindowFunctionsTest = PageObjectTest;

// Takes the JSON out of an answer that Describe marked as a string: "s:{...}" loses its first two
// characters and the rest is parsed. With another kind of answer, such as "undefined", the checks
// fail but the test goes on with whatever the parser left in the value, so later member checks may
// fail as a consequence.
Json::Value ParseAnswer(const std::string& answer) {
    Json::Value value;
    EXPECT_EQ(answer.rfind("s:", 0), 0u) << answer;
    EXPECT_TRUE(Json::Reader().parse(answer.substr(2), value)) << answer;
    return value;
}

// Two of the functions share one message, WM_WEB_SHOW_HISTORY_MEETING_DETAILS, so the window
// cannot tell which of them the page called; only the logged name does.
TEST_F(PageWindowFunctionsTest, WindowRequestsPostTheHostWindowAndTheUrl) {
    const struct {
        const char* function;
        UINT message;
    } cases[] = {
        {"ShowAddParticipantDialog", WM_WEB_SHOW_ADD_PARTICIPANT_DIALOG},
        {"ShowIndividualDialog", WM_WEB_SHOW_INDIVIDUAL_DIALOG},
        {"ShowMeetingDetails", WM_WEB_SHOW_HISTORY_MEETING_DETAILS},
        {"ShowHistoryMeetingDetails", WM_WEB_SHOW_HISTORY_MEETING_DETAILS},
        {"ShowMyMeetingDialog", WM_WEB_SHOW_MY_MEETING_DIALOG},
    };
    for (const auto& entry : cases) {
        const std::string function = entry.function;
        // Made anew in each pass, so that the name and URL searched for below come from this
        // function's calls and not from an earlier entry's.
        testsupport::LogCapture log;
        EXPECT_EQ(Answer("app." + function + "('https://app.example/info?token=t-1')"), "true") << function;
        Received request = TakeOne();
        EXPECT_EQ(request.to, Main().Handle());
        EXPECT_EQ(request.message, entry.message) << function;
        EXPECT_EQ(reinterpret_cast<HWND>(request.wParam), Host()) << function;
        EXPECT_EQ(request.text, L"https://app.example/info?token=t-1");
        // The line break at the end of the searched text matters: had the query been logged,
        // "?token=" would follow "info" and the search would find nothing.
        EXPECT_NE(log.Text().find(function + " url https://app.example/info\n"), std::string::npos)
            << "the called name, the URL without its query: " << log.Text();
        EXPECT_EQ(log.Text().find("t-1"), std::string::npos);

        // Wrong argument types do not stop these requests: the message is still posted, with empty
        // text. The tab functions in the next test answer "false" instead and post nothing.
        EXPECT_EQ(Answer("app." + function + "(42)"), "true") << "a number reads as empty text";
        EXPECT_EQ(TakeOne().text, L"");
    }
}

TEST_F(PageWindowFunctionsTest, TabUrlsNeedAStringAndPostWithoutTheHost) {
    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.SkipToMeeting('https://app.example/meeting?id=1')"), "true");
    Received skip = TakeOne();
    EXPECT_EQ(skip.message, WM_UI_SKIP_TO_MEETING);
    // The window requests above carry the host window in wParam; here it stays 0, so a handler
    // must not read a window from it.
    EXPECT_EQ(skip.wParam, 0u);
    EXPECT_EQ(skip.text, L"https://app.example/meeting?id=1");
    EXPECT_EQ(Answer("app.jumpToSchedule('https://app.example/schedule?sig=s')"), "true");
    Received jump = TakeOne();
    EXPECT_EQ(jump.message, WM_UI_JUMP_TO_SCHEDULE);
    EXPECT_EQ(jump.text, L"https://app.example/schedule?sig=s");
    EXPECT_NE(log.Text().find("jumpToSchedule url : https://app.example/schedule\n"), std::string::npos);
    // Of the two tab functions only jumpToSchedule writes its URL to the log; a call of
    // SkipToMeeting leaves no trace of its name there.
    EXPECT_EQ(log.Text().find("SkipToMeeting"), std::string::npos);

    EXPECT_EQ(Answer("app.SkipToMeeting(7)"), "false");
    EXPECT_EQ(Answer("app.jumpToSchedule({})"), "false");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageWindowFunctionsTest, CloseWindowClosesTheHostWindow) {
    EXPECT_EQ(Answer("app.CloseWindow()"), "undefined");
    Received close = TakeOne();
    EXPECT_EQ(close.to, Host());
    EXPECT_EQ(close.message, WM_CLOSE);
    EXPECT_EQ(close.wParam, 0u);
    EXPECT_EQ(close.lParam, 0);
}

// The record lives on the renderer's stack: the page's call waits while the main window reads it.
TEST_F(PageWindowFunctionsTest, StartMeetingWaitsForTheMainWindowWhichReadsTheRecord) {
    std::vector<std::wstring> consoleDuringSend;
    // Runs inside the window procedure, before the message is recorded, and copies the page's
    // console as it is at that moment. Were the message posted instead of sent, the script could
    // run on and "after" might already be there.
    Main().onMessage = [&](const Received&) {
        consoleDuringSend = cef::testing::ConsoleTexts(portal_->Id());
    };
    // The doubled backslash leaves the escape for the page's script to decode, so the topic
    // crosses from script to window as a non-ASCII character. The closing "r" makes the result of
    // StartMeeting the value of the whole script.
    EXPECT_EQ(Answer("console.log('before'); var r = app.StartMeeting('Weekly \\u4F1A', '13800000001,Ann');"
                     " console.log('after'); r"),
              "true");
    Received start = TakeOne();
    EXPECT_EQ(start.message, WM_START_MEETING);
    EXPECT_TRUE(start.sent);
    EXPECT_EQ(start.wParam, 0u) << "an instant meeting";
    EXPECT_EQ(start.text, L"Weekly \u4F1A");
    EXPECT_EQ(start.text2, L"13800000001,Ann");
    EXPECT_EQ(consoleDuringSend, std::vector<std::wstring>{L"before"}) << "the page's script waited";

    // Clears the receiver to show that the call still answers "true" and does not block when there
    // is no window to send to.
    Session().setMainWnd(nullptr);
    EXPECT_EQ(Answer("app.StartMeeting('t', 'p')"), "true") << "no main window: nothing to wait for";
}

TEST_F(PageWindowFunctionsTest, PageTextAndSimpleRequests) {
    EXPECT_EQ(Answer("app.getData()"), "s:");
    EXPECT_EQ(Answer("app.storeData('{\"tab\":2}')"), "undefined");
    EXPECT_EQ(Answer("app.getData()"), "s:{\"tab\":2}");
    // The answer is "undefined" whether the value was kept or not, so only reading the text back
    // shows that the number did not replace the earlier one.
    EXPECT_EQ(Answer("app.storeData(5)"), "undefined");
    EXPECT_EQ(Answer("app.getData()"), "s:{\"tab\":2}") << "only a string is kept";

    EXPECT_EQ(Answer("app.Logout()"), "true");
    Received logout = TakeOne();
    EXPECT_EQ(logout.message, WM_LOGOUT_REQUEST);
    // Unlike StartMeeting, the request is posted: the window handles it after the page's call has
    // returned.
    EXPECT_FALSE(logout.sent);
    EXPECT_EQ(Answer("app.ShowSettings()"), "true");
    EXPECT_EQ(TakeOne().message, WM_SHOW_SETTINGS);
}

TEST_F(PageWindowFunctionsTest, TheSignedInUsersData) {
    // Each call has its answer before and after signing in. A null second answer leaves the call
    // out of the signed-in pass; getTicket is such a case, because its answer holds trace settings
    // and is parsed member by member further down.
    const struct {
        const char* call;
        const char* signedOut;
        const char* signedIn;
    } cases[] = {
        {"app.GetEnterpriseInfo()", "undefined", "s:ent-7"},
        {"app.GetMobileNo()", "s:", "s:13800000000"},
        {"app.GetToken()", "s:", "s:token-abc"},
        {"app.CurrentUser()", "s:",
         "s:{\"Code\":0,\"Data\":{\"Email\":\"ann@example.test\",\"UserId\":\"u-42\","
         "\"UserName\":\"Ann\"},\"Message\":\"Success\"}"},
        {"app.getGroups()", "s:[]", "s:[{\"AreaBelong\":\"north\",\"Id\":\"g1\",\"Name\":\"Sales\"}]"},
        {"app.isHaveContacts()", "undefined", "true"},
        {"app.getMeetingCapability()", "0", "5"},
        {"app.getTicket()", "s:null", nullptr},
        {"app.isSDKLoginSuccess()", "undefined", "undefined"},
        {"app.GetMeetingPwd()", "s:", "s:"},
    };
    // This pass has to come before SignIn, since the first column describes a session without a
    // user.
    for (const auto& entry : cases)
        EXPECT_EQ(Answer(entry.call), entry.signedOut) << entry.call;
    LoginUserInfo user = User();
    user.Email = L"ann@example.test";
    user.UserName = L"Ann";
    user.Groups = {{L"g1", L"Sales", L"north"}};
    SignIn(user);
    for (const auto& entry : cases) {
        if (entry.signedIn) {
            EXPECT_EQ(Answer(entry.call), entry.signedIn) << entry.call;
        }
    }
    EXPECT_EQ(Answer("app.getLang()"), "s:" + GetLanguage());
    // A capability of 0 in a signed-in user's record is answered as 1, while the table above
    // expects 0 when nobody is signed in.
    user.MeetingCapability = 0;
    SignIn(user);
    EXPECT_EQ(Answer("app.getMeetingCapability()"), "1");

    // The expected trace values are read from the program rather than written here, so the test
    // holds for whichever settings are in force.
    bool enableTrace = false;
    uint64_t interval = 0;
    GetTraceSettings(enableTrace, interval);
    Json::Value ticket = ParseAnswer(Answer("app.getTicket()"));
    EXPECT_EQ(ticket["ApiTicket"].asString(), "ticket-1");
    EXPECT_EQ(ticket["UserId"].asString(), "u-42");
    EXPECT_EQ(ticket["traceIntervalKey"].asUInt64(), interval);
    EXPECT_EQ(ticket["enableTraceKey"].asBool(), enableTrace);
    EXPECT_TRUE(ticket["AllowCustomLive"].asBool());

    Json::Value client = ParseAnswer(Answer("app.GetClientInfo()"));
    // Only the presence of the members is checked, not their values.
    for (const char* member : {"AppVersion", "OSVersion", "Device", "Network", "UUID"})
        EXPECT_TRUE(client.isMember(member)) << member;
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageWindowFunctionsTest, TheContactTokenWhileValidAndARefreshRequestPerCallAfter) {
    LoginUserInfo user = User();
    // The expiry is in whole seconds since the epoch. Five seconds ahead leaves time for the
    // page's call to run while the token is still valid.
    user.ContactExpires = static_cast<int32_t>(std::time(nullptr) + 5);
    SignIn(user);
    EXPECT_EQ(Answer("app.GetContactToken()"), "s:contact-xyz");
    EXPECT_TRUE(Take().empty());
    user.ContactExpires = static_cast<int32_t>(std::time(nullptr) - 1);
    SignIn(user);
    // Two calls in one script each give an empty text; joined they read "|", and Describe puts
    // "s:" in front. Two messages must follow, as repeated requests are not merged into one.
    EXPECT_EQ(Answer("[app.GetContactToken(), app.GetContactToken()].join('|')"), "s:|");
    std::vector<Received> refreshes = Take();
    ASSERT_EQ(refreshes.size(), 2u);
    EXPECT_EQ(refreshes[0].message, WM_UI_REFRESH_TOKEN);
    EXPECT_EQ(refreshes[1].message, WM_UI_REFRESH_TOKEN);
    Session().resetSession();
    Session().setMainWnd(Main().Handle());
    EXPECT_EQ(Answer("app.GetContactToken()"), "s:");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageWindowFunctionsTest, OpenUrlOpensOnlyAbsoluteWebAddresses) {
    // Keeps accepted addresses from starting a real program; the calls are still recorded. The
    // setting is turned on again at the end of the test, and the records are cleared first so that
    // the count of two covers this test alone.
    win32::testing::SetShellStartsPrograms(false);
    win32::testing::ClearProcessRecords();
    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.OpenUrl('https://help.example/page?key=k-9')"), "true");
    EXPECT_EQ(Answer("app.OpenUrl('HTTP://help.example/')"), "true");
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                                "C:\\\\Windows\\\\notepad.exe", "ftp://files.example/a", "https:///no-host",
                                "help.example/relative", "https://a.example/\\nline", ""}) {
        EXPECT_EQ(Answer(std::string("app.OpenUrl('") + refused + "')"), "false") << refused;
    }
    EXPECT_EQ(Answer("app.OpenUrl(5)"), "false");
    std::vector<win32::testing::ShellCall> calls = win32::testing::ShellCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, L"https://help.example/page?key=k-9");
    EXPECT_EQ(calls[0].showCommand, 1);
    EXPECT_NE(log.Text().find("OpenUrl url https://help.example/page\n"), std::string::npos);
    // A refused address is logged as well, so a log line does not mean that anything was opened.
    EXPECT_NE(log.Text().find("OpenUrl url /usr/bin/xterm\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("k-9"), std::string::npos);
    win32::testing::SetShellStartsPrograms(true);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageWindowFunctionsTest, DataPointsTakeADateAndAnIntegerAndStoreNothingOnAWrongCount) {
    SignIn();
    // Five arguments of partly wrong types still store a point, the unusable ones as empty text or
    // 0. The next call has good types for its date and integer but a sixth argument, and stores
    // nothing.
    EXPECT_EQ(Answer("raw.updateDataPoint('meeting', 3, 'open', '2024-01-01', 2.5)"), "true");
    EXPECT_EQ(Answer("raw.updateDataPoint('a', 'b', 'c', new Date(1000), 1, 'extra')"), "false");
    std::vector<Json::Value> points = dbhelper::GetInstance().getDataPoints();
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].size(), 1u);
    EXPECT_EQ(points[0][0]["Page"].asString(), "meeting");
    EXPECT_EQ(points[0][0]["Control"].asString(), "") << "not a string";
    // The key must be spelled exactly as it is stored. A missing key gives a null value, whose
    // asInt64 is also 0, so a mistyped name would pass unnoticed.
    EXPECT_EQ(points[0][0]["EnevtTime"].asInt64(), 0) << "a text in place of the date";
    EXPECT_EQ(points[0][0]["StaySeconds"].asInt64(), 0) << "not an integer";
    // Removes the stored point so that it does not stay in the local store after this test.
    dbhelper::GetInstance().deleteDataPoints(points[0]);
}

// Joins need the meeting manager; the engine runs, no meeting yet.
class PageJoinTest : public InMeetingTest {
protected:
    // Set in the constructor because the test framework runs it before SetUp.
    PageJoinTest() { startMeeting_ = false; }
};

// The meeting number does not fit in 32 bits, so a narrower type on the way would change it. "3x"
// and "7" are numbers given as text, read as 3 and 7, and OwnerId differs from the signed-in
// user's id.
constexpr char kMeeting[] =
    R"({"MeetingNo":8800123456,"MeetingId":"m-1","MeetingType":0,"DisableAudio":true,"DisableVideo":false,)"
    R"("OwnerId":"someone","Password":"p@ss-31","OrderMode":2,"FromType":"3x","IsLive":true,)"
    R"("createLiveFailed":false,"meetingFromType":"7","Is1080P":true,)"
    R"("SubtitleAndSummary":{"OpenSubtitle":true,"OpenSummary":true,"IMGroupId":"grp-5"}})";

// Builds a call with the JSON in a single-quoted script literal, putting a backslash before each
// quote and backslash: it's becomes it\'s. Line breaks are not escaped, so the JSON must be on one
// line or the script would not parse.
std::string JoinCall(const std::string& json) {
    std::string quoted;
    for (char c : json)
        quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return "app.JoinMeeting('" + quoted + "')";
}

TEST_F(PageJoinTest, AJoinFillsThePendingRecordPostsOnceAndRefusesASecondUntilTaken) {
    SignIn();
    // These two fields have no counterpart in the page's JSON. They are filled beforehand to show
    // that a join updates the record in place instead of replacing it.
    Session().updateJoinMeetingInfo2([](JoinMeetingInfo& record) {
        record.ReplyTo = "im-reply-1";
        record.SelfUserId = 77;
    });
    testsupport::LogCapture log;
    EXPECT_EQ(Answer(JoinCall(kMeeting)), "true");
    Received join = TakeOne();
    EXPECT_EQ(join.message, WM_JOIN_MEETING);
    EXPECT_EQ(join.wParam, 0u);
    EXPECT_EQ(join.lParam, 0);
    JoinMeetingInfo record = Session().getJoinMeetingInfo2();
    EXPECT_TRUE(record.Pending);
    EXPECT_EQ(record.MeetingNo, 8800123456);
    EXPECT_EQ(record.MeetingId, L"m-1");
    EXPECT_EQ(record.MeetingType, 0);
    EXPECT_EQ(record.StartFlag, 1);
    EXPECT_TRUE(record.MuteAudioJoin);
    EXPECT_FALSE(record.MuteVideoJoin);
    EXPECT_FALSE(record.IsOwner);
    EXPECT_EQ(record.Password, L"p@ss-31");
    EXPECT_EQ(record.OrderMode, 2);
    EXPECT_EQ(record.FromType, 3);
    // True because IsLive is set and createLiveFailed is not. The second join below sets both, and
    // WithLive is then false.
    EXPECT_TRUE(record.WithLive);
    EXPECT_FALSE(record.CreateLiveFailed);
    EXPECT_EQ(record.MeetingFrom, 7);
    EXPECT_TRUE(record.Is1080P);
    EXPECT_EQ(record.ReplyTo, "im-reply-1") << "kept";
    EXPECT_EQ(record.SelfUserId, 77u) << "kept";
    SubtitleStyle style = Session().getSubtitleStyle();
    EXPECT_TRUE(style.isOpenSubtitles);
    EXPECT_TRUE(style.isOpenSummary);
    EXPECT_EQ(style.groupId, "grp-5");
    EXPECT_EQ(style.meetingId, "m-1");
    EXPECT_NE(
        log.Text().find("JoinMeeting meetingNo 8800123456 meetingType 0 meetingId m-1 disableAudio true "
                        "disableVideo false join type 3"),
        std::string::npos);
    EXPECT_EQ(log.Text().find("p@ss-31"), std::string::npos) << "the password is never logged";

    EXPECT_EQ(Answer(JoinCall(kMeeting)), "undefined") << "one start or join at a time";
    EXPECT_TRUE(Take().empty());
    // Taking the record ends the pending request; without this step the next join would be
    // answered "undefined" like the one before.
    Session().takeJoinMeetingInfo2();
    // OwnerId is now the signed-in user's own id, which turns IsOwner on and StartFlag from 1 to
    // 0.
    EXPECT_EQ(Answer(JoinCall(R"({"MeetingNo":5,"OwnerId":"u-42","MeetingType":2,"IsLive":true,)"
                              R"("createLiveFailed":true})")),
              "true");
    record = Session().getJoinMeetingInfo2();
    EXPECT_TRUE(record.IsOwner) << "the user's own meeting is started";
    EXPECT_EQ(record.StartFlag, 0);
    EXPECT_FALSE(record.WithLive);
    EXPECT_TRUE(record.CreateLiveFailed);
    EXPECT_EQ(TakeOne().message, WM_JOIN_MEETING);
}

TEST_F(PageJoinTest, JoinsThatChangeNothing) {
    SignIn();
    // A "true" here means only that the text parsed to something other than null; without a usable
    // meeting number nothing is joined. A "false" stands for text that does not parse, a null, or
    // an argument that is not a string.
    const struct {
        std::string call;
        const char* answer;
    } cases[] = {
        {JoinCall(R"({"MeetingNo":0,"Password":"x"})"), "true"},
        {JoinCall(R"({"MeetingNo":"8800123456"})"), "true"},  // a number as text reads as none
        {JoinCall("[1, 2]"), "true"},
        {JoinCall("not json"), "false"},
        {JoinCall("null"), "false"},
        {JoinCall(""), "false"},
        {"app.JoinMeeting(8800123456)", "false"},
        {"app.JoinMeeting()", "false"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Answer(entry.call), entry.answer) << entry.call;
        // Checked after each call, since a request left pending would turn the following answers
        // into "undefined" and hide their own outcome.
        EXPECT_FALSE(Session().getJoinMeetingInfo2().Pending) << entry.call;
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(Session().getSubtitleStyle().isShowSubtitles);

    // An IM invitation took the pending record first.
    JoinMeetingInfo invitation;
    invitation.MeetingNo = 42;
    ASSERT_TRUE(Session().tryBeginPendingRequest(invitation));
    EXPECT_EQ(Answer(JoinCall(kMeeting)), "undefined");
    // The refused join must leave the invitation's record untouched, so its number is still 42 and
    // not the one from the page's JSON.
    EXPECT_EQ(Session().getJoinMeetingInfo2().MeetingNo, 42);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageJoinTest, NoJoinDuringAMeetingOrWithoutTheMeetingManager) {
    SignIn();
    ASSERT_TRUE(Meeting()->Start(987654321, false, false, false, false, -1));
    // Starting only begins the meeting; messages are pumped until the manager reports it, or the
    // join below could run too early and be accepted.
    ASSERT_TRUE(win32::testing::PumpUntil([&] { return Meeting()->IsInMeeting(false); }));
    EXPECT_EQ(Answer(JoinCall(kMeeting)), "undefined");
    EXPECT_FALSE(Session().getJoinMeetingInfo2().Pending);
    // From here the refusal has a different cause, the missing manager, yet the page gets the same
    // "undefined" for both.
    Session().releaseMeetingServiceMgr();
    EXPECT_EQ(Answer(JoinCall(kMeeting)), "undefined");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageJoinTest, TheMeetingAccountAndPassword) {
    // With the engine running the answer is "true" even before a meeting starts; in the signed-in
    // user's test above, it is "undefined".
    EXPECT_EQ(Answer("app.isSDKLoginSuccess()"), "true");
    ASSERT_TRUE(Meeting()->Start(987654321, false, false, false, false, -1));
    ASSERT_TRUE(win32::testing::PumpUntil(
        [&] { return Meeting()->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }));
    // The expected password is taken from the session, converted to the same encoding as the
    // answer, so no fixed value is assumed.
    EXPECT_EQ(Answer("app.GetMeetingPwd()"), "s:" + CefString(Session().getMeetingPassword()).ToString());
}

}  // namespace
}  // namespace pagetest
