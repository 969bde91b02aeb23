// The library through its C interface against the telemetry service: the upload switch and
// its registry marker, the six report records, eventSeq, the settings order, the queue limit
// and QueltExit with replies held open.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "Markers.h"
#include "TelemetryFixture.h"
#include "shlwapi/ShellRegistry.h"

namespace telemetry_test {
namespace {

// The members every record carries besides those of its event kind. The record test compares
// complete name sets, so a member added to or removed from the library's records must be changed
// here too.
const std::set<std::string> kBasicInfo = {
    "factory",    "model",      "operatingSystem", "operatingSystemVersion",
    "token",      "clientIp",   "passwordFlag",    "netFlag",
    "sdkType",    "sdkVersion", "businessCode",    "clientId",
    "staffId",    "staffName",  "appName",         "appVersion",
    "carrierName"};

std::set<std::string> Members(const Json::Value& record) {
    std::vector<std::string> names = record.getMemberNames();
    return std::set<std::string>(names.begin(), names.end());
}

class Reporting : public TelemetryFixture {
protected:
    // Starts the library, holds every report reply and posts the pings e0..e5; returns once
    // the first four have arrived.
    void PostSixWithRepliesHeld(QueltLibrary& library) {
        // A failed ASSERT leaves only this helper, not the test that called it; callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(library.Init("biz-held"), 0);
        ASSERT_TRUE(telemetry.WaitForSwitchQueries(1));
        telemetry.HoldReports();
        for (int k = 0; k < 6; ++k)
            library.Ping(("e" + std::to_string(k)).c_str(), "n", "1", "ok");
        // Four is the number that can run at once. With their replies held none of them finishes,
        // so the other two pings are still queued when this returns.
        ASSERT_TRUE(telemetry.WaitForReports(4));
    }
};

// Follows the marker through two loads: the first start is told to stop and stores the marker, and
// the second, with fresh library state, can know of it only from the registry.
TEST_F(Reporting, SwitchAnswerZeroTurnsReportingOffAndBlocksLaterStarts) {
    // The marker and the query use the UTF-8 form, while Init receives the ANSI bytes D6 D0 for
    // the same character. The library has to convert before it hashes or encodes, or neither
    // ReadMarker nor the query check would match.
    const std::string businessCode = "biz/7 \xE4\xB8\xAD";  // "biz/7 中" in UTF-8
    telemetry.SetSwitchAnswer(R"({"upload":"0"})");
    auto library = Load();
    ASSERT_EQ(library->Init("biz/7 \xD6\xD0"), 0);  // the same text in the ANSI code page
    ASSERT_TRUE(telemetry.WaitForSwitchQueries(1));
    testsupport::RecordedRequest query = telemetry.SwitchQueries()[0];
    EXPECT_EQ(query.method, "GET");
    // The business code is percent-encoded byte by byte from UTF-8: the slash becomes %2F, the
    // space %20 and the last character %E4%B8%AD.
    EXPECT_EQ(query.query, "sdkType=4&sdkVersion=1.3.0&businessCode=biz%2F7%20%E4%B8%AD");
    EXPECT_EQ(query.Header("token"), kToken);
    EXPECT_EQ(query.Header("User-Agent"), "Mozilla/5.0");

    // The answer is handled on a WinINet thread; the marker is its last effect.
    ASSERT_TRUE(WaitUntil([&] { return ReadMarker(businessCode).has_value(); }));
    EXPECT_EQ(ReadMarker(businessCode), Md5Hex("1.3.0"));
    library->Ping("after-off", "name", "1", "ok");
    library->Exit();
    // Checked after Exit, when a report that had wrongly been accepted could no longer be on its
    // way.
    EXPECT_TRUE(telemetry.Reports().empty());

    auto again = Load();
    testing::internal::CaptureStderr();
    EXPECT_EQ(again->Init("biz/7 \xD6\xD0"), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("QueltSDK: Upload is false\n"), std::string::npos);
    // Still the one query from the first load: the marker refuses the start before the service is
    // asked.
    EXPECT_EQ(telemetry.SwitchQueries().size(), 1u);
}

// The answer here is the number 1, where the test above sends the text "0", so both JSON forms of
// the switch are covered.
TEST_F(Reporting, SwitchAnswerOneKeepsReportingOnAndClearsTheMarker) {
    WriteMarker("biz-8", REG_SZ, Md5Hex("1.2.9"));  // another version's marker does not block
    telemetry.SetSwitchAnswer(R"({"upload":1,"ip":"10.0.0.1"})");
    auto library = Load();
    ASSERT_EQ(library->Init("biz-8"), 0);
    // The marker's disappearance shows that the answer has been handled. The ping after it
    // therefore tests the state the answer left, not the state before any answer.
    ASSERT_TRUE(WaitUntil([&] { return !ReadMarker("biz-8").has_value(); }));
    library->Ping("still-on", "name", "1", "ok");
    ASSERT_TRUE(telemetry.WaitForReports(1));
    EXPECT_EQ(Parse(telemetry.Reports()[0].body)["eventCode"], "still-on");
}

// One reporting function and the record it must produce. `own` lists members with exact values,
// `timeMembers` those checked by format alone, and `eventSeq` says whether the record carries a
// sequence value.
struct EventKind {
    const char* kind;  // the report path below /sondar-controller/sdk/
    void (*call)(QueltLibrary&);
    std::map<std::string, std::string> own;
    std::vector<std::string> timeMembers;
    bool eventSeq;
};

// The argument texts differ by position, as in p1 to p4, so two swapped parameters would show up
// as wrong member values. The process kinds pass "1" as the event type, which marks a begin.
const EventKind kEventKinds[] = {
    {"ping",
     [](QueltLibrary& l) { l.Ping("p1", "p2", "p3", "p4"); },
     {{"eventCode", "p1"}, {"eventName", "p2"}, {"eventType", "p3"}, {"result", "p4"}},
     {"apiTime"},
     false},
    {"dns",
     [](QueltLibrary& l) { l.Dns("d1", "d2", "d3", "d4"); },
     {{"eventCode", "d1"}, {"eventName", "d2"}, {"eventType", "d3"}, {"result", "d4"}},
     {"apiTime"},
     false},
    {"trace",
     [](QueltLibrary& l) { l.Trace("t1", "t2", "t3", "t4"); },
     {{"eventCode", "t1"}, {"eventName", "t2"}, {"eventType", "t3"}, {"result", "t4"}},
     {"apiTime"},
     false},
    {"shortProcessReport",
     [](QueltLibrary& l) { l.ShortProcess("s1", "s2", "1", "s4", "s5", "s6"); },
     {{"eventCode", "s1"},
      {"eventName", "s2"},
      {"eventType", "1"},
      {"eventStatus", "s4"},
      {"exceptionCode", "s5"},
      {"exceptionMsg", "s6"}},
     {"eventValue", "apiTime"},
     true},
    {"longProcessReport",
     [](QueltLibrary& l) { l.LongProcess("l1", "l2", "1", "l4", "l5", "l6", "l7", "l8"); },
     {{"eventCode", "l1"},
      {"eventName", "l2"},
      {"eventType", "1"},
      {"indexCode", "l4"},
      {"indexValue", "l5"},
      {"eventStatus", "l6"},
      {"exceptionCode", "l7"},
      {"exceptionMsg", "l8"}},
     {"eventTime", "apiTime"},
     true},
    {"exceptionReport",
     [](QueltLibrary& l) { l.Exception("x1", "x2", "x3", "x4", "x5", "x6"); },
     {{"eventCode", "x1"},
      {"eventName", "x2"},
      {"indexCode", "x3"},
      {"indexValue", "x4"},
      {"exceptionCode", "x5"},
      {"exceptionMsg", "x6"}},
     {"apiTime"},
     false},
};

TEST_F(Reporting, EachEventKindPostsOneRecordWithItsMembersAndTheBasicInfo) {
    auto library = Load();
    ASSERT_EQ(library->Init("biz-9"), 0);
    // The staff name in the ANSI code page: "张三".
    library->SetBasicInfo("client-42", "staff-1", "\xD5\xC5\xC8\xFD", "OrsenTest", "3.13.2", "carrier");
    for (const EventKind& event : kEventKinds)
        event.call(*library);
    // All six must arrive before Exit, because Exit cancels what is still running. The exact count
    // after it then rules out extra reports.
    ASSERT_TRUE(telemetry.WaitForReports(std::size(kEventKinds)));
    library->Exit();

    const std::regex apiTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    // Milliseconds follow a colon, not a point: 12:30:05:678 matches here, while apiTime stops at
    // 12:30:05.
    const std::regex withMillis(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3})");
    ASSERT_EQ(telemetry.Reports().size(), std::size(kEventKinds));
    for (const EventKind& event : kEventKinds) {
        SCOPED_TRACE(event.kind);
        std::vector<testsupport::RecordedRequest> posts = telemetry.Reports(event.kind);
        ASSERT_EQ(posts.size(), 1u);
        const testsupport::RecordedRequest& post = posts[0];
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.Header("Content-Type"), "application/json;charset=UTF-8");
        EXPECT_EQ(post.Header("token"), kToken);
        // Compact JSON and one line feed.
        ASSERT_FALSE(post.body.empty());
        // The first line feed found must be the last character, which checks in one step that
        // there is exactly one and that it ends the body.
        EXPECT_EQ(post.body.find('\n'), post.body.size() - 1) << post.body;
        EXPECT_EQ(post.body.find("\": "), std::string::npos) << post.body;
        EXPECT_EQ(post.body.find("\", \""), std::string::npos) << post.body;

