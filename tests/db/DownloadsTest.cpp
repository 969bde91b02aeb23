// Cloud-recording download rows: the full record, per-user lists, updates and clean-ups.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/StoreFixture.h"

namespace {

// Builds a row with just the fields that the lists and clean-ups depend on; the others keep the
// defaults of the record.
DownloadRecord Record(const std::string& fileId, int32_t status, int32_t updateTime) {
    DownloadRecord record;
    record.FileID = fileId;
    record.Status = status;
    record.UpdateTime = updateTime;
    return record;
}

// Turns records into texts such as "done:2", so one comparison covers which rows came back, their
// order and their status.
std::vector<std::string> IdsOf(const std::vector<DownloadRecord>& records) {
    std::vector<std::string> ids;
    for (const DownloadRecord& record : records)
        ids.push_back(record.FileID + ":" + std::to_string(record.Status));
    return ids;
}

using DownloadsTest = dbtest::StoreTest;

TEST_F(DownloadsTest, RecordRoundTripsWithEveryField) {
    DownloadRecord saved;
    saved.FileID = "file-1";
    saved.FilePath = "https://cloud.example/rec/1.mp4?sig=abc";
    saved.MeetingID = "m-42";
    saved.FileName = "周会 录像 🎥.mp4";
    saved.FileType = "MP4";
    saved.FileLocalPath = "/home/u/录像/周会.mp4";
    saved.RecordStartTime = "2024-05-01 09:00:00";
    saved.RecordEndTime = "2024-05-01 10:00:00";
    // Both sizes exceed 32 bits, so a column or variable that is too narrow shows up: 4294967297
    // is 2^32 + 1 and would come back as 1.
    saved.FileSize = 5'000'000'000LL;
    saved.DownloadSize = 4'294'967'297LL;
    saved.Status = 0;
    saved.UpdateTime = 1714550400;
    saved.PellumContentId = "content-9";
    ASSERT_TRUE(store->saveDownLoadFile(saved, "user-1"));
    EXPECT_FALSE(store->saveDownLoadFile(saved, "user-1"));  // the file id has its row

    DownloadRecord read;
    ASSERT_TRUE(store->getDownLoadFileById(read, "file-1"));
    EXPECT_EQ(saved.FileID, read.FileID);
    EXPECT_EQ(saved.FilePath, read.FilePath);
    EXPECT_EQ(saved.MeetingID, read.MeetingID);
    EXPECT_EQ(saved.FileName, read.FileName);
    EXPECT_EQ(saved.FileType, read.FileType);
    EXPECT_EQ(saved.FileLocalPath, read.FileLocalPath);
    EXPECT_EQ(saved.RecordStartTime, read.RecordStartTime);
    EXPECT_EQ(saved.RecordEndTime, read.RecordEndTime);
    EXPECT_EQ(saved.FileSize, read.FileSize);
    EXPECT_EQ(saved.DownloadSize, read.DownloadSize);
    EXPECT_EQ(saved.Status, read.Status);
    EXPECT_EQ(saved.UpdateTime, read.UpdateTime);
    EXPECT_EQ(saved.PellumContentId, read.PellumContentId);

    std::vector<DownloadRecord> list;
    // The list by user is checked apart from the read by id, since both have to fill the complete
    // record.
    ASSERT_TRUE(store->getDownLoadFileByUserid(list, "user-1"));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(saved.PellumContentId, list[0].PellumContentId);
    EXPECT_EQ(saved.FileLocalPath, list[0].FileLocalPath);

    DownloadRecord missing;
    EXPECT_FALSE(store->getDownLoadFileById(missing, "nope"));
    // A miss leaves status -1, which differs from 0, the status of a queued download.
    EXPECT_EQ(-1, missing.Status);
    EXPECT_EQ("", missing.FileID);
}

TEST_F(DownloadsTest, UpdatesChangeOnlyTheirRowAndColumn) {
    ASSERT_TRUE(store->saveDownLoadFile(Record("a", 0, 0), "u1"));
    // The second row is the control: an update that lacked its condition on the file id would
    // change it as well.
    ASSERT_TRUE(store->saveDownLoadFile(Record("b", 0, 0), "u1"));
    EXPECT_TRUE(store->updateDownloadStatus("a", 1));
    EXPECT_TRUE(store->updateDownloadTime("a", 1700000000));
    EXPECT_TRUE(store->updateLocalPath("a", "/tmp/视频.mp4"));
    EXPECT_TRUE(store->updateReceiveSize("a", 6'000'000'000LL));
    EXPECT_TRUE(store->updateDownloadStatus("missing", 2));  // no row: nothing changes, still true

    DownloadRecord a, b;
    ASSERT_TRUE(store->getDownLoadFileById(a, "a"));
    ASSERT_TRUE(store->getDownLoadFileById(b, "b"));
    EXPECT_EQ(1, a.Status);
    EXPECT_EQ(1700000000, a.UpdateTime);
    EXPECT_EQ("/tmp/视频.mp4", a.FileLocalPath);
    EXPECT_EQ(6'000'000'000LL, a.DownloadSize);
    EXPECT_EQ(0, b.Status);
    EXPECT_EQ("", b.FileLocalPath);
    EXPECT_EQ(0, b.DownloadSize);
    DownloadRecord none;
    // An update of an unknown id reports success but must not create a row either.
    EXPECT_FALSE(store->getDownLoadFileById(none, "missing"));
}

TEST_F(DownloadsTest, ListsAndCleanUpsStayWithinTheUser) {
    // Rows are saved in an order unlike that of their update times, so the list below proves the
    // sorting. Newest comes first: 500, 400, 300, 200, 100 gives failed, running, done, gone,
    // queued.
    ASSERT_TRUE(store->saveDownLoadFile(Record("queued", 0, 100), "u1"));
    ASSERT_TRUE(store->saveDownLoadFile(Record("running", 1, 400), "u1"));
    ASSERT_TRUE(store->saveDownLoadFile(Record("done", 2, 300), "u1"));
    ASSERT_TRUE(store->saveDownLoadFile(Record("gone", 3, 200), "u1"));
    ASSERT_TRUE(store->saveDownLoadFile(Record("failed", 4, 500), "u1"));
    ASSERT_TRUE(store->saveDownLoadFile(Record("other", 0, 600), "u2"));

    std::vector<DownloadRecord> list;
    store->getDownLoadFileByUserid(list, "u1");
    EXPECT_EQ((std::vector<std::string>{"failed:4", "running:1", "done:2", "gone:3", "queued:0"}),
              IdsOf(list));

    // Statuses 0, 1 and 4 count as unfinished and their rows go; 2 and 3 stay, even though the
    // file of a row with status 3 has vanished.
    EXPECT_TRUE(store->deleteUnfinishedDownloads("u1"));
    list.clear();
    store->getDownLoadFileByUserid(list, "u1");
    EXPECT_EQ((std::vector<std::string>{"done:2", "gone:3"}), IdsOf(list));

    EXPECT_TRUE(store->deleteDownLoadFile("done"));
    list.clear();
    store->getDownLoadFileByUserid(list, "u1");
    EXPECT_EQ((std::vector<std::string>{"gone:3"}), IdsOf(list));
    list.clear();
    // The row of the second user has status 0, so it would have been deleted above if the clean-up
    // ignored the user.
    store->getDownLoadFileByUserid(list, "u2");
    EXPECT_EQ((std::vector<std::string>{"other:0"}), IdsOf(list));
}

// At start-up no download can still be running, so statuses 0 and 1 become 4. A finished download
// keeps status 2 only while its local file exists and otherwise becomes 3; rows that already have
// 3 or 4 are left alone.
TEST_F(DownloadsTest, StartUpRepairMarksInterruptedAndVanishedDownloads) {
    const std::filesystem::path present = home.Root() / "录像 present.mp4";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // repair looks for it. Its non-ASCII name also checks the path conversion.
    std::ofstream(present) << "bytes";
    struct Row {
        const char* id;
        int32_t status;
        std::string localPath;
        int32_t repaired;
    } rows[] = {
        {"queued", 0, "", 4},
        {"running", 1, "", 4},
        {"done-present", 2, present.string(), 2},
        {"done-vanished", 2, (home.Root() / "录像 gone.mp4").string(), 3},
        {"gone", 3, "", 3},
        {"failed", 4, "", 4},
    };
    for (const Row& row : rows) {
        DownloadRecord record = Record(row.id, row.status, 0);
        record.FileLocalPath = row.localPath;
        ASSERT_TRUE(store->saveDownLoadFile(record, "u1"));
    }
    // With status 0 this row would turn into 4 if the repair reached beyond the given user.
    ASSERT_TRUE(store->saveDownLoadFile(Record("other-user", 0, 0), "u2"));

    // The repair takes the user id as wide text, while the rows were saved under its narrow form;
    // both must name the same user.
    store->initDownloadDB(L"u1");
    for (const Row& row : rows) {
        DownloadRecord record;
        ASSERT_TRUE(store->getDownLoadFileById(record, row.id));
        EXPECT_EQ(row.repaired, record.Status) << row.id;
    }
    DownloadRecord other;
    ASSERT_TRUE(store->getDownLoadFileById(other, "other-user"));
    EXPECT_EQ(0, other.Status);
}

}  // namespace
