/*
 * Runs log collection, zipping and captcha image saving on a real directory tree and checks both
 * what each call returns and what is left on disk. Make writes files and can age them, Wide turns
 * their paths into the wide strings the calls take, and Entry wraps a path as the record that
 * zipping takes. Each test gets a fresh fixture and so its own scratch home, which is why names
 * such as log.zip can be reused. Much of the expected behaviour is about what must not happen:
 * links not followed, pipes not opened, failed calls leaving no file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <Poco/StreamCopier.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/Crypto.h"
#include "core/LogFiles.h"
#include "core/Text.h"
#include "core/VcodeImage.h"
#include "core/ZipFiles.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kDay = 24 * 3600;

// Converts by way of UTF-8, so a name such as 日志.xml comes through whatever the C locale is;
// path.wstring() would depend on it.
std::wstring Wide(const fs::path& path) {
    return Utf8ToWide(path.string());
}

class LogFilesTest : public ::testing::Test {
protected:
    // A file of `bytes` whose modification (our creation) time lies `age` seconds back.
    fs::path Make(const fs::path& relative, int64_t age = 0, const std::string& bytes = "x") {
        fs::path path = home_.Root() / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream is closed at the end of this statement. That has to happen before the
        // time is set below, because a later write would bring the modification time back to now.
        std::ofstream(path, std::ios::binary) << bytes;
        if (age) {
            auto now = std::chrono::system_clock::now().time_since_epoch();
            timespec times[2]{};
            // Index 0 is the access time and index 1 the modification time; the nanoseconds stay
            // zero from the initializer.
            times[0].tv_sec = times[1].tv_sec =
                std::chrono::duration_cast<std::chrono::seconds>(now).count() - static_cast<time_t>(age);
            EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    }
    // Records the path and the bare name without touching the disk, so an entry can be built for a
    // file that is made later or never exists.
    LogFileEntry Entry(const fs::path& path) const {
        LogFileEntry entry;
        entry.FilePath = path.string();
        entry.FileName = path.filename().string();
        return entry;
    }

    testsupport::ScratchHome home_;
};

TEST_F(LogFilesTest, CollectListsRecentLogsDeletesOldFilesAndFollowsNoLink) {
    const fs::path root = home_.Root() / "logs";
    Make("logs/a.log");
    // A fresh .txt is not listed, yet old.txt below is deleted: deletion covers an extension that
    // listing leaves out.
    Make("logs/report.txt");
    // Two characters, shorter than an extension such as ".log", so a check of the last four
    // characters has to cope with short names.
    Make("logs/ab");
    // 7 * 86400 - 60 = 604740 seconds, still recent, while 8 * 86400 = 691200 is old. The limit
    // lies between the two, and the minute of slack keeps a slow run from crossing it.
    Make("logs/almost.xml", 7 * kDay - 60);
    Make("logs/old.log", 8 * kDay);
    Make("logs/old.txt", 8 * kDay);
    Make("logs/sub/crash.dmp");
    // Fresh, but the upper-case extension keeps it out of the list: extensions are compared with
    // case.
    Make("logs/sub/info.XML");
    Make("logs/sub/deeper/old.xml", 8 * kDay);
    // Old enough to be deleted, but this folder and the dot file below must survive, since names
    // starting with a dot are passed over.
    Make("logs/.hidden/x.log", 8 * kDay);
    Make("logs/.dot.log", 8 * kDay);
    Make("outside/old.log", 8 * kDay);
    Make("outside/new.log");
    // If the walk went through this link, outside/old.log would be deleted and outside/new.log
    // listed.
    fs::create_symlink(home_.Root() / "outside", root / "linked");
    fs::create_symlink(home_.Root() / "outside" / "new.log", root / "file-link.log");

    std::vector<std::wstring> files;
    CollectRecentLogs(Wide(root) + L"/", files);
    // Directories are read in no fixed order, so the list is sorted before it is compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{Wide(root / "a.log"), Wide(root / "almost.xml"),
                                                Wide(root / "sub/crash.dmp")}));

    // logs/sub/deeper is among the kept names although its one file was deleted: emptied folders
    // are not removed.
    for (const char* kept : {"logs/report.txt", "logs/ab", "logs/sub/info.XML", "logs/sub/deeper",
                             "logs/.hidden/x.log", "logs/.dot.log", "outside/old.log", "outside/new.log"})
        EXPECT_TRUE(fs::exists(home_.Root() / kept)) << kept;
    for (const char* deleted : {"logs/old.log", "logs/old.txt", "logs/sub/deeper/old.xml"})
        EXPECT_FALSE(fs::exists(home_.Root() / deleted)) << deleted;
    EXPECT_TRUE(fs::is_symlink(root / "linked"));

    EXPECT_TRUE(IsFileRecent(Wide(root / "a.log")));
    EXPECT_FALSE(IsFileRecent(Wide(Make("logs/older.log", 8 * kDay))));
    // A missing file counts as recent, so a caller gets no reason to treat it as old.
    EXPECT_TRUE(IsFileRecent(Wide(root / "missing.log")));
}

TEST_F(LogFilesTest, ZipRoundTripKeepsTheBytesUnderDistinctBareNames) {
    std::string big(300000, '\0');
    // The values run from 0 to 250 and repeat every 251 bytes; for example i = 1 gives 7919 % 251
    // = 138. Zero bytes are included, so a copy that stopped at a zero or lost a block would show.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) % 251);
    // The first three entries exist. The fourth never does, and the last three are made just
    // below, once Make has created the logs folder.
    std::vector<LogFileEntry> entries = {
        Entry(Make("logs/20240105090507.log", 0, big)),
        Entry(Make("logs/sub/20240105090507.LOG", 0, "second")),
        Entry(Make("logs/日志.xml", 0, "<x/>")),
        Entry(home_.Root() / "logs" / "vanished.log"),
        Entry(home_.Root() / "logs" / "pipe.log"),  // a FIFO: opening it would wait for a writer
        Entry(home_.Root() / "logs" / "link.log"),  // a link, even to a log: never followed
        Entry(home_.Root() / "logs" / "zero.log"),  // a link to a device that never ends
    };
    ASSERT_EQ(mkfifo((home_.Root() / "logs" / "pipe.log").c_str(), 0600), 0);
    fs::create_symlink(home_.Root() / "logs" / "20240105090507.log", home_.Root() / "logs" / "link.log");
    fs::create_symlink("/dev/zero", home_.Root() / "logs" / "zero.log");
    const fs::path archive = home_.Root() / "logs" / "log.zip";
    std::vector<LogFileEntry> archived;
    ASSERT_TRUE(ZipFiles(Wide(archive), entries, &archived));
    // The call succeeds although four of the seven entries are left out; the output list names the
    // ones that went in, in their original order.
    ASSERT_EQ(archived.size(), 3u);
    EXPECT_EQ(archived[2].FilePath, entries[2].FilePath);

    std::map<std::string, std::string> contents;
    std::ifstream in(archive, std::ios::binary);
    Poco::Zip::ZipArchive zip(in);
    for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it) {
        EXPECT_EQ(it->second.getCompressionMethod(), Poco::Zip::ZipCommon::CM_DEFLATE);
        Poco::Zip::ZipInputStream entry(in, it->second);
        std::string bytes;
        Poco::StreamCopier::copyToString(entry, bytes);
        contents[it->first] = bytes;
    }
    // The two dated names differ only in the case of the extension, which already counts as a
    // clash, so the second gets " (2)" before its extension. Folder parts are dropped from every
    // name.
    EXPECT_EQ(contents,
              (std::map<std::string, std::string>{
                  {"20240105090507.log", big}, {"20240105090507 (2).LOG", "second"}, {"日志.xml", "<x/>"}}));
}

TEST_F(LogFilesTest, ZipFailsWithoutLeavingAnArchive) {
    std::vector<LogFileEntry> entries = {Entry(Make("logs/a.log"))};
    Make("plain-file");
    // Starts with one entry so that the check for an empty list proves the failed call cleared it.
    std::vector<LogFileEntry> archived = entries;
    // A plain file stands where the archive's folder should be, so the archive cannot be created
    // even though the entry is readable.
    EXPECT_FALSE(ZipFiles(Wide(home_.Root() / "plain-file" / "log.zip"), entries, &archived));
    EXPECT_TRUE(archived.empty());
    EXPECT_FALSE(ZipFiles(Wide(home_.Root() / "missing" / "log.zip"), entries));

    const fs::path archive = home_.Root() / "logs" / "log.zip";
    // With no readable entry there is nothing to store, and that counts as a failure rather than
    // giving an empty archive.
    EXPECT_FALSE(ZipFiles(Wide(archive), {Entry(home_.Root() / "gone.log")}, &archived));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(ZipFiles(Wide(archive), {Entry(home_.Root() / "logs")}));  // a folder is no file
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(LogFilesTest, CaptchaImageGoesToTheTemporaryFolderUnderItsScaledName) {
    // The space after \xE0 also ends the hex escape, which would otherwise take in any hex digits
    // that follow.
    const std::string image = "\xFF\xD8\xFF\xE0 jpeg bytes";
    const std::wstring base64 =
        Utf8ToWide(Base64Encode(reinterpret_cast<const unsigned char*>(image.data()), image.size()));
    const fs::path temp = home_.Temp();

    // The bytes go to the name with the scale suffix, but the plain name is returned, so the
    // returned path need not exist. The suffix fits a percentage of 96: 144 * 100 / 96 = 150, and
    // 96 itself gets no suffix.
    std::wstring shown = SaveVcodeImage(144, base64);
    EXPECT_EQ(shown, Wide(temp / "vcodeimg1.jpeg"));
    EXPECT_EQ(testsupport::ReadFileBytes(temp / "vcodeimg1@150.jpeg"), image);
    EXPECT_FALSE(fs::exists(temp / "vcodeimg1.jpeg"));

    EXPECT_EQ(SaveVcodeImage(144, base64), Wide(temp / "vcodeimg2.jpeg"));  // the first name is taken
    std::wstring scaled;
    EXPECT_EQ(MakeVcodeImagePath(96, scaled), Wide(temp / "vcodeimg2.jpeg"));
    EXPECT_EQ(scaled, Wide(temp / "vcodeimg2.jpeg"));

    // A link planted under the next name is passed over, never written through.
    Make("victim", 0, "untouched");
    fs::create_symlink(home_.Root() / "victim", temp / "vcodeimg2.jpeg");
    EXPECT_EQ(SaveVcodeImage(96, base64), Wide(temp / "vcodeimg3.jpeg"));
    EXPECT_EQ(testsupport::ReadFileBytes(home_.Root() / "victim"), "untouched");
    EXPECT_EQ(testsupport::ReadFileBytes(temp / "vcodeimg3.jpeg"), image);

    // Counting the entries before and after shows that a rejected image leaves no file behind, not
    // even an empty one.
    size_t before = std::distance(fs::directory_iterator(temp), fs::directory_iterator());
    EXPECT_EQ(SaveVcodeImage(144, L"!!not base64!!"), L"");
    EXPECT_EQ(SaveVcodeImage(144, L""), L"");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()),
              static_cast<long>(before));
}

}  // namespace