        Json::Value record = Parse(post.body);
        std::set<std::string> expected = kBasicInfo;
        for (const auto& [name, value] : event.own) {
            expected.insert(name);
            EXPECT_EQ(record[name], value) << name;
        }
        // These values depend on the clock, so only their shape is compared. Of the time members,
        // apiTime alone has no milliseconds.
        for (const std::string& name : event.timeMembers) {
            expected.insert(name);
            EXPECT_TRUE(std::regex_match(record[name].asString(), name == "apiTime" ? apiTime : withMillis))
                << name << ": " << record[name];
        }
        if (event.eventSeq) {
            expected.insert("eventSeq");
            EXPECT_TRUE(std::regex_match(record["eventSeq"].asString(), std::regex(R"(\d{13,})")));
        }
        // Comparing whole sets catches a member too many as well as one missing, for instance an
        // eventSeq in a ping record.
        EXPECT_EQ(Members(record), expected);
        // Flags, times and sequence values must be JSON strings too; a number would fail here even
        // where its digits were right.
        for (const std::string& name : record.getMemberNames())
            EXPECT_TRUE(record[name].isString()) << name;

        // The client id leaves the library only as its MD5 hex, unlike the staff id, which is sent
        // as given.
        EXPECT_EQ(record["clientId"], Md5Hex("client-42"));
        EXPECT_EQ(record["staffId"], "staff-1");
        // The four ANSI bytes D5 C5 C8 FD passed to SetBasicInfo arrive as six UTF-8 bytes, three
        // for each character.
        EXPECT_EQ(record["staffName"], "\xE5\xBC\xA0\xE4\xB8\x89");
        EXPECT_EQ(record["appName"], "OrsenTest");
        EXPECT_EQ(record["appVersion"], "3.13.2");
        EXPECT_EQ(record["carrierName"], "carrier");
        EXPECT_EQ(record["businessCode"], "biz-9");
        EXPECT_EQ(record["token"], kToken);
        EXPECT_EQ(record["sdkType"], "4");
        EXPECT_EQ(record["sdkVersion"], "1.3.0");
        EXPECT_EQ(record["operatingSystem"], "Windows");
        EXPECT_EQ(record["passwordFlag"], "1");
        EXPECT_EQ(record["clientIp"], "");
        EXPECT_TRUE(record["netFlag"] == "1" || record["netFlag"] == "2") << record["netFlag"];
    }
}

