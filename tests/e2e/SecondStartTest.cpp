// The program itself as the second start: with an instance running (the helper of the core
// process tests, holding the mutex and a hidden window of the client's class), OrsenTest
// hands its launch link over, logs that, and exits 0 before it opens a window or a database.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

TEST(SecondStartTest, TheProgramHandsItsLinkToTheRunningInstanceAndExits) {
    // A home whose name code page 936 cannot write: the log still goes into it.
    testsupport::ScratchHome home(testsupport::kUnencodableHomePrefix);
    testsupport::ChildProcess running(INSTANCE_HELPER, {"instance", ""});
    ASSERT_TRUE(running.WaitForLine("holder"));

    // Secrets holding punctuation: the parser takes each value up to "&", and so must the mask.
    const std::string link =
        "--url=orsen://halvo.example/join?num=98765432109&pwd=s3cret,PWDTAIL&vak=K3y;KEYTAIL";
    testsupport::ChildProcess second(ORSEN_PROGRAM, {link});
    auto status = second.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status && WIFEXITED(*status)) << (status ? *status : -1);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(running.WaitForLine("link "), "link " + link);

    std::string log;
    ASSERT_TRUE(fs::is_directory(home.Data() / "OrsenTest" / "logs"));
    for (const auto& file : fs::directory_iterator(home.Data() / "OrsenTest" / "logs"))
        log += testsupport::ReadFileBytes(file.path());
    EXPECT_NE(log.find("Orsen process currently exists, call the original process! auto logout!"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("send message param = --url=orsen://halvo.example/join?num=98765432109&pwd=***&vak=***"),
        std::string::npos)
        << log;
    for (const char* secret : {"s3cret", "PWDTAIL", "K3y", "KEYTAIL"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    bool databaseMade = false;  // the start went no further than the hand-over
    for (const auto& entry : fs::recursive_directory_iterator(home.Root()))
        databaseMade = databaseMade || entry.path().filename() == "hlvdata.db";
    EXPECT_FALSE(databaseMade);
}

}  // namespace
