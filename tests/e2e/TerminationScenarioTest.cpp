// SIGTERM while the main window is open: the program leaves the way its own quit does, exits
// 0, and its stores keep every row they had and the signed-in user, intact and encrypted.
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

}  // namespace
