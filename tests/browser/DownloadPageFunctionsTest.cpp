// Page functions for cloud-recording downloads, called by a service page through `app`: the
// download list by page and kind, a finished file that went, deleting, the status of listed
// ids, showing a file in the file manager, and the lists handed to the main window; only the
// signed-in user's rows, always.

#include <json/reader.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/PageObjectFixture.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "support/LogCapture.h"
#include "win32/testing/ProcessRecords.h"

namespace pagetest {
namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new PageEnvironment);

namespace fs = std::filesystem;

// Store() files rows under this id by default, so it has to stay the id of the signed-in user;
// with another id every default row would count as someone else's and the lists would come back
// empty.
constexpr char kUser[] = "u-42";  // PageObjectTest::User()
constexpr char kOtherUser[] = "u-7";

// Each test writes rows straight into the store with Store(), calls a page function as script
// through Answer(), and then checks the answer, the stored row and what the main window was sent.
// A text answer carries an "s:" prefix, which List() strips; "true" and "false" come without one.
class DownloadPageFunctionsTest : public PageObjectTest {
protected:
    void SetUp() override {
        PageObjectTest::SetUp();
        SignIn();
        // The store outlives a single test, so rows left by an earlier one would shift the paging
        // and show up in lists; they go both before and after each test.
        ClearRows();
        folder_ = fs::path(Utf8Path(GetDocumentsDir())) / "recordings";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        ClearRows();
        fs::remove_all(folder_);
        PageObjectTest::TearDown();
    }

    // Rows are found through their user, so only rows of these two users go. A test that stores
    // rows for a third user has to add that id here or its rows stay for the next test.
    static void ClearRows() {
        for (const char* user : {kUser, kOtherUser}) {
            std::vector<DownloadRecord> rows;
            dbhelper::GetInstance().getDownLoadFileByUserid(rows, user);
            for (const DownloadRecord& row : rows)
                dbhelper::GetInstance().deleteDownLoadFile(row.FileID);
        }
    }

    // A stored row; newer UpdateTime lists first.
    static void Store(const std::string& fileId, int32_t status, int32_t updateTime,
                      const std::string& localPath = "", const std::string& user = kUser) {
        DownloadRecord row;
        row.FileID = fileId;
        row.FilePath = "https://cloud.example/rec/" + fileId + ".mp4";
        row.MeetingID = "m-1";
        row.FileName = fileId + ".mp4";
        row.FileType = "mp4";
        row.FileLocalPath = localPath;
        row.RecordStartTime = "2024-05-01 10:00:00";
        row.RecordEndTime = "2024-05-01 11:00:00";
        // Larger than 32 bits can hold, so a size cut short anywhere between the store and the
        // answer shows up in the row's text.
        row.FileSize = 5000000000;
        row.DownloadSize = 1234;
        row.Status = status;
        row.UpdateTime = updateTime;
        row.PellumContentId = "pc";
        EXPECT_TRUE(dbhelper::GetInstance().saveDownLoadFile(row, user));
    }

    // An id without a row reads as -1, which is how the tests tell a deleted row from one that
    // merely changed its status.
    static int32_t StatusOf(const std::string& fileId) {
        DownloadRecord row;
        dbhelper::GetInstance().getDownLoadFileById(row, fileId);
        return row.Status;
    }

    // The answer of a list function without its "s:".
    std::string List(const std::string& code) {
        const std::string answer = Answer(code);
        EXPECT_EQ(answer.rfind("s:", 0), 0u) << code << " answered " << answer;
        // substr throws when its start lies past the end, so the start is limited to the length; a
        // too short answer then fails the check above instead of ending the test with an
        // exception.
        return answer.substr(std::min<size_t>(2, answer.size()));
    }

    // The ids of a list answer, in its order.
    std::vector<std::string> Ids(const std::string& code) {
        // An empty answer does not parse and leaves this value null, so Ids() gives an empty list
        // for it. Tests that must tell empty text from "[]" compare Answer() directly.
        Json::Value rows;
        std::istringstream in(List(code));
        Json::CharReaderBuilder builder;
        std::string errors;
        Json::parseFromStream(builder, in, &rows, &errors);
        std::vector<std::string> ids;
        for (const Json::Value& row : rows)
            ids.push_back(row["FileId"].asString());
        return ids;
    }

