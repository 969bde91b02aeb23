/*
 * Checks how a program sees its command line, named mutexes, program starts through the shell
 * call, and COM initialisation. Command lines are checked by splitting them back into arguments.
 * The mutex tests use a forked child and extra threads to act as competing owners, with pipes to
 * fix the order of events. The shell tests start a real script and wait for the file it writes, or
 * switch starting off and read the recorded calls instead.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchHome.h"
#include "win32/Com.h"
#include "win32/CommandLine.h"
#include "win32/LocalMemory.h"
#include "win32/Mutex.h"
#include "win32/Shell.h"
#include "win32/Win32.h"
#include "win32/testing/ProcessRecords.h"

namespace {

std::vector<std::wstring> Split(const std::wstring& line) {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    // The strings are copied before LocalFree, because the array and the strings it points to are
    // one allocation.
    std::vector<std::wstring> out(argv, argv + count);
    LocalFree(argv);
    return out;
}

TEST(CommandLineTest, SplitsByTheWindowsRules) {
    struct Case {
        std::wstring line;
        std::vector<std::wstring> arguments;
    };
    const Case cases[] = {
        {L"prog", {L"prog"}},
        {L"prog --url=orsen://x?a=1&b=2", {L"prog", L"--url=orsen://x?a=1&b=2"}},
        {L"prog \"two words\" three", {L"prog", L"two words", L"three"}},
        {L"prog a\\\\\\\"b", {L"prog", L"a\\\"b"}},  // 3 backslashes + quote: one backslash, literal quote
        {L"prog \"a\\\\\" b", {L"prog", L"a\\", L"b"}},  // 2 backslashes + quote: one backslash, quote ends
        {L"prog a\\b\\c", {L"prog", L"a\\b\\c"}},        // backslashes alone are literal
        {L"prog \"\"", {L"prog", L""}},
        {L"  prog\t x  ", {L"prog", L"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line), c.arguments) << std::string(c.line.begin(), c.line.end());
}

// Joining the arguments into one line and splitting it again must give the same arguments. The
// hard ones are a final backslash, which could escape a closing quote, and the empty argument,
// which vanishes unless it is quoted.
TEST(CommandLineTest, ArgumentsOfMainComeBackUnchanged) {
    const char* argv[] = {"/opt/OrsenTest", "--url=orsen://join?num=1&name=a b", "with \"quote\"", "tail\\",
                          ""};
    win32::SetProcessArguments(5, argv);
    std::vector<std::wstring> back = Split(GetCommandLineW());
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[1], L"--url=orsen://join?num=1&name=a b");
    EXPECT_EQ(back[2], L"with \"quote\"");
    EXPECT_EQ(back[3], L"tail\\");
    EXPECT_EQ(back[4], L"");
}

class NamedMutexTest : public ::testing::Test {
protected:
    testsupport::ScratchHome home_;
    // Refers into home_, so home_ has to be declared first and thus be constructed before this is
    // bound.
    const std::filesystem::path& root_ = home_.Root();
};

// The child takes the name and reports 'y' over one pipe, then blocks reading the other. The
// parent looks at the name in between, so the outcome does not depend on timing.
TEST_F(NamedMutexTest, ASecondProcessSeesTheNameTakenUntilTheHolderExits) {
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    if (child == 0) {
        HANDLE held = CreateMutexW(nullptr, FALSE, L"HalvoDeskTest");
        char ready = GetLastError() == ERROR_SUCCESS && held ? 'y' : 'n';
        (void)!write(toParent[1], &ready, 1);
        char done;
        (void)!read(toChild[0], &done, 1);  // hold it until the parent has looked
        // Leaves without closing the mutex, so it is the end of the process that has to free the
        // name. It also keeps the child from running the rest of the test program.
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');

    // A taken name still yields a valid handle; only the last error tells the difference. The
    // handle is closed again so that the parent itself does not keep the name in use.
    HANDLE mine = CreateMutexW(nullptr, FALSE, L"HalvoDeskTest");
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(mine));

    char done = 'x';
    (void)!write(toChild[1], &done, 1);
    int status = 0;
    // The name is certain to be free only once the child has ended, so the parent waits before
    // trying again.
    waitpid(child, &status, 0);

    mine = CreateMutexW(nullptr, FALSE, L"HalvoDeskTest");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE again = CreateMutexW(nullptr, FALSE, L"HalvoDeskTest");  // same process: same object
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(CloseHandle(mine));
    EXPECT_FALSE(CloseHandle(mine));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

// The owner can wait again without blocking, but each wait needs its own release: two succeed and
// the third fails. Another thread times out after 20 ms and cannot release what it does not own.
TEST_F(NamedMutexTest, WaitingNestsForTheOwnerAndTimesOutForOthers) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    DWORD other = 0;
    std::thread([&] { other = WaitForSingleObject(mutex, 20); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    BOOL foreignRelease = TRUE;
    std::thread([&] { foreignRelease = ReleaseMutex(mutex); }).join();
    EXPECT_FALSE(foreignRelease);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    std::thread([&] {
        other = WaitForSingleObject(mutex, INFINITE);
        // Released before the thread ends, since a thread that ends while owning a mutex abandons
        // it.
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

class ShellTest : public NamedMutexTest {};

TEST_F(ShellTest, StartsProgramsByArgumentVectorAndNeverThroughAShell) {
    std::filesystem::create_directories(root_);
    std::filesystem::path marker = root_ / "marker";
    std::filesystem::path script = root_ / "program.sh";
    // The script prints each argument followed by '|'. It writes to a temporary name and renames
    // it, so the marker never shows up half written.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << marker.string() << ".tmp\"\nmv \""
                          << marker.string() << ".tmp\" \"" << marker.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    win32::testing::ClearProcessRecords();
    // The parameters hold shell syntax: it must reach the program as plain text.
    HINSTANCE result =
        ShellExecuteW(nullptr, L"open", script.wstring().c_str(), L"\"a b\" $(touch x);y", L"", SW_SHOW);
    // ShellExecuteW reports success as a value above 32; smaller values are error codes.
    EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
    // The script runs on its own after the call returns, so the test polls in 1 ms steps, up to
    // 2000 times.
    for (int i = 0; i < 2000 && !std::filesystem::exists(marker); ++i)
        usleep(1000);
    // Quotes group "a b" into one argument and the space splits the rest into $(touch and x);y,
    // with nothing expanded or executed.
    EXPECT_EQ(testsupport::ReadFileBytes(marker), "a b|$(touch|x);y|");

    EXPECT_EQ(
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"/nonexistent/x", L"", L"", SW_SHOW)), 2);
    auto calls = win32::testing::ShellCalls();
    // The start that failed is recorded as well.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, script.wstring());
}

TEST_F(ShellTest, TestsCanRecordWithoutStartingAnything) {
    win32::testing::ClearProcessRecords();
    win32::testing::SetShellStartsPrograms(false);
    EXPECT_GT(
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"https://example.test/", L"", L"", 1)),
        32);
    // The switch outlives this test, so it is turned back on before an ASSERT can leave early.
    win32::testing::SetShellStartsPrograms(true);
    ASSERT_EQ(win32::testing::ShellCalls().size(), 1u);
    EXPECT_EQ(win32::testing::ShellCalls()[0].file, L"https://example.test/");
    auto trace = win32::testing::PlatformCalls();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "ShellExecute https://example.test/");
}

TEST(ComTest, PairsBalancePerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE means already initialised, yet it counts as a level of its own. Two CoUninitialize
    // calls are needed before the next CoInitialize gives S_OK again.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

}  // namespace
