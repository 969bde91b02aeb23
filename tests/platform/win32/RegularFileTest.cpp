// What stands at a path the program reads: only a regular file within the cap is read; a
// FIFO, a device or a huge file is refused at once, without waiting or reading it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchHome.h"
#include "win32/RegularFile.h"

namespace {

namespace fs = std::filesystem;
using win32::files::FileRefusal;
using win32::files::ReadRegularFile;

class RegularFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return home_.File(name); }
    std::string Write(const char* name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    testsupport::ScratchHome home_;
};

TEST_F(RegularFileTest, OnlyARegularFileWithinTheCapIsRead) {
    const std::string text = Write("settings.ini", "[A]\nb = c\n");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_symlink(text, Path("link"));
    fs::create_directory(Path("folder"));
    // Two gigabytes that cost nothing on disk: refused by their size, never read.
    ASSERT_EQ(truncate(Write("huge", "").c_str(), 2LL << 30), 0);
    Write("at-cap", std::string(64, 'x'));
    Write("over-cap", std::string(65, 'x'));

    struct Case {
        std::string path;
        FileRefusal refusal;
        const char* bytes;
    };
    const Case cases[] = {
        {text, FileRefusal::None, "[A]\nb = c\n"},
        {Path("link"), FileRefusal::None, "[A]\nb = c\n"},  // a link to a regular file is followed
        {Path("at-cap"), FileRefusal::None, nullptr},
        {Path("absent"), FileRefusal::Missing, ""},
        {Path("absent/below"), FileRefusal::Missing, ""},
        {Path("fifo"), FileRefusal::NotRegular, ""},
        {Path("zero"), FileRefusal::NotRegular, ""},
        {Path("folder"), FileRefusal::NotRegular, ""},
        {Path("huge"), FileRefusal::TooLarge, ""},
        {Path("over-cap"), FileRefusal::TooLarge, ""},
        // A file whose status says 0 bytes yet which gives more: still read only to the cap.
        {"/proc/self/maps", FileRefusal::TooLarge, ""},
    };
    for (const Case& c : cases) {
        win32::files::RegularFileText file = ReadRegularFile(c.path, 64);
        EXPECT_EQ(file.refusal, c.refusal) << c.path;
        EXPECT_EQ(static_cast<bool>(file), c.refusal == FileRefusal::None) << c.path;
        EXPECT_EQ(file.bytes, c.bytes ? std::string(c.bytes) : std::string(64, 'x')) << c.path;
    }
    EXPECT_EQ(ReadRegularFile("/proc/self/status", 1 << 20).bytes.rfind("Name:", 0), 0u);
}

TEST_F(RegularFileTest, OpeningCanRefuseALinkAndHandsOverTheCheckedDescriptor) {
    const std::string text = Write("a.log", "abc");
    fs::create_symlink(text, Path("link.log"));
    struct stat info {};
    FileRefusal refusal = FileRefusal::None;
    EXPECT_EQ(win32::files::OpenRegularFile(Path("link.log"), false, info, refusal), -1);
    EXPECT_EQ(refusal, FileRefusal::NotRegular);

    int fd = win32::files::OpenRegularFile(text, false, info, refusal);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(refusal, FileRefusal::None);
    EXPECT_EQ(info.st_size, 3);
    char bytes[4] = {};
    EXPECT_EQ(read(fd, bytes, sizeof(bytes)), 3);
    close(fd);

    EXPECT_EQ(win32::files::DescribeRefusal(FileRefusal::NotRegular, 10), "is not a regular file");
    EXPECT_EQ(win32::files::DescribeRefusal(FileRefusal::TooLarge, 1048576), "is larger than 1048576 bytes");
}

}  // namespace
