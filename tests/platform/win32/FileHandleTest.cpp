// Files opened by handle: writing and flushing through to the disk.

#include <gtest/gtest.h>

#include <string>

#include "support/ScratchHome.h"
#include "win32/Error.h"
#include "win32/FileHandle.h"
#include "win32/KernelObject.h"

namespace {

class FileHandleTest : public ::testing::Test {
protected:
    // Each byte is widened to one wchar_t, so the path has to be ASCII.
    std::wstring Path(const char* name) const {
        std::string path = home_.File(name);
        return std::wstring(path.begin(), path.end());
    }
    testsupport::ScratchHome home_;
};

TEST_F(FileHandleTest, AWrittenFileFlushesAndKeepsItsBytes) {
    HANDLE file = CreateFileW(Path("dump.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "signal 11\n", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(FlushFileBuffers(file)) << "nothing new to write is no failure";
    // The file is read while the handle is still open, so the bytes cannot owe their arrival to
    // the close.
    EXPECT_EQ(testsupport::ReadFileBytes(home_.File("dump.txt")), "signal 11\n");
    CloseHandle(file);
}

TEST_F(FileHandleTest, FlushFailsForAReadOnlyHandleAndForNoFile) {
    // This leaves an empty file behind for OPEN_EXISTING to find.
    HANDLE created = CreateFileW(Path("log.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    HANDLE reading = CreateFileW(Path("log.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    // Clearing the last error first shows that the code read below comes from the flush, which
    // needs write access that a GENERIC_READ handle lacks.
    SetLastError(0);
    EXPECT_FALSE(FlushFileBuffers(reading));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reading);

    // Nothing has been opened since the close, so the old handle value cannot have come to name
    // another file.
    SetLastError(0);
    EXPECT_FALSE(FlushFileBuffers(reading)) << "a closed handle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
