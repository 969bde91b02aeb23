// Crashes of a real child process (InstanceHelper.cpp) under the crash-dump writer: each
// leaves its dump where the logs are and ends the process with 128 + the signal; a dump
// that cannot be written is reported through the message-box stand-in, whose lines the
// helper logs to its standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

class CrashDumpTest : public ::testing::Test {
protected:
    fs::path Logs() const { return home_.Data() / "OrsenTest" / "logs"; }
    static std::string HelperName() { return fs::path(INSTANCE_HELPER).filename().string(); }

    // Runs the helper's crash and returns its wait status.
    int Crash(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"crash"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        testsupport::ChildProcess child(INSTANCE_HELPER, all, {}, (home_.Root() / "stderr").string());
        EXPECT_TRUE(child.WaitForLine("armed"));
        auto status = child.Wait();
        return status ? *status : -1;
    }

    std::vector<fs::path> Dumps(const fs::path& folder) const {
        std::vector<fs::path> dumps;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".dmp")
                dumps.push_back(entry.path());
        return dumps;
    }

    std::string ErrorOutput() const { return testsupport::ReadFileBytes(home_.Root() / "stderr"); }

    testsupport::ScratchHome home_;
};

TEST_F(CrashDumpTest, EveryFatalSignalLeavesADumpAndANonZeroExit) {
    struct Case {
        const char* kind;
        int signal;
        const char* name;
    };
    const Case cases[] = {
        {"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"},
        {"ill", SIGILL, "SIGILL"},    {"bus", SIGBUS, "SIGBUS"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Logs());
        fs::create_directories(Logs());
        int status = Crash({c.kind});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << c.kind << " " << status;
        std::vector<fs::path> dumps = Dumps(Logs());
        ASSERT_EQ(dumps.size(), 1u) << c.kind;
        EXPECT_EQ(dumps[0].filename().string().rfind(HelperName() + ".", 0), 0u) << dumps[0];
        std::string dump = testsupport::ReadFileBytes(dumps[0]);
        EXPECT_NE(dump.find("signal " + std::to_string(c.signal) + " " + c.name + "\n"), std::string::npos)
            << dump;
        EXPECT_NE(dump.find("\nbacktrace:\n"), std::string::npos);
        EXPECT_NE(dump.find(HelperName()), std::string::npos);  // in the maps at least
        EXPECT_NE(dump.find("\nmaps:\n"), std::string::npos);
        EXPECT_EQ(ErrorOutput().find("MessageBox"), std::string::npos) << c.kind;
    }
    fs::remove_all(Logs());
    fs::create_directories(Logs());
    Crash({"segv"});
    EXPECT_NE(testsupport::ReadFileBytes(Dumps(Logs()).at(0)).find("\naddress 0x0000000000000000\n"),
              std::string::npos);
}

// The crash path allocates nothing and takes no lock: a corrupted heap, with another thread
// inside the allocator, still leaves the dump, and the process ends with its code at once.
TEST_F(CrashDumpTest, ACorruptedHeapStillLeavesADumpAndEndsTheProcessInTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reports the corruption itself";
#endif
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(Logs());
        fs::create_directories(Logs());
        testsupport::ChildProcess child(INSTANCE_HELPER, {"crash", "heap"}, {},
                                        (home_.Root() / "stderr").string());
        ASSERT_TRUE(child.WaitForLine("armed"));
        auto status = child.Wait(std::chrono::seconds(2));
        ASSERT_TRUE(status) << "the crashed process did not end within two seconds (round " << round << ")";
        std::vector<fs::path> dumps = Dumps(Logs());
        ASSERT_EQ(dumps.size(), 1u) << round;
        std::string dump = testsupport::ReadFileBytes(dumps[0]);
        ASSERT_TRUE(WIFEXITED(*status)) << *status << "\n" << dump;
        const int signal = WEXITSTATUS(*status) - 128;
        EXPECT_TRUE(signal == SIGSEGV || signal == SIGABRT) << WEXITSTATUS(*status);
        EXPECT_NE(dump.find("signal " + std::to_string(signal) + " "), std::string::npos) << dump;
        EXPECT_NE(dump.find("\nmaps:\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("[heap]"), std::string::npos);  // the map was written to its end
    }
}

TEST_F(CrashDumpTest, AFilterThatHangsHasTheProcessEndedWithTheCrashCode) {
    testsupport::ChildProcess child(INSTANCE_HELPER, {"hung-filter"});
    ASSERT_TRUE(child.WaitForLine("armed"));
    auto status = child.Wait(std::chrono::seconds(2));
    ASSERT_TRUE(status) << "still running two seconds after the crash";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGSEGV) << *status;
}

TEST_F(CrashDumpTest, WithoutTheLogsFolderTheUserIsToldAndTheProcessStillEnds) {
    int status = Crash({"segv"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGSEGV) << status;
    EXPECT_FALSE(fs::exists(Logs()));
    const std::string expected = "MessageBox [Error] Failed to create the mini-dump file '" +
                                 Logs().string() + "/" + HelperName() + ".";
    std::string errors = ErrorOutput();
    size_t at = errors.find(expected);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find(".dmp' (error 3) -> 1", at), std::string::npos) << errors;

    status = Crash({"abort", "quiet"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGABRT) << status;
    EXPECT_EQ(ErrorOutput().find("MessageBox"), std::string::npos);
}

TEST_F(CrashDumpTest, OnWindowsXpTheDumpLiesBesideTheExecutable) {
    fs::path beside = home_.Root() / "bin";
    fs::create_directories(beside);
    fs::copy_file(INSTANCE_HELPER, beside / "instance_helper");
    testsupport::ChildProcess child((beside / "instance_helper").string(), {"crash", "segv", "xp"});
    ASSERT_TRUE(child.WaitForLine("armed"));
    auto status = child.Wait();
    ASSERT_TRUE(status && WIFEXITED(*status)) << (status ? *status : -1);
    EXPECT_EQ(Dumps(beside).size(), 1u);
}

}  // namespace
