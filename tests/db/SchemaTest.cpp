// The two database files: keyed from their creation, the full schema, the column migration and
// the chat table of the older form replaced.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "db/StoreFixture.h"

namespace {

using dbtest::QueryTexts;
using dbtest::RawOpen;

// Unlike its base, this fixture leaves the store constructed but unopened, so a test can first
// place older files or files under another key where the store will look. The tests then call
// initDB and check the outcome twice: through the store's own methods, and through raw connections
// that see the tables as they are on disk.
class SchemaTest : public dbtest::StoreTest {
protected:
    void SetUp() override {}  // each test decides what lies on disk before the first open
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(SchemaTest, FirstStartCreatesBothKeyedFilesWithTheFullSchema) {
    ASSERT_TRUE(store->initDB());
    ASSERT_TRUE(std::filesystem::exists(store->mainDatabasePath()));
    ASSERT_TRUE(std::filesystem::exists(store->chatDatabasePath()));

    // A second connection to a file the store still has open, so the check sees what was written
    // to disk and not what the store remembers.
    auto main = RawMain();
    // sqlite_master lists tables and indexes together, so one query covers both kinds of name
    // below.
    const auto names = QueryTexts(*main, "SELECT name FROM sqlite_master");
    for (const char* name :
         {"Config", "Enterprise", "Department", "User", "LoginUser", "FileUploadLog", "HttpProxy",
          "mobileindex", "usernameindex", "partmentidindex", "enterpriseidindex", "DataPoint", "LocalUser",
          "DownloadFileInfo", "TraceTimeOut", "SubtitleConfig"})
        EXPECT_TRUE(Contains(names, name)) << name;
    // HasColumn compares names exactly, so the spellings here must match the schema letter for
    // letter, odd ones included.
    EXPECT_TRUE(main->HasColumn("LoginUser", "RememberPwd"));
    EXPECT_TRUE(main->HasColumn("DownloadFileInfo", "PellumContentId"));
    EXPECT_TRUE(main->HasColumn("DataPoint", "EnevtTime"));
    EXPECT_TRUE(main->HasColumn("Enterprise", "LastSnycTime"));
    EXPECT_TRUE(main->HasColumn("DownloadFileInfo", "Userid"));

    auto chat = RawChat();
    EXPECT_TRUE(chat->HasColumn("ChatMsg", "Id"));
    EXPECT_TRUE(Contains(QueryTexts(*chat, "SELECT name FROM sqlite_master"), "chattimeindex"));

    // Neither file can be read without the key or with another one, and neither shows its schema.
    for (const std::string& file : {store->mainDatabasePath(), store->chatDatabasePath()}) {
        EXPECT_EQ(std::string::npos, testsupport::ReadFileBytes(file).find("CREATE TABLE")) << file;
        // QueryTexts gives an empty list both for a failed statement and for no rows. The queries
        // with the right key above found tables in these files, so empty here means unreadable.
        // The temporary connection lives until the end of the whole expression, long enough for
        // the query.
        for (const std::string& key : {std::string(), std::string(32, 'k')})
            EXPECT_TRUE(QueryTexts(*RawOpen(file, key), "SELECT name FROM sqlite_master").empty()) << file;
    }
}

TEST_F(SchemaTest, OpeningAgainChangesNothing) {
    ASSERT_TRUE(store->initDB());
    // This line is the witness: if a later open created the tables afresh, it would be gone.
    ASSERT_TRUE(store->updateChatMsg(10, "a", "b", "kept"));
    EXPECT_TRUE(store->initDB());  // already open

    // The new store is constructed before the assignment destroys the old one, so without this
    // call two stores would exist at once with the first still open.
    ASSERT_TRUE(store->CloseDB());
    store = std::make_unique<dbhelper>();
    ASSERT_TRUE(store->initDB());
    std::vector<ChatMsg> lines;
    store->getChatMsgs(lines);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("kept", lines[0].ContentText);
    EXPECT_EQ((std::vector<std::string>{"Id", "CryptText", "RememberPwd"}),
              QueryTexts(*RawMain(), "PRAGMA TABLE_INFO(LoginUser)", 1));
}

TEST_F(SchemaTest, AReopenedStoreReadsEverythingBackAndTheFilesShowNoneOfIt) {
    ASSERT_TRUE(store->initDB());
    // Each value is a distinctive text, so finding one in the raw bytes later could hardly be
    // chance.
    ASSERT_TRUE(store->SaveLoginUser("13800138000", "pass-word", 1));
    ASSERT_TRUE(store->SaveHttpProxy(1, "proxy-host.example", "3128", "proxy-user", "proxy-pass"));
    ASSERT_TRUE(store->saveLocalUser(R"({"UserName":"cached-user-name"})"));
    ASSERT_TRUE(store->SaveSubtitleConfig(R"({"textColor":"subtitle-colour"})"));
    DownloadRecord download;
    download.FileID = "download-file-id";
    download.FileName = "recording-file-name.mp4";
    download.Status = 2;
    ASSERT_TRUE(store->saveDownLoadFile(download, "download-user"));
    // This call and the next return nothing, so whether they stored a row shows only in the counts
    // after reopening.
    store->updateDataPoint("data-point-page", "Null", "Startup", 1714550400, "", 0);
    store->saveTraceTimeOut(1714550400123, 0, L"trace-request-id", L"https://trace-url.example/", 500, L"",
                            1200);
    ASSERT_TRUE(store->updateChatMsg(1714550400, "chat-sender", "", "chat-content-text"));
    // Closing first means the bytes below are read from files this store is no longer writing to.
    ASSERT_TRUE(store->CloseDB());

    const std::string mainBytes = testsupport::ReadFileBytes(store->mainDatabasePath());
    const std::string chatBytes = testsupport::ReadFileBytes(store->chatDatabasePath());
    for (const char* plain :
         {"13800138000", "pass-word", "proxy-host", "proxy-user", "proxy-pass", "cached-user-name",
          "subtitle-colour", "download-file-id", "recording-file-name", "download-user", "data-point-page",
          "trace-request-id", "trace-url", "chat-sender", "chat-content-text"}) {
        // Each text is looked for in both files, whichever one its table is in.
        EXPECT_EQ(std::string::npos, mainBytes.find(plain)) << plain;
        EXPECT_EQ(std::string::npos, chatBytes.find(plain)) << plain;
    }

    // A new object holds nothing from the saves above, so what it returns must come from the
    // files.
    store = std::make_unique<dbhelper>();
    ASSERT_TRUE(store->initDB());
    std::string id, password, text, port, user;
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("pass-word", password);
    int enabled = 0;
    // The host goes into text, which the next calls overwrite, and password now takes the proxy's
    // value in place of the user's.
    ASSERT_TRUE(store->GetHttpProxy(enabled, text, port, user, password));
    EXPECT_EQ("proxy-pass", password);
    ASSERT_TRUE(store->getLocalUser(text));
    EXPECT_EQ(R"({"UserName":"cached-user-name"})", text);
    ASSERT_TRUE(store->GetSubtitleConfig(text));
    EXPECT_EQ(R"({"textColor":"subtitle-colour"})", text);
    DownloadRecord read;
    ASSERT_TRUE(store->getDownLoadFileById(read, "download-file-id"));
    EXPECT_EQ("recording-file-name.mp4", read.FileName);
    ASSERT_EQ(1u, store->getDataPoints().size());
    EXPECT_EQ(1, store->getTraceTimeOutCount());
    std::vector<ChatMsg> lines;
    store->getChatMsgs(lines);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("chat-content-text", lines[0].ContentText);
}

TEST_F(SchemaTest, OlderFilesGainTheNewColumnsAndANewChatTable) {
    {
        // Builds files in the older form under the right key: LoginUser lacks RememberPwd,
        // DownloadFileInfo lacks PellumContentId, and ChatMsg has TimeStamp as its primary key and
        // no Id. The braces close both connections before the store opens the same files.
        auto main = RawOpen(store->mainDatabasePath(), hidden::DatabaseKey());
        ASSERT_EQ(0,
                  main->Exec(
                      "CREATE TABLE LoginUser(Id TEXT PRIMARY KEY, CryptText TEXT);"
                      "INSERT INTO LoginUser VALUES ('13800138000', '');"
                      "CREATE TABLE DownloadFileInfo(FileID TEXT PRIMARY KEY, FilePath TEXT, MeetingID TEXT, "
                      "FileName TEXT, FileType TEXT, FileLocalPath TEXT, RecordStartTime TEXT, RecordEndTime "
                      "TEXT, FileSize INTEGER, DownloadSize INTEGER, Status INTEGER, UpdateTime INTEGER, "
                      "Userid TEXT);"
                      "INSERT INTO DownloadFileInfo(FileID, Status, Userid) VALUES ('old', 2, 'u1');"));
        auto chat = RawOpen(store->chatDatabasePath(), hidden::DatabaseKey());
        ASSERT_EQ(
            0, chat->Exec("CREATE TABLE ChatMsg(TimeStamp INTEGER PRIMARY KEY, FromName TEXT, ToName TEXT, "
                          "ContentText TEXT); INSERT INTO ChatMsg VALUES (5, 'a', 'b', 'old line');"));
    }
    ASSERT_TRUE(store->initDB());

    auto main = RawMain();
    // QueryTexts writes "(null)" for SQL NULL, so the old row is still there and its new column
    // has no value.
    EXPECT_EQ(std::vector<std::string>{"(null)"}, QueryTexts(*main, "SELECT RememberPwd FROM LoginUser"));
    EXPECT_EQ(std::vector<std::string>{"(null)"},
              QueryTexts(*main, "SELECT PellumContentId FROM DownloadFileInfo"));
    // Starting at -1 shows that the call really writes the 0 that stands for the missing value.
    int remember = -1;
    EXPECT_TRUE(store->GetRememberPwd(remember));
    EXPECT_EQ(0, remember);
    DownloadRecord old;
    ASSERT_TRUE(store->getDownLoadFileById(old, "old"));
    // The stored value is NULL, which GetText returns as a null pointer, so the store has to turn
    // it into an empty string before filling the record.
    EXPECT_EQ("", old.PellumContentId);
    EXPECT_EQ(2, old.Status);

    // Lines of two senders in one second now both stay.
    ASSERT_TRUE(store->updateChatMsg(5, "a", "", "one"));
    // With TimeStamp as the primary key, a second row for second 5 could not stand beside the
    // first. The count of 2 below also shows that the old line of second 5 went with the old
    // table; otherwise there would be 3.
    ASSERT_TRUE(store->updateChatMsg(5, "b", "", "two"));
    std::vector<ChatMsg> lines;
    store->getChatMsgs(lines);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("one", lines[0].ContentText);
}

TEST_F(SchemaTest, FilesOfAnotherKeyOpenToNothing) {
    // Each temporary connection closes at the end of its statement, leaving a real database that
    // the store's key cannot read.
    for (const std::string& file : {store->mainDatabasePath(), store->chatDatabasePath()})
        ASSERT_EQ(0, RawOpen(file, std::string(32, 'x'))->Exec("CREATE TABLE Other(x)"));

    // After a failed open the store must behave as if closed: writes return false and reads come
    // back empty.
    EXPECT_FALSE(store->initDB());
    EXPECT_FALSE(store->updateChatMsg(1, "a", "b", "c"));
    EXPECT_FALSE(store->saveDownLoadFile(DownloadRecord{}, "u1"));
    EXPECT_TRUE(store->getDataPoints().empty());
    // Nothing was written into them: the other key still reads its own table alone.
    EXPECT_EQ(std::vector<std::string>{"Other"},
              QueryTexts(*RawOpen(store->mainDatabasePath(), std::string(32, 'x')),
                         "SELECT name FROM sqlite_master"));
}

TEST_F(SchemaTest, CallsBeforeOpeningOrAfterClosingFail) {
    // The same calls run on a store that was not opened yet and on one that was closed, so both
    // states must give the same answers.
    auto exercise = [&](dbhelper& s) {
        EXPECT_FALSE(s.updateChatMsg(1, "a", "b", "c"));
        std::vector<ChatMsg> lines;
        s.getChatMsgs(lines);
        EXPECT_TRUE(lines.empty());
        EXPECT_FALSE(s.deleteChatMsgs());
        EXPECT_FALSE(s.saveDownLoadFile(DownloadRecord{}, "u1"));
        EXPECT_FALSE(s.updateDownloadStatus("f", 2));
        DownloadRecord record;
        EXPECT_FALSE(s.getDownLoadFileById(record, "f"));
        // A failed lookup must not leave a record that looks found: Status still reads -1.
        EXPECT_EQ(-1, record.Status);
        // Nothing is returned here, so the empty list on the next line is the evidence that no row
        // was kept.
        s.updateDataPoint("Main", "Null", "Startup", 1, "", 0);
        EXPECT_TRUE(s.getDataPoints().empty());
        EXPECT_EQ(0, s.getTraceTimeOutCount());
        // The list holds one record, so there is something to delete and the call cannot succeed
        // merely for lack of work.
        EXPECT_FALSE(s.deleteTraceTimeOuts({QualityTraceRecord{}}));
    };
    exercise(*store);
    ASSERT_TRUE(store->initDB());
    ASSERT_TRUE(store->CloseDB());
    exercise(*store);
}

}  // namespace
