// SIGTERM while the main window is open, and during a meeting: the program leaves the way its
// own quit does (leaving the meeting first), exits 0, and its stores keep every row they had and
// the signed-in user, intact and encrypted.
#include "e2e/ScenarioFixture.h"

namespace {

using e2e::ScenarioTest;

TEST_F(ScenarioTest, ATerminationSignalWithTheMainWindowOpenEndsCleanlyAndKeepsTheStores) {
    // Rows the user had from earlier runs: the chat lines of a meeting.
    {
        dbhelper store;
        ASSERT_TRUE(store.initDB());
        for (int line = 0; line < 20; ++line)
            ASSERT_TRUE(
                store.updateChatMsg(1700000000 + line, "Ann", "Erin", "line " + std::to_string(line)));
        store.CloseDB();
    }
    Start();
    SignInWithPassword();
    ASSERT_TRUE(WindowShown("CFrameWnd"));
    ASSERT_TRUE(PortalLoaded());

    program_->Kill(SIGTERM);
    ExpectCleanExit(WaitForEnd());
    EXPECT_NE(Log().find("App Close"), std::string::npos) << "the shut-down ran to its end";
    ExpectNoSecretsInLog();

    auto store = OpenMainStore();
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
    auto chat = dbtest::RawOpen((Folder() / "chatdata.db").string(), hidden::DatabaseKey());
    EXPECT_EQ(dbtest::QueryTexts(*chat, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(dbtest::QueryTexts(*chat, "SELECT COUNT(*) FROM ChatMsg"), std::vector<std::string>{"20"});
}

TEST_F(ScenarioTest, ATerminationSignalDuringAMeetingLeavesTheMeetingAndEndsCleanly) {
    using namespace std::chrono_literals;
    Start();
    SignInWithPassword();
    ASSERT_TRUE(WindowShown("CFrameWnd"));
    ASSERT_TRUE(PortalLoaded());
    // An instant meeting, started from the meeting page as a user's click would.
    ASSERT_TRUE(RunInPage("meeting_ie", "app.StartMeeting('Weekly', '')")) << Surface().LastError();
    ASSERT_TRUE(Surface().Until([&] { return Surface().Engine("state")["inMeeting"].asBool(); }, 30s))
        << Log();

    program_->Kill(SIGTERM);
    ExpectCleanExit(WaitForEnd());
    const std::string log = Log();
    const size_t entered = log.find("SDK onMeetingStatusChanged status:3");
    ASSERT_NE(entered, std::string::npos) << log;
    EXPECT_NE(log.find("SDK onMeetingStatusChanged status:7", entered), std::string::npos)
        << "the meeting was left before the program ended";
    EXPECT_NE(log.find("App Close"), std::string::npos) << "the shut-down ran to its end";
    ExpectNoSecretsInLog();

    auto store = OpenMainStore();
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
    auto chat = dbtest::RawOpen((Folder() / "chatdata.db").string(), hidden::DatabaseKey());
    EXPECT_EQ(dbtest::QueryTexts(*chat, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
