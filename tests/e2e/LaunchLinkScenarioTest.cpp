// A launch link as a user follows it: the program starts with a login key and a meeting
// number, signs in with the key and joins the meeting without a form; the engine reports the
// meeting, a chat line arrives and is stored, the page saves the chat to its file, the host
// ends the meeting and its notice shows; a termination signal then ends the program.
#include "e2e/ScenarioFixture.h"

namespace {

using e2e::ScenarioTest;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::LoginEndpoints;

constexpr char kLoginKey[] = "vak-Q7m2ZpR4";
constexpr char kMeetingNumber[] = "86420975";
constexpr char kChatLine[] = "the slides are up";

class LaunchLinkScenarioTest : public ScenarioTest {
protected:
    static std::string Link() {
        return std::string("--url=orsen://halvo.example/join?action=0&vak=") + kLoginKey +
               "&num=" + kMeetingNumber + "&name=Erin";
    }

    bool EngineInMeeting() { return Surface().Engine("state")["inMeeting"].asBool(); }

    // The chat lines the chat store holds, opened with its key.
    std::vector<std::string> StoredChat() {
        auto chat = dbtest::RawOpen((Folder() / "chatdata.db").string(), hidden::DatabaseKey());
        return dbtest::QueryTexts(*chat, "SELECT ContentText FROM ChatMsg");
    }

    // Every saved chat file below the records folder.
    std::vector<fs::path> SavedChats() const {
        std::vector<fs::path> files;
        const fs::path records = Folder() / "Record";
        if (fs::is_directory(records))
            for (const auto& entry : fs::recursive_directory_iterator(records))
                if (entry.path().filename() == "meeting_saved_chat.txt")
                    files.push_back(entry.path());
        return files;
    }
};

TEST_F(LaunchLinkScenarioTest, ALinkWithALoginKeySignsInJoinsAndKeepsTheChatUntilTheHostEnds) {
    // The backend's join answer: the meeting, started, without a password.
    Backend().Service().On(
        "POST", "/v22/meeting/JoinMeeting",
        testsupport::Reply::Json(R"({"Code":0,"Message":"","Data":{"Id":"m-77","OwnerId":"u-2",)"
                                 R"("MeetingType":1,"Status":1,"Password":""}})"));
    Start({Link()});
    ASSERT_TRUE(WindowShown("CFrameWnd")) << Log();
    ASSERT_TRUE(Surface().Until([&] { return EngineInMeeting(); }, 30s)) << Log();
    EXPECT_FALSE(Surface().HasWindow("CLoginForm"));
    EXPECT_FALSE(Surface().HasWindow("MeetingPasswordWnd")) << "no form asked for the meeting";
    const Json::Value join = Surface().Engine("calls", [] {
        Json::Value arguments;
        arguments["operation"] = "meeting.Join";
        return arguments;
    }());
    ASSERT_EQ(join["count"].asInt(), 1) << join.toStyledString();
    EXPECT_NE(join["lastArguments"].asString().find(kMeetingNumber), std::string::npos)
        << join.toStyledString();
    const auto logins = Backend().Login().Logins(LoginEndpoints::kKeyPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].vak, kLoginKey);
    EXPECT_TRUE(Backend().Login().Logins(LoginEndpoints::kPasswordPath).empty());

    Json::Value chat;
    chat["senderId"] = 7;
    chat["senderName"] = "Ann";
    chat["content"] = kChatLine;
    chat["time"] = 1700000000;
    ASSERT_TRUE(Surface().Ok(Surface().Engine("chat", chat))) << Surface().LastError();
    ASSERT_TRUE(Surface().Until([&] { return StoredChat() == std::vector<std::string>{kChatLine}; }))
        << "the chat line was not stored";

    // The meeting page's save, then its question whether to open the folder, declined.
    ASSERT_TRUE(RunInPage("meeting_ie", "app.saveChatHistory()")) << Surface().LastError();
    ASSERT_TRUE(WindowShown("ConfirmWnd")) << Log();
    ASSERT_TRUE(Surface().Ok(Surface().Click("ConfirmWnd", "cancel_btn"))) << Surface().LastError();
    const std::vector<fs::path> saved = SavedChats();
    ASSERT_EQ(saved.size(), 1u);
    const std::string text = testsupport::ReadFileBytes(saved[0]);
    EXPECT_NE(text.find(std::string("\tAnn : ") + kChatLine + "\n"), std::string::npos) << text;

    Json::Value ended;
    ended["status"] = 7;
    ended["result"] = 2;  // ended by the host
    ASSERT_TRUE(Surface().Ok(Surface().Engine("status", ended))) << Surface().LastError();
    ASSERT_TRUE(WindowShown("EndMeetingByHostWnd")) << Log();
    ASSERT_TRUE(Surface().Until([&] { return !EngineInMeeting(); }));
    ASSERT_TRUE(Surface().Until([&] { return StoredChat().empty(); })) << "the ended meeting's chat stays";

    program_->Kill(SIGTERM);
    ExpectCleanExit(WaitForEnd());
    EXPECT_EQ(testsupport::ReadFileBytes(saved[0]), text) << "the saved chat outlives the meeting";
    ExpectNoSecretsInLog({kLoginKey, Link()});
    auto store = OpenMainStore();
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
}

}  // namespace