// SetBasicInfo is not called, so its six values are unset. An unset client id must stay empty and
// not be hashed, since the MD5 hex of an empty text would be 32 digits.
TEST_F(Reporting, NullArgumentsAndAnUnsetClientIdAreSentAsEmptyTexts) {
    auto library = Load();
    ASSERT_EQ(library->Init("biz-10"), 0);
    library->Exception(nullptr, "", nullptr, "v", nullptr, nullptr);
    ASSERT_TRUE(telemetry.WaitForReports(1));
    Json::Value record = Parse(telemetry.Reports()[0].body);
    for (const char* name : {"eventCode", "eventName", "indexCode", "exceptionCode", "exceptionMsg",
                             "clientId", "staffId", "staffName", "appName", "appVersion", "carrierName"})
        EXPECT_EQ(record[name], "") << name;
    EXPECT_EQ(record["indexValue"], "v");
}

// The begin ("1") and end ("2") of one process share an eventSeq; the path is part of the key.
TEST_F(Reporting, ProcessReportsPairBeginAndEndByEventSeq) {
    auto library = Load();
    ASSERT_EQ(library->Init("biz-11"), 0);
    // Spins until the millisecond count changes. The division drops the fraction, so 1000.2 and
    // 1000.9 ms both count as 1000 and the loop ends at 1001. Sequence values taken within one
    // millisecond could be equal by chance, which would let a wrong pairing pass or make two
    // begins look the same.
    auto nextMillisecond = [] {
        auto now = [] {
            return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
        };
        auto start = now();
        while (now() == start) {
        }
    };
    library->ShortProcess("login", "n", "1", "s", "", "begin-1");
    nextMillisecond();
    library->ShortProcess("login", "n", "2", "s", "", "end-1");
    // Uses the same code and name as the short process whose begin is already stored. Only the
    // report path tells them apart, so this end must not pick up the value of begin-1.
    library->LongProcess("login", "n", "2", "i", "v", "s", "", "long-end");  // no long begin yet
    nextMillisecond();
    library->ShortProcess("login", "n", "1", "s", "", "begin-2");  // replaces the stored value
    nextMillisecond();
    library->ShortProcess("login", "n", "2", "s", "", "end-2");
    // The event code is part of the pairing as well: without a begin of its own, "other" must get
    // a new value, not that of "login".
    library->ShortProcess("other", "n", "2", "s", "", "end-without-begin");
    ASSERT_TRUE(telemetry.WaitForReports(6));

    // Up to four reports run at once, so they may arrive in another order than they were posted.
    // The message, different in each call, identifies the record.
    std::map<std::string, std::string> sequence;  // by exceptionMsg
    for (const testsupport::RecordedRequest& post : telemetry.Reports()) {
        Json::Value record = Parse(post.body);
        sequence[record["exceptionMsg"].asString()] = record["eventSeq"].asString();
    }
    EXPECT_EQ(sequence["begin-1"], sequence["end-1"]);
    EXPECT_EQ(sequence["begin-2"], sequence["end-2"]);
    EXPECT_NE(sequence["begin-1"], sequence["begin-2"]);
    EXPECT_NE(sequence["long-end"], sequence["begin-1"]);
    EXPECT_NE(sequence["end-without-begin"], sequence["begin-2"]);
}

