// The file page's download functions of the page object: the download list by page and kind,
// a finished file that went, deleting, the status of listed ids, showing a file in the file
// manager, and the lists handed to the main window; only the signed-in user's rows, always.

#include <fstream>

#include "browser/DownloadFixture.h"
#include "win32/testing/ProcessRecords.h"

namespace browsertest {
namespace {

using DownloadPageFunctionsTest = DownloadFixture;

std::string Text(CefRefPtr<CefV8Value> answer) {
    EXPECT_TRUE(answer && answer->IsString());
    return answer ? answer->GetStringValue().ToString() : std::string();
}

bool Flag(CefRefPtr<CefV8Value> answer) {
    EXPECT_TRUE(answer && answer->IsBool());
    return answer && answer->GetBoolValue();
}

std::vector<std::string> IdsOf(const std::string& list) {
    std::vector<std::string> ids;
    for (const Json::Value& row : ParseJson(list))
        ids.push_back(row["FileId"].asString());
    return ids;
}

// A stored row of `user`; newer UpdateTime lists first.
DownloadRecord Store(const std::string& fileId, int32_t status, int32_t updateTime,
                     const std::string& localPath = "", const std::string& user = kUserId) {
    DownloadRecord row;
    row.FileID = fileId;
    row.FilePath = "https://cloud.example/rec/" + fileId + ".mp4";
    row.MeetingID = "m-1";
    row.FileName = fileId + ".mp4";
    row.FileType = "mp4";
    row.FileLocalPath = localPath;
    row.RecordStartTime = "2024-05-01 10:00:00";
    row.RecordEndTime = "2024-05-01 11:00:00";
    row.FileSize = 5000000000;
    row.DownloadSize = 1234;
    row.Status = status;
    row.UpdateTime = updateTime;
    row.PellumContentId = "pc";
    EXPECT_TRUE(dbhelper::GetInstance().saveDownLoadFile(row, user));
    return row;
}

std::string IdAt(int i) {
    char id[8];
    std::snprintf(id, sizeof id, "f-%02d", i);
    return id;
}

TEST_F(DownloadPageFunctionsTest, TheListIsOnePageOfOneKindStartingAtItsIndex) {
    // 25 rows, newest first f-00 ... f-24; every fifth unfinished (failed), the others
    // finished (their files gone).
    for (int i = 0; i < 25; ++i)
        Store(IdAt(i), i % 5 == 0 ? 4 : 3, 1000 - i);
    Store("f-theirs", 3, 2000, "", kOtherUserId);

    // Finished rows from the eleventh row on: every one to the end, more than ten.
    std::vector<std::string> expected;
    for (int i = 10; i < 25; ++i)
        if (i % 5 != 0)
            expected.push_back(IdAt(i));
    EXPECT_EQ(IdsOf(Text(Call("GetDownloadList", {R"({"pageSize":10,"pageIndex":1})"}))), expected);
    EXPECT_EQ(IdsOf(Text(Call("GetDownloadList", {R"({"pageSize":"10"})"}))).size(), 20u)
        << "not an integer: 0";
    // 65536 x 65536 is 0 in 32 bits: the list starts at the first row.
    EXPECT_EQ(IdsOf(Text(Call("GetDownloadList", {R"({"pageSize":65536,"pageIndex":65536})"}))).size(), 20u);
    EXPECT_EQ(Text(Call("GetDownloadList", {R"({"pageSize":-1,"pageIndex":1})"})), "")
        << "negative: a huge start";
    EXPECT_EQ(Text(Call("GetDownloadList", {R"({"pageSize":5,"pageIndex":5})"})), "") << "past the last row";

    // Anything but a JSON object: the unfinished rows from the first.
    const std::vector<std::string> unfinished = IdsOf(Text(Call("GetDownloadList", {"refresh"})));
    EXPECT_EQ(unfinished, (std::vector<std::string>{"f-00", "f-05", "f-10", "f-15", "f-20"}));
    EXPECT_EQ(IdsOf(Text(Call("GetDownloadList", {"[1,2]"}))), unfinished);

    // Without an argument that is a string: empty text.
    EXPECT_EQ(Text(CallWith("GetDownloadList", {})), "");
    EXPECT_EQ(Text(CallWith("GetDownloadList", {CefV8Value::CreateInt(3)})), "");

    // No unfinished rows: empty text, not "[]".
    for (const std::string& id : unfinished)
        dbhelper::GetInstance().deleteDownLoadFile(id);
    EXPECT_EQ(Text(Call("GetDownloadList", {"refresh"})), "");
}

TEST_F(DownloadPageFunctionsTest, ARowIsOneObjectWithItsMembersInThePagesOrder) {
    const std::string path = InFolder("f-1.mp4");
    std::ofstream(path) << "video";
    Store("f-1", 2, 1714557600, path);
    EXPECT_EQ(
        Text(Call("getFileStatus", {"f-1"})),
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
    EXPECT_NE(Text(Call("GetDownloadList", {"{}"})).find("\"Status\":2}"), std::string::npos);
    fs::remove(path);
    EXPECT_NE(Text(Call("GetDownloadList", {"{}"})).find("\"Status\":3}"), std::string::npos);
    EXPECT_EQ(Row("f-1").Status, 3);
    EXPECT_NE(BrowserHome::LogText().find("set download failed 5:f-1 status3"), std::string::npos);

    Store("f-2", 2, 90, InFolder("f-2.mp4"));
    EXPECT_NE(Text(Call("getFileStatus", {"f-2"})).find("\"Status\":3}"), std::string::npos);
    EXPECT_EQ(Row("f-2").Status, 3);
    EXPECT_NE(BrowserHome::LogText().find("set download failed 6:f-2 status3"), std::string::npos);
}

TEST_F(DownloadPageFunctionsTest, DeletingForgetsRowsButNotFilesAndOnlyTheUsersOwn) {
    const std::string path = InFolder("done.mp4");
    std::ofstream(path) << "video";
    Store("done", 2, 50, path);
    Store("gone", 3, 40);
    Store("running", 1, 30);
    Store("failed", 4, 20);
    Store("theirs", 3, 10, "", kOtherUserId);

    EXPECT_TRUE(Flag(Call("DeleteDownloadedFile", {" \t"})));
    EXPECT_EQ(Row("done").Status, -1);
    EXPECT_EQ(Row("gone").Status, -1);
    EXPECT_EQ(Row("running").Status, 1) << "empty text: finished rows only";
    EXPECT_EQ(Row("theirs").Status, 3);
    EXPECT_TRUE(fs::exists(path)) << "files on disk stay";

    EXPECT_TRUE(Flag(Call("DeleteDownloadedFile", {"running,theirs,nobody"})));
    EXPECT_EQ(Row("running").Status, -1) << "listed: deleted even while it downloads";
    EXPECT_EQ(Row("failed").Status, 4);
    EXPECT_EQ(Row("theirs").Status, 3) << "another user's row stays";

    EXPECT_FALSE(Flag(CallWith("DeleteDownloadedFile", {})));
    win32::testing::PumpPending();
    EXPECT_EQ(main_.CountStatus(1, 1), 2u);
}

TEST_F(DownloadPageFunctionsTest, TheStatusOfListedIdsSkipsUnknownAndOtherUsersIds) {
    Store("a", 4, 30);
    Store("b", 3, 20);
    Store("theirs", 3, 10, "", kOtherUserId);
    EXPECT_EQ(IdsOf(Text(Call("getFileStatus", {"'a','b'"}))), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(IdsOf(Text(Call("getFileStatus", {"b,nobody,a"}))), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Text(Call("getFileStatus", {"theirs"})), "");
    EXPECT_EQ(Text(CallWith("getFileStatus", {})), "");
}

TEST_F(DownloadPageFunctionsTest, OpeningShowsTheUsersOwnFinishedFileInTheFileManager) {
    win32::testing::SetShellStartsPrograms(false);
    win32::testing::ClearProcessRecords();
    const std::string path = InFolder("a, b \"c\".mp4");
    std::ofstream(path) << "video";
    Store("a", 2, 30, path);
    Store("missing", 2, 20, InFolder("missing.mp4"));
    Store("theirs", 2, 10, path, kOtherUserId);

    EXPECT_TRUE(Flag(Call("OpenDownloadFile", {"/ignored/elsewhere.mp4", "a"})));
    EXPECT_TRUE(Flag(Call("OpenDownloadFile", {"", "missing"})));
    EXPECT_TRUE(Flag(Call("OpenDownloadFile", {"", "theirs"})));
    EXPECT_TRUE(Flag(Call("OpenDownloadFile", {"", "nobody"})));
    EXPECT_FALSE(Flag(Call("OpenDownloadFile", {"a"})));
    EXPECT_FALSE(
        Flag(CallWith("OpenDownloadFile", {CefV8Value::CreateString("x"), CefV8Value::CreateInt(1)})));
    const auto calls = win32::testing::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, L"explorer.exe");
    EXPECT_EQ(calls[0].parameters, L"/n, /select, " + Utf8ToWide(path));
    EXPECT_EQ(calls[0].showCommand, 1);
    win32::testing::SetShellStartsPrograms(true);
}

TEST_F(DownloadPageFunctionsTest, ListsForTheQueueGoToTheMainWindow) {
    const std::string list = R"([{"FileId":"a","Path":"https://cloud.example/a.mp4?Signature=s3cr3tsig"}])";
    EXPECT_TRUE(Flag(Call("DownloadCloudFiles", {list})));
    EXPECT_TRUE(Flag(CallWith("DownloadCloudFiles", {CefV8Value::CreateInt(1)})));
    EXPECT_FALSE(Flag(CallWith("DownloadCloudFiles", {})));
    EXPECT_TRUE(Flag(Call("CancleDownloadFile", {" a,b \n"})));
    EXPECT_TRUE(Flag(CallWith("CancleDownloadFile", {CefV8Value::CreateNull()})));
    EXPECT_FALSE(Flag(CallWith("CancleDownloadFile", {})));
    win32::testing::PumpPending();
    const std::vector<std::pair<UINT, std::wstring>> expected = {
        {WM_UI_DOWNLOAD_CLOUD_FILES, Utf8ToWide(list)},
        {WM_UI_DOWNLOAD_CLOUD_FILES, L""},
        {WM_UI_CANCEL_DOWNLOAD, L"a,b"},
        {WM_UI_CANCEL_DOWNLOAD, L"(none)"},
    };
    EXPECT_EQ(main_.texts, expected);
    EXPECT_EQ(BrowserHome::LogText().find("s3cr3tsig"), std::string::npos) << "signed URLs are not logged";

    CefRefPtr<CefV8Value> untouched;
    EXPECT_FALSE(downloadpage::Execute(CefString("GetMeetingPwd"), {}, untouched));
    EXPECT_FALSE(untouched);
}

}  // namespace
}  // namespace browsertest
