/*
 * Checks that the folder lookups resolve inside a scratch home and that the shell-style calls
 * report paths, lengths and failure as their callers expect.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/ScratchHome.h"
#include "win32/Folders.h"

namespace {

class FoldersTest : public ::testing::Test {
protected:
    testsupport::ScratchHome home_;
    // Members are initialised in the order they are declared, so home_ has to stand before the
    // reference taken from it.
    const std::filesystem::path& root_ = home_.Root();
};

TEST_F(FoldersTest, OneVariablePointsEveryFolderIntoTheTestTree) {
    EXPECT_EQ(win32::folders::UserData(), (root_ / "data").wstring());
    EXPECT_EQ(win32::folders::Documents(), (root_ / "documents").wstring());
    EXPECT_EQ(win32::folders::Temp(), (root_ / "tmp").wstring());
    EXPECT_EQ(win32::folders::Runtime(), (root_ / "run").wstring());

    // The mask drops the file type bits, leaving the permissions: the folder exists and is open to
    // its owner alone.
    struct stat info {};
    ASSERT_EQ(stat((root_ / "tmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FoldersTest, ShellCallsFollowTheirBufferContracts) {
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(std::wstring(path), (root_ / "data").wstring());
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x7F, FALSE));

    std::wstring expected = (root_ / "tmp").wstring() + L"/";
    wchar_t small[4];
    // Too small a buffer returns the size needed with the terminator, success the length without
    // it: for "/x/tmp/" that is 8, then 7.
    EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1);
    wchar_t temp[128];
    EXPECT_EQ(GetTempPathW(128, temp), expected.size());
    EXPECT_EQ(std::wstring(temp), expected);
}

}  // namespace