// Two services tell the files apart: the one beside the library names the port of `elsewhere`, the
// one from the environment the port of `service`. Only the port is overridden, so the other
// settings must be merged from the first file.
TEST_F(Reporting, TheFileNamedByTheEnvironmentOverridesTheOneBesideTheLibrary) {
    testsupport::TestService elsewhere(testsupport::TestService::Https);
    testsupport::TelemetryEndpoint elsewhereTelemetry(elsewhere);
    std::filesystem::path named = home.path() / "named.ini";
    std::ofstream(named) << "TelemetryPort = " << service.Port() << "\n";
    setenv("QUELTSDK_SETTINGS", named.c_str(), 1);
    auto library = Load(Settings(elsewhere.Port()));
    int started = library->Init("biz-12");  // the settings are read here
    // Removed before the result is asserted, so a failed start cannot leave the variable set for
    // the tests that follow.
    unsetenv("QUELTSDK_SETTINGS");
    ASSERT_EQ(started, 0);
    library->Trace("routed", "n", "1", "ok");
    ASSERT_TRUE(telemetry.WaitForReports(1));
    // The token and CA still come from the file beside the library.
    EXPECT_EQ(telemetry.Reports()[0].Header("token"), kToken);
    library->Exit();
    // Checked after Exit, so nothing can still be on its way. The switch query counts too: it must
    // follow the overriding port just as the reports do.
    EXPECT_TRUE(elsewhereTelemetry.Reports().empty());
    EXPECT_TRUE(elsewhereTelemetry.SwitchQueries().empty());
}

// Six posts with every reply held: four run, the fifth starts when one finishes, the sixth
// after the next one, in the order they were posted.
TEST_F(Reporting, AtMostFourReportsRunAndTheRestWaitInOrder) {
    auto library = Load();
    ASSERT_NO_FATAL_FAILURE(PostSixWithRepliesHeld(*library));

    telemetry.ReleaseReport(0);
    ASSERT_TRUE(telemetry.WaitForReports(5));
    // One finished reply frees one place, so exactly one queued post may start: 4 held arrivals
    // and 1 new one make 5.
    EXPECT_EQ(telemetry.Reports().size(), 5u);
    // Only the fifth and sixth arrivals are checked by name. The first four run side by side, so
    // their order of arrival is not fixed.
    EXPECT_EQ(Parse(telemetry.Reports()[4].body)["eventCode"], "e4");

    telemetry.ReleaseReport(1);
    ASSERT_TRUE(telemetry.WaitForReports(6));
    EXPECT_EQ(Parse(telemetry.Reports()[5].body)["eventCode"], "e5");
    telemetry.ReleaseAllReports();
    library->Exit();
}

// QueltExit with four replies held and two posts queued cancels the running ones, drops the
// queued ones and returns; nothing is sent afterwards.
TEST_F(Reporting, ExitWithRepliesHeldOpenReturnsAndSendsNothingMore) {
    auto library = Load();
    ASSERT_NO_FATAL_FAILURE(PostSixWithRepliesHeld(*library));

    // The replies are still held, so this can return only by cancelling the four requests; waiting
    // for them to finish would block forever.
    library->Exit();
    // A post after Exit must be dropped without a crash, and a second Exit must return as well.
    library->Ping("after-exit", "n", "1", "ok");
    library->Exit();
    telemetry.ReleaseAllReports();
    // Exactly e0 to e3: neither the queued e4 and e5 nor the late ping was sent, although the held
    // replies have been released by now.
    EXPECT_EQ(telemetry.Reports().size(), 4u);
}

}  // namespace
}  // namespace telemetry_test
