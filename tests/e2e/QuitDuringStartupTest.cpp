// The program itself, quit while it starts: a termination signal after each step of the
// start-up, with every request held open by the test service, and a start without the skin
// archive, which quits by itself at once. Each start ends with exit code 0 in time (the
// shut-down waits for the request threads, bounded) and leaves no sanitizer report; in half
// the rounds the service lets the held requests go right after the signal, so that the
// threads end during that wait and the process's exit runs as usual.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LocalBackend.h"
#include "support/LogWatch.h"
#include "support/ScratchHome.h"
#include "support/TestService.h"

namespace {

namespace fs = std::filesystem;

class QuitDuringStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::LocalBackend::WriteSettings(Folder(), service_.Port());
    }

    fs::path Folder() const { return home_.Data() / "OrsenTest"; }

    // Every request from here on waits until the returned gate is released.
    std::shared_ptr<testsupport::Gate> HoldRequests() {
        auto gate = std::make_shared<testsupport::Gate>();
        testsupport::Reply reply = testsupport::Reply::Json(R"({"Code":0,"Data":{}})");
        reply.hold = gate;
        service_.On("POST", "*", reply);
        return gate;
    }

    // Waits for the end of a start and checks how it ended; `what` names the start.
    void ExpectCleanEnd(testsupport::ChildProcess& program, const std::string& what) {
        auto status = program.Wait(std::chrono::seconds(15));
        ASSERT_TRUE(status) << what << ": still running";
        EXPECT_TRUE(WIFEXITED(*status)) << what << ": ended by signal " << WTERMSIG(*status);
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0) << what;
        }
        const std::string errors = testsupport::ReadFileBytes(ErrorFile());
        for (const char* report : {"Sanitizer", "runtime error:", "SUMMARY:"})
            EXPECT_EQ(errors.find(report), std::string::npos) << what << ":\n" << errors;
    }

    std::string ErrorFile() const { return (home_.Root() / "stderr").string(); }

    testsupport::ScratchHome home_;
    testsupport::TestService service_{testsupport::TestService::Https};
};

TEST_F(QuitDuringStartupTest, ATerminationAfterEachStepEndsTheProgramCleanly) {
    // Log lines that mark the steps: logging started, configuration read, the databases being
    // opened, the configuration request on its way, the log upload begun, the login window.
    const char* const steps[] = {"AppStart",
                                 "lang path",
                                 "open sqlite3 db",
                                 "Http Asyn Request url=",
                                 "UploadLog begin upload logfile",
                                 "LoginForm shown"};
    for (int round = 0; round < 2; ++round) {
        for (const char* step : steps) {
            const std::string what = std::string(step) + ", round " + std::to_string(round);
            std::shared_ptr<testsupport::Gate> gate = HoldRequests();
            testsupport::LogWatch log(Folder() / "logs");
            testsupport::ChildProcess program(ORSEN_PROGRAM, {}, {}, ErrorFile());
            ASSERT_TRUE(log.WaitFor(step, std::chrono::seconds(20))) << what;
            program.Kill(SIGTERM);
            if (round == 1)
                gate->Release();
            ExpectCleanEnd(program, what);
        }
    }
}

TEST_F(QuitDuringStartupTest, WithoutItsSkinArchiveTheProgramQuitsAtOnceAndCleanly) {
    // A copy of the program in a folder of its own, without the archive beside it.
    const fs::path bare = home_.Root() / "bin" / "OrsenTest";
    fs::create_directories(bare.parent_path());
    fs::copy_file(ORSEN_PROGRAM, bare);
    std::shared_ptr<testsupport::Gate> gate = HoldRequests();
    for (int start = 0; start < 3; ++start) {
        const std::string what = "start " + std::to_string(start);
        testsupport::ChildProcess program(bare.string(), {}, {}, ErrorFile());
        ExpectCleanEnd(program, what);
    }
    std::string log;
    for (const auto& file : fs::directory_iterator(Folder() / "logs"))
        if (file.path().extension() == ".log")
            log += testsupport::ReadFileBytes(file.path());
    EXPECT_NE(log.find("could not be created; quitting"), std::string::npos) << log;
    EXPECT_NE(log.find("App Close"), std::string::npos);
}

}  // namespace
