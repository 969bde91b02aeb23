/*
 * Logs records and then reads the bytes back from disk while the log is still open, so each test
 * also shows that records reach the file without a shutdown. A global environment sets up one
 * shared home before the first test and removes it after the last. The first test uses the run's
 * own log; the others point the log at a file of their own with StartFileLog before they write.
 * The last one forks children that die in the middle of logging and inspects what they left.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogFiles.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// One home for the whole program: this run's log path is fixed at its first use. Its name
// holds characters code page 936 lacks: the log must still land inside it.
testsupport::ScratchHome* g_home = nullptr;

// The home is made in SetUp, which runs after static initialization and before the first test, so
// no log path can be fixed before the home exists.
class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_home = new testsupport::ScratchHome(testsupport::kUnencodableHomePrefix); }
    void TearDown() override {
        delete g_home;
        g_home = nullptr;
    }
};
// Registration happens during static initialization, ahead of the test run. GoogleTest takes
// ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

// The wide form of a path below the home: std::filesystem's own wide form takes the C locale,
// which cannot convert the home's name.
std::wstring Wide(const fs::path& path) {
    return Utf8ToWide(path.string());
}

// Reads g_home, so it may be called only between the environment's SetUp and TearDown, that is,
// from inside a test.
fs::path LogFolder() {
    return g_home->Data() / "OrsenTest" / "logs";
}

TEST(LogTest, StartLoggingWritesThisRunsFileWithTheRecordFields) {
    ASSERT_TRUE(hlog::StartLogging());
    std::string path = GetLogFilePath();
    // Fourteen digits, in the shape of 20240105090507. The second call must give the same path,
    // not a name made from a later time.
    EXPECT_TRUE(std::regex_match(path, std::regex(LogFolder().string() + "/[0-9]{14}\\.log"))) << path;
    EXPECT_EQ(GetLogFilePath(), path);

    LOGV << "verbose is dropped";
    LOGD << "debug " << 7;
    LOGI << L"宽文本 " << true;
    LOGE << "error";
    std::string text = testsupport::ReadFileBytes(path);
    EXPECT_EQ(text.find("verbose is dropped"), std::string::npos);
    std::smatch record;
    // The groups are the time, the number in brackets, the function name and the digits after "@".
    // The wide text must arrive as UTF-8, and the bool as the word true, not 1.
    ASSERT_TRUE(std::regex_search(
        text, record,
        std::regex(
            R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) INFO  \[(\d+)\] \[([^\]@]+)@(\d+)\] 宽文本 true)")));
    // TEST turns the suite and test names into a class with a TestBody method. Only the end is
    // compared, because the enclosing namespace may come first.
    EXPECT_TRUE(EndsWith(Utf8ToWide(record[3]),
                         L"LogTest_StartLoggingWritesThisRunsFileWithTheRecordFields_Test::TestBody"))
        << record[3];
    EXPECT_NE(text.find("DEBUG ["), std::string::npos);
    EXPECT_NE(text.find("ERROR ["), std::string::npos);
}

TEST(LogTest, RollingKeepsAtMostFiveFilesOfTheSizeLimit) {
    fs::path folder = g_home->Root() / "rolling";
    fs::create_directories(folder);
    // At most five files of 1000000 bytes may remain.
    ASSERT_TRUE(hlog::StartFileLog(Wide(folder / "20240105090507.log"), hlog::Severity::Debug, 1000000, 5));
    const std::string line(10000, 'x');
    // 700 records of over 10000 bytes make more than 7000000 bytes, while five files hold at most
    // 5000000, so the oldest records have to be dropped.
    for (int i = 0; i < 700; ++i)  // about seven files' worth
        LOGI << i << " " << line;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
        EXPECT_LE(fs::file_size(entry.path()), 1000000u);
    }
    // After the shared digits and dot, "1" sorts before "l", which puts the numbered files ahead
    // of the plain name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"20240105090507.1.log", "20240105090507.2.log",
                                               "20240105090507.3.log", "20240105090507.4.log",
                                               "20240105090507.log"}));
    // The unnumbered file is the one being written, so the newest record, number 699, must be
    // there; older files carry the numbers.
    EXPECT_NE(testsupport::ReadFileBytes(folder / "20240105090507.log").find("699 x"), std::string::npos);
    std::ofstream(folder / "plain-file") << "";
    // The parent is a plain file, so the log cannot be opened, and the call reports this by its
    // return value.
    EXPECT_FALSE(hlog::StartFileLog(Wide(folder / "plain-file" / "x.log"), hlog::Severity::Debug, 1000, 2));
}

TEST(LogTest, RedactedRecordsCarryNoSecret) {
    fs::path file = g_home->Root() / "redacted.log";
    ASSERT_TRUE(hlog::StartFileLog(Wide(file), hlog::Severity::Debug, 1000000, 5));
    const char* password = "Hunter2-Pa55";
    const char* token = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0.sig";
    const char* meetingPassword = "778899";
    const char* loginKey = "VAK-51f0a2";
    // The link and the reply are built from the same strings that are searched for later, so a
    // changed sample cannot make the search pass by mistake.
    std::string link = std::string("--url=orsen://join?action=0&num=123456789&pwd=") + meetingPassword +
                       "&vak=" + loginKey + "&name=Li";
    std::string reply = std::string(R"({"Code":0,"Data":{"Token":")") + token + R"(","UserId":"42"}})";

    LOGI << "login with " << hlog::RedactSecrets(std::string("mobile=13800000000&password=") + password);
    LOGI << "login reply " << hlog::RedactSecrets(reply);
    LOGI << "launch link " << hlog::RedactSecrets(link);
    LOGI << "load " << hlog::RedactUrl(std::string("https://app.halvo.example/portal?token=") + token);

    std::string text = testsupport::ReadFileBytes(file);
    for (const char* secret : {password, token, meetingPassword, loginKey})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("num=123456789&pwd=***&vak=***&name=Li"), std::string::npos);
    EXPECT_NE(text.find(R"("UserId":"42")"), std::string::npos);
    // The line break right after "portal" proves that the query was cut off whole, not just
    // masked.
    EXPECT_NE(text.find("load https://app.halvo.example/portal\n"), std::string::npos);
}

TEST(LogTest, EveryRecordLoggedBeforeTheProcessDiesIsInTheFiles) {
    struct Case {
        const char* name;
        int signal;
    };
    // SIGKILL cannot be caught, and abort runs neither destructors nor atexit handlers, so neither
    // death gives the log a chance to write out held records.
    for (const Case& c : {Case{"kill", SIGKILL}, Case{"abort", SIGABRT}}) {
        SCOPED_TRACE(c.name);
        fs::path folder = g_home->Root() / (std::string("dying-") + c.name);
        fs::create_directories(folder);
        constexpr int kThreads = 3;
        // That makes 450 records under a limit of 20000 bytes. A second file appears once they
        // average above 44 bytes, and none is rolled away while they average below 222, as five
        // files hold 100000.
        constexpr int kRecords = 150;  // each, rolling once into a second file
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must not leave this block: it would go on to run the remaining tests as a
        // second copy of the program. _Exit also skips the cleanup that belongs to the parent, and
        // its status 1 fails the WIFSIGNALED check there.
        if (child == 0) {
            if (!hlog::StartFileLog(Wide(folder / "dying.log"), hlog::Severity::Debug, 20000, 5))
                std::_Exit(1);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([t] {
                    for (int i = 0; i < kRecords; ++i)
                        LOGI << "record " << t << "-" << i << ".";
                });
            // Joining first means that every logging call has returned before the process dies, so
            // each record is owed to the files.
            for (std::thread& thread : threads)
                thread.join();
            // Dies with the records logged and nothing closed, flushed or shut down.
            if (c.signal == SIGKILL)
                raise(SIGKILL);
            std::abort();
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        // The files are joined in whatever order the folder gives them; this does no harm because
        // each record is searched for on its own.
        std::string all;
        for (const auto& entry : fs::directory_iterator(folder))
            all += testsupport::ReadFileBytes(entry.path());
        EXPECT_TRUE(fs::exists(folder / "dying.1.log"));
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kRecords; ++i) {
                // The closing dot keeps "1-1" from matching inside "1-10", and the bracket and
                // line break at the ends show that no other thread's text was mixed in.
                const std::string record = "] record " + std::to_string(t) + "-" + std::to_string(i) + ".\n";
                ASSERT_NE(all.find(record), std::string::npos) << record;
            }
    }
}

}  // namespace
