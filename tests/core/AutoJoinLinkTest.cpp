#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/AutoJoinLink.h"
#include "core/GlobalData.h"
#include "core/Settings.h"
#include "support/ScratchHome.h"

namespace {

std::string Describe(const AutoJoinParam& p) {
    return std::to_string(p.Action) + "|" + std::to_string(p.MeetingNo) + "|" + p.Password + "|" + p.Name +
           "|" + p.From + "|" + p.Vak;
}

class AutoJoinLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string file = (home_.Root() / "settings.ini").string();
        std::ofstream(file) << "[Endpoints]\nLinkHost = meet.halvo.test\n";
        setenv("HALVO_SETTINGS", file.c_str(), 1);
        settings::Reload();
        previous_ = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>(
            "link-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_)));
    }
    void TearDown() override {
        spdlog::set_default_logger(previous_);
        unsetenv("HALVO_SETTINGS");
        settings::Reload();
        gdata::GlobalData::getInstance().resetAutoJoinParam();
    }

    testsupport::ScratchHome home_;
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(AutoJoinLinkTest, ReadsThePairsOfALinkToTheConfiguredHost) {
    const std::string base = "--url=orsen://meet.halvo.test/join?";
    struct Case {
        std::string link;
        int mode;
        std::string record;  // Action|MeetingNo|Password|Name|From|Vak
    };
    const Case cases[] = {
        {base + "num=123456789&pwd=p@ss&name=Li Lei", 0, "-1|123456789|p@ss|Li Lei||"},
        {base + "num=98765432109", 0, "-1|98765432109||||"},  // above 32 bits
        {base + "num=5&vak=K9x", 1, "-1|5||||K9x"},
        {base + "vak=K9x&num=5", 1, "-1|5||||K9x"},
        {base + "action=2&&num=5", 0, "2|5||||"},  // the empty piece is skipped
        {base + "f=portal&action=1&x=9&NUM=4", 3, "1|-1|||portal|"},
        {base + "num=", 3, "-1|-1||||"},                  // no value: one part, ignored
        {base + "vak==&num==", 3, "-1|-1||||"},           // an empty value between two "="
        {base + "vak=a2V5PQ==&pwd=x=y", 3, "-1|-1||||"},  // values holding "=" are ignored
        {base + "num=  42abc&action=-3", 0, "-3|42||||"},
        {base + "num=abc", 0, "-1|0||||"},
        {base + "action=99999999999", 3, "2147483647|-1||||"},
        {"--url=orsen://meet.halvo.test?num=7", 0, "-1|7||||"},
        {"--url=orsen://other.host/join?num=5", 3, "-1|-1||||"},
        {"--url=orsen://meet.halvo.test.evil/join?num=5", 3, "-1|-1||||"},
        {"orsen://meet.halvo.test/join?num=5", 3, "-1|-1||||"},
        {base + "num=5?num=6", 3, "-1|-1||||"},  // two "?"
        {"--url=orsen://meet.halvo.test/join", 3, "-1|-1||||"},
        {"", 3, "-1|-1||||"},
    };
    for (const Case& c : cases) {
        AutoJoinParam param;
        EXPECT_EQ(parseAutoJoinMeetingParam(c.link, param), c.mode) << c.link;
        EXPECT_EQ(Describe(param), c.record) << c.link;
    }
}

TEST_F(AutoJoinLinkTest, KeepsFieldsTheLinkDoesNotCarryAndLogsNoSecret) {
    AutoJoinParam param;
    param.Name = "earlier";
    param.Vak = "old-key";
    EXPECT_EQ(parseAutoJoinMeetingParam("--url=orsen://meet.halvo.test/j?num=11&pwd=s3cret&action=0", param),
              0);
    EXPECT_EQ(Describe(param), "0|11|s3cret|earlier||old-key");

    EXPECT_EQ(parseAutoJoinMeetingParam("--url=orsen://meet.halvo.test/j?vak=L0gin-Key", param), 1);
    EXPECT_EQ(
        parseAutoJoinMeetingParam("--url=orsen://meet.halvo.test/j?pwd=a,S3CRET;2&vak=b\\S3KEY\"", param), 1);
    EXPECT_EQ(param.Password, "a,S3CRET;2");
    const std::string log = log_.str();
    EXPECT_NE(log.find("auto join meeting param : --url=orsen://meet.halvo.test/j?num=11&pwd=***&action=0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("auto login flag : 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(log.find("L0gin-Key"), std::string::npos) << log;
    EXPECT_NE(log.find("auto join meeting param : --url=orsen://meet.halvo.test/j?pwd=***&vak=***\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("S3CRET"), std::string::npos) << log;
    EXPECT_EQ(log.find("S3KEY"), std::string::npos) << log;
}

TEST_F(AutoJoinLinkTest, TheSessionRecordTakesAWideLinkInCodePage936) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    EXPECT_EQ(ApplyLaunchLinkToSession(L"--url=orsen://meet.halvo.test/j?num=8&name=李雷"), 0);
    EXPECT_EQ(ApplyLaunchLinkToSession(L"--url=orsen://meet.halvo.test/j?f=im"), 3);
    AutoJoinParam stored = session.getAutoJoinParam();
    EXPECT_EQ(stored.MeetingNo, 8);
    EXPECT_EQ(stored.Name, "\xC0\xEE\xC0\xD7");  // 李雷 in code page 936
    EXPECT_EQ(stored.From, "im");
}

}  // namespace