    std::string InFolder(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

std::string IdAt(int i) {
    // Room for "f-", up to five digits and the terminator. Two digits at least keep the ids the
    // same length here: 3 gives "f-03", 24 gives "f-24".
    char id[8];
    std::snprintf(id, sizeof id, "f-%02d", i);
    return id;
}

// Of the 25 rows five are failed (status 4) and 20 finished (status 3). The update time falls as
// the index grows, so f-00 is the newest and the list order equals the index order.
TEST_F(DownloadPageFunctionsTest, TheListIsOnePageOfOneKindFromItsStartToTheEnd) {
    // 25 rows, newest first f-00 ... f-24: every fifth failed, the others finished (their
    // files gone); and a row of another user, newer than all.
    for (int i = 0; i < 25; ++i)
        Store(IdAt(i), i % 5 == 0 ? 4 : 3, 1000 - i);
    // Being newest, this row would take the first place if other users' rows were counted before
    // the start is applied, and a page starting at ten would then begin with f-09.
    Store("f-theirs", 3, 2000, "", kOtherUser);

    // Finished rows from the eleventh row on: every one to the end, more than ten.
    std::vector<std::string> expected;
    // The start, 10 * 1, counts rows of both kinds before the kind is chosen: f-00 to f-09 are
    // skipped, and of the 15 rows left f-10, f-15 and f-20 are failed, so 12 finished ones remain.
    // Counting finished rows only would leave 10.
    for (int i = 10; i < 25; ++i)
        if (i % 5 != 0)
            expected.push_back(IdAt(i));
    EXPECT_EQ(Ids(R"(app.GetDownloadList('{"pageSize":10,"pageIndex":1}'))"), expected);
    EXPECT_EQ(Ids(R"(app.GetDownloadList('{"pageSize":"10","pageIndex":1}'))").size(), 20u) << "a text is 0";
    EXPECT_EQ(Ids(R"(app.GetDownloadList('{"pageSize":65536,"pageIndex":65536}'))").size(), 20u)
        << "the 32-bit product is 0";
    EXPECT_EQ(Answer(R"(app.GetDownloadList('{"pageSize":-1,"pageIndex":1}'))"), "s:")
        << "negative: past all";
    // The start is 25 and the last row has index 24, the first start that finds nothing.
    EXPECT_EQ(Answer(R"(app.GetDownloadList('{"pageSize":5,"pageIndex":5}'))"), "s:") << "past the last row";

    // Anything but a JSON object: the unfinished rows from the first.
    const std::vector<std::string> unfinished = Ids("app.GetDownloadList('refresh')");
    EXPECT_EQ(unfinished, (std::vector<std::string>{"f-00", "f-05", "f-10", "f-15", "f-20"}));
    EXPECT_EQ(Ids("app.GetDownloadList('[1,2]')"), unfinished);

    // Without an argument that is a string: empty text.
    EXPECT_EQ(Answer("raw.GetDownloadList()"), "s:");
    EXPECT_EQ(Answer("app.GetDownloadList(3)"), "s:");

    // No unfinished rows: empty text, not "[]".
    for (const std::string& id : unfinished)
        dbhelper::GetInstance().deleteDownLoadFile(id);
    EXPECT_EQ(Answer("app.GetDownloadList('refresh')"), "s:");
    EXPECT_TRUE(Take().empty());
}

TEST_F(DownloadPageFunctionsTest, ARowIsOneObjectWithItsMembersInThePagesOrder) {
    // The path is put into the expected JSON as it is, so this file name must not need escaping.
    // The file has to exist, or the row would be answered with status 3 instead of 2.
    const std::string path = InFolder("f-1.mp4");
    std::ofstream(path) << "video";
    Store("f-1", 2, 1714557600, path);
    // Compared as text, not as parsed JSON, because parsing would lose the order of the members.
    EXPECT_EQ(
        List("app.getFileStatus('f-1')"),
        "[{\"FileId\":\"f-1\",\"MeetingId\":\"m-1\",\"FileName\":\"f-1.mp4\","
        "\"Path\":\"https://cloud.example/rec/f-1.mp4\",\"FileType\":\"mp4\",\"FileSize\":5000000000,"
        "\"LocalPath\":\"" +
            path +
            "\",\"RecordEndTime\":\"2024-05-01 11:00:00\",\"RecordStartTime\":\"2024-05-01 10:00:00\","
            "\"DownloadBytes\":1234,\"UpdateTime\":1714557600,\"PellumContentId\":\"pc\",\"Status\":2}]");
}

TEST_F(DownloadPageFunctionsTest, AFinishedRowWhoseFileWentIsAnsweredAndStoredAsGone) {
    const std::string path = InFolder("f-1.mp4");
    std::ofstream(path) << "video";
    Store("f-1", 2, 100, path);
    testsupport::LogCapture log;
    // An object without page members starts at the first row and still selects the finished kind.
    // Status is the last member, so the closing brace in the searched text makes the whole number
    // match.
    EXPECT_NE(List("app.GetDownloadList('{}')").find("\"Status\":2}"), std::string::npos);
    fs::remove(path);
    EXPECT_NE(List("app.GetDownloadList('{}')").find("\"Status\":3}"), std::string::npos);
    EXPECT_EQ(StatusOf("f-1"), 3);
    EXPECT_NE(log.Text().find("set download failed 5:f-1 status3"), std::string::npos);

    // This file was never written, so the first look already finds it gone. The status function
    // does its own disk check and logs it with 6, where the list function logs 5.
    Store("f-2", 2, 90, InFolder("f-2.mp4"));
    EXPECT_NE(List("app.getFileStatus('f-2')").find("\"Status\":3}"), std::string::npos);
    EXPECT_EQ(StatusOf("f-2"), 3);
    EXPECT_NE(log.Text().find("set download failed 6:f-2 status3"), std::string::npos);
}

TEST_F(DownloadPageFunctionsTest, DeletingForgetsRowsButNotFilesAndOnlyTheUsersOwn) {
    // Statuses 2 and 3 both count as finished, with and without a file; 1 is under way and 4 has
    // failed.
    const std::string path = InFolder("done.mp4");
    std::ofstream(path) << "video";
    Store("done", 2, 50, path);
    Store("gone", 3, 40);
    Store("running", 1, 30);
    Store("failed", 4, 20);
    Store("theirs", 3, 10, "", kOtherUser);

    // The script passes a blank and a tab, which count as empty text and so mean all finished rows
    // of the user.
    EXPECT_EQ(Answer("app.DeleteDownloadedFile(' \\t')"), "true");
    EXPECT_EQ(StatusOf("done"), -1);
    EXPECT_EQ(StatusOf("gone"), -1);
    EXPECT_EQ(StatusOf("running"), 1) << "empty text: finished rows only";
    EXPECT_EQ(StatusOf("theirs"), 3);
    EXPECT_TRUE(fs::exists(path)) << "files on disk stay";
    Received deleted = TakeOne();
    EXPECT_EQ(deleted.message, WM_UI_DOWNLOAD_STATUS);
    EXPECT_EQ(deleted.wParam, 1u);
    EXPECT_EQ(deleted.lParam, 1);

    // The answer is true even though two of the three ids delete nothing: one belongs to another
    // user and one has no row.
    EXPECT_EQ(Answer("app.DeleteDownloadedFile('running,theirs,nobody')"), "true");
    EXPECT_EQ(StatusOf("running"), -1) << "listed: deleted even while it downloads";
    EXPECT_EQ(StatusOf("failed"), 4);
    EXPECT_EQ(StatusOf("theirs"), 3) << "another user's row stays";
    EXPECT_EQ(TakeOne().message, WM_UI_DOWNLOAD_STATUS);

    EXPECT_EQ(Answer("raw.DeleteDownloadedFile()"), "false");
    EXPECT_TRUE(Take().empty());
}

// Ids may come with or without single quotes. The answer follows the order asked for, not the
// update time: "b,nobody,a" gives b before a although a is newer.
TEST_F(DownloadPageFunctionsTest, TheStatusOfListedIdsSkipsUnknownIdsAndOtherUsersRows) {
    Store("a", 4, 30);
    Store("b", 3, 20);
    Store("theirs", 3, 10, "", kOtherUser);
    EXPECT_EQ(Ids("app.getFileStatus(\"'a','b'\")"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Ids("app.getFileStatus('b,nobody,a')"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Answer("app.getFileStatus('theirs')"), "s:");
    EXPECT_EQ(Answer("raw.getFileStatus()"), "s:");
}

TEST_F(DownloadPageFunctionsTest, OpeningShowsTheUsersOwnFinishedFileInTheFileManager) {
    // Shell calls are only recorded while this is off, so no file manager starts; the last line
    // turns it on again for later tests.
    win32::testing::SetShellStartsPrograms(false);
    win32::testing::ClearProcessRecords();
    // Blanks, a comma and both kinds of quotes, to show that the path reaches the file manager's
    // parameters unchanged and without added quotes.
    const std::string path = InFolder("a, b \"c\" 'd'.mp4");
    std::ofstream(path) << "video";
    Store("a", 2, 30, path);
    Store("missing", 2, 20, InFolder("missing.mp4"));
    Store("theirs", 2, 10, path, kOtherUser);

    // The path argument is ignored; the path shown comes from the row of the id. The answer says
    // only that the arguments were usable, so the next three calls answer true as well, though
    // they show nothing.
    EXPECT_EQ(Answer("app.OpenDownloadFile('/ignored/elsewhere.mp4', 'a')"), "true");
    EXPECT_EQ(Answer("app.OpenDownloadFile('', 'missing')"), "true");
    EXPECT_EQ(Answer("app.OpenDownloadFile('', 'theirs')"), "true");
    EXPECT_EQ(Answer("app.OpenDownloadFile('', 'nobody')"), "true");
    EXPECT_EQ(Answer("raw.OpenDownloadFile('a')"), "false");
    EXPECT_EQ(Answer("app.OpenDownloadFile('x', 1)"), "false");
    const auto calls = win32::testing::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, L"explorer.exe");
    EXPECT_EQ(calls[0].parameters, L"/n, /select, " + Utf8ToWide(path));
    EXPECT_EQ(calls[0].showCommand, 1);
    win32::testing::SetShellStartsPrograms(true);
}

// Six calls, four messages. A missing argument answers false and posts nothing, while an argument
// that is not a string answers true and posts empty text. Cancel trims the blanks around its ids;
// the download list arrives unchanged.
TEST_F(DownloadPageFunctionsTest, ListsForTheQueueGoToTheMainWindow) {
    testsupport::LogCapture log;
    const std::string list = R"([{"FileId":"a","Path":"https://cloud.example/a.mp4?Signature=s3cr3tsig"}])";
    EXPECT_EQ(Answer("app.DownloadCloudFiles('" + list + "')"), "true");
    EXPECT_EQ(Answer("app.DownloadCloudFiles(1)"), "true");
    EXPECT_EQ(Answer("raw.DownloadCloudFiles()"), "false");
    EXPECT_EQ(Answer("app.CancleDownloadFile(' a,b \\n')"), "true");
    EXPECT_EQ(Answer("app.CancleDownloadFile(null)"), "true");
    EXPECT_EQ(Answer("raw.CancleDownloadFile()"), "false");
    std::vector<std::pair<UINT, std::wstring>> posted;
    for (const Received& received : Take())
        posted.emplace_back(received.message, received.text);
    const std::vector<std::pair<UINT, std::wstring>> expected = {
        {WM_UI_DOWNLOAD_CLOUD_FILES, Utf8ToWide(list)},
        {WM_UI_DOWNLOAD_CLOUD_FILES, L""},
        {WM_UI_CANCEL_DOWNLOAD, L"a,b"},
        {WM_UI_CANCEL_DOWNLOAD, L""},  // no text: every download
    };
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(log.Text().find("s3cr3tsig"), std::string::npos) << "a signed URL is not logged";
}

}  // namespace
}  // namespace pagetest
