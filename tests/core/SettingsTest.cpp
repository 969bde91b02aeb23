/*
 * Checks how settings resolve from compiled defaults and an INI file named by an environment
 * variable. The fixture points that variable into a scratch folder and swaps the default logger
 * for one that writes to a string, so tests can assert on both values and log lines. The settings
 * are shared by the whole process, so a changed file is followed by Reload() before it is read;
 * WriteFile pairs the two. The last test reads from several threads while the main thread reloads.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = root_ / "settings.ini";
        // Only the path is set here; no file exists until a test creates one.
        setenv("HALVO_SETTINGS", file_.c_str(), 1);
        // The sink keeps a reference to log_, so this logger has to be replaced before the fixture
        // is destroyed.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
        previous_ = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("settings-test", sink));
        // Has to follow the logger swap: set_level changes the registered loggers, and a new one
        // starts at info, which would drop debug and trace lines.
        spdlog::set_level(spdlog::level::trace);
    }
    // The final Reload comes last on purpose: by then it logs to the earlier logger and no longer
    // sees this test's path, so the next test does not inherit values from this file.
    void TearDown() override {
        spdlog::set_default_logger(previous_);
        unsetenv("HALVO_SETTINGS");
        Reload();
    }
    void WriteFile(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Reload reads it. Truncation drops what an earlier call wrote.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        Reload();
    }

    testsupport::ScratchHome home_;
    // Refers into home_, so it must stay declared after it.
    const fs::path& root_ = home_.Root();
    fs::path file_;
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(SettingsTest, CompiledDefaultsWithoutAFile) {
    Reload();
    EXPECT_EQ(FilePath(), file_.string());
    EXPECT_EQ(Get(key::kApiHost), "capi.halvo.example");
    EXPECT_EQ(GetWide(key::kWebHost), L"app.halvo.example");
    EXPECT_EQ(Get(key::kCapiProbeBaseUrl), "https://capi.halvo.example");  // built from another setting
    EXPECT_EQ(Get(key::kLauncherProbeBaseUrl), Get(key::kMeetingWebDomain));
    EXPECT_EQ(Get(key::kTlsCaFile), "");
    EXPECT_EQ(Get(key::kHiddenKeyWord), "QorvimTal");
    // The fallback of 0 differs from the expected port, which shows that the value came from the
    // default.
    EXPECT_EQ(GetInt(key::kSpeechPort, 0), 19092);
    // A host name does not read as a number, so the caller's fallback comes back.
    EXPECT_EQ(GetInt(key::kSpeechHost, -1), -1);
    EXPECT_EQ(Get("Endpoints.NoSuchKey"), "");
    // An empty result passes only where the definition has a non-null default; a setting with a
    // null default must still resolve to some text.
    for (const auto& definition : kDefinitions)
        EXPECT_FALSE(Get(definition.key).empty() && definition.defaultValue == nullptr) << definition.key;
    EXPECT_NE(log_.str().find("no file"), std::string::npos);

    // No Reload follows: FilePath looks at the environment on each call.
    unsetenv("HALVO_SETTINGS");
    EXPECT_EQ(FilePath(), (root_ / "data" / "OrsenTest" / "settings.ini").string());
}

TEST_F(SettingsTest, FileOverridesDefaultsKeyByKey) {
    WriteFile(
        "; test service\n"
        "# another comment style\n"
        "[endpoints]\n"
        "apihost = 127.0.0.1:8443\n"
        "\n"
        "[Tls]\n"
        "CaFile = /tmp/test-ca.pem\n"
        "[Speech]\n"
        "Port = 20001\n"
        "SigningKey = topsecretvalue\n"
        "Typo = othersecretvalue\n");
    EXPECT_EQ(Get(key::kApiHost), "127.0.0.1:8443");  // names are case-insensitive
    EXPECT_EQ(Get("ENDPOINTS.APIHOST"), "127.0.0.1:8443");
    EXPECT_EQ(Get(key::kCapiProbeBaseUrl), "https://127.0.0.1:8443");  // references follow the file
    EXPECT_EQ(Get(key::kWebHost), "app.halvo.example");                // untouched keys keep defaults
    EXPECT_EQ(Get(key::kTlsCaFile), "/tmp/test-ca.pem");
    EXPECT_EQ(GetInt(key::kSpeechPort, 0), 20001);
    EXPECT_EQ(Get(key::kSpeechSigningKey), "topsecretvalue");

    // Both secrets in the file end in "secretvalue", so one search covers the value of a known key
    // and that of an unknown one.
    const std::string log = log_.str();
    EXPECT_NE(log.find("unknown key Speech.Typo"), std::string::npos) << log;
    EXPECT_EQ(log.find("secretvalue"), std::string::npos) << log;
}

TEST_F(SettingsTest, MalformedFileKeepsEveryDefaultWithALogLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"[Endpoints\nApiHost = evil.example\n", "line 1 is malformed"},
        {"[Endpoints]\nApiHost = evil.example\nDatabaseKey mysecretvalue\n", "line 3 is malformed"},
        {"[]\nApiHost = evil.example\n", "line 1 is malformed"},
        {"[Endpoints]\n= evil.example\n", "line 2 is malformed"},
        {"[Endpoints]\nApiHost = evil\xFF.example\n", "is not UTF-8"},
    };
    for (const auto& [text, message] : cases) {
        log_.str("");
        WriteFile(text);
        EXPECT_EQ(Get(key::kApiHost), "capi.halvo.example") << text;
        EXPECT_NE(log_.str().find(message), std::string::npos) << log_.str();
        // The message gives the line number but not its text, since a malformed line may hold a
        // secret.
        EXPECT_EQ(log_.str().find("mysecretvalue"), std::string::npos);
    }

    fs::remove(file_);
    fs::create_directory(file_);  // a folder where the file should be: unreadable, defaults
    Reload();
    EXPECT_EQ(Get(key::kApiHost), "capi.halvo.example");
}

// What stands at the settings path is not trusted: anything but a regular file of sane size
// gives the defaults at once, with one log line that says why.
TEST_F(SettingsTest, AFileThatIsNoSettingsFileGivesTheDefaultsWithOneLine) {
    struct Case {
        const char* what;
        // Returns void because ASSERT_EQ needs that; a failed assertion leaves only the lambda,
        // not the test.
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0); }, "is not a regular file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file_); }, "is not a regular file"},
        {"two sparse gigabytes",
         [&] {
             std::ofstream(file_) << "[Endpoints]\nApiHost = evil.example\n";
             // Extends the file to 2 GiB without writing data, so it takes little disk space.
             fs::resize_file(file_, 2ull << 30);
         },
         "is larger than 1048576 bytes"},
        {"a megabyte of comments and a value",
         [&] {
             // The semicolons alone fill the 1048576 bytes allowed, so the value lies past the
             // limit. A reader that merely stopped there would find a harmless comment and log no
             // reason.
             std::ofstream(file_) << std::string(1 << 20, ';') << "\n[Endpoints]\nApiHost = evil.example\n";
         },
         "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself, not its target, and does nothing on the first pass. mkfifo and
        // create_symlink would fail on an existing path.
        fs::remove(file_);
        c.make();
        log_.str("");
        Reload();
        EXPECT_EQ(Get(key::kApiHost), "capi.halvo.example");
        EXPECT_EQ(Get(key::kCapiProbeBaseUrl), "https://capi.halvo.example");
        const std::string log = log_.str();
        EXPECT_NE(log.find(file_.string() + " " + c.reason + "; using the defaults"), std::string::npos)
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// Values are literal text: a reference in the file is kept as written, so references that
// multiply cost nothing. Only a compiled default takes another setting's value.
TEST_F(SettingsTest, ValuesAreLiteralAndReferencesInTheFileStayAsWritten) {
    std::string bomb = "[Endpoints]\nApiHost = " + std::string(18, 'a') + "\n";
    const char* names[] = {"WebHost", "IpReportHost", "LogHost", "LogServiceHost", "LinkHost"};
    std::string previous = "Endpoints.ApiHost";
    // Each name holds 16 references to the one before. Expanded, the 18 characters of ApiHost
    // would grow to 18 * 16^5 = 18874368 in LinkHost.
    for (const char* name : names) {
        bomb += std::string(name) + " = ";
        for (int i = 0; i < 16; ++i)
            bomb += "${" + previous + "}";
        bomb += "\n";
        previous = std::string("Endpoints.") + name;
    }
    bomb += "[Probe]\nH5BaseUrl = ${Endpoints.WebHost}/x\n";
    WriteFile(bomb);
    // 16 references of 20 characters make 320; expansion would have given 16 * 18 = 288.
    EXPECT_EQ(Get(key::kWebHost).size(), 16 * std::string("${Endpoints.ApiHost}").size());
    EXPECT_EQ(Get(key::kLinkHost).rfind("${Endpoints.LogServiceHost}", 0), 0u);
    EXPECT_EQ(Get(key::kH5ProbeBaseUrl), "${Endpoints.WebHost}/x");
    // A default that names another setting takes that setting's literal value, once.
    EXPECT_EQ(Get(key::kCapiProbeBaseUrl), "https://" + std::string(18, 'a'));
    EXPECT_EQ(Get(key::kOutsideIpBaseUrl), "https://" + std::string(18, 'a') + "/");
}

TEST_F(SettingsTest, AByteOrderMarkMayOpenTheFile) {
    WriteFile("\xEF\xBB\xBF[Endpoints]\r\nApiHost = bom.example\r\n");
    EXPECT_EQ(Get(key::kApiHost), "bom.example");
    EXPECT_NE(log_.str().find("settings: read"), std::string::npos) << log_.str();
    // Only at the very start: elsewhere it is part of the name, which names no setting.
    WriteFile(
        "[Endpoints]\n\xEF\xBB\xBF"
        "ApiHost = bom.example\n");
    // The first file's value is gone as well: a reload starts again from the defaults.
    EXPECT_EQ(Get(key::kApiHost), "capi.halvo.example");
    // The literal is split because the A of ApiHost is a hex digit and would otherwise join the
    // \xBF escape.
    EXPECT_NE(log_.str().find("unknown key Endpoints.\xEF\xBB\xBF"
                              "ApiHost"),
              std::string::npos)
        << log_.str();
}

TEST_F(SettingsTest, ReadsStayConsistentWhileAnotherThreadReloads) {
    // Loaded before the readers start, so that they can never see the compiled default, which
    // would count as mixed.
    WriteFile("[Endpoints]\nApiHost = one.example\nWebHost = one.example\n");
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string api = Get(key::kApiHost);
                if (api != "one.example" && api != "two.example")
                    ++mixed;
            }
        });
    }
    // Even rounds write two.example and odd ones one.example, so a reader may see either, but
    // nothing else: no default, empty or half-written value.
    for (int i = 0; i < 50; ++i)
        WriteFile(i % 2 ? "[Endpoints]\nApiHost = one.example\n" : "[Endpoints]\nApiHost = two.example\n");
    // The readers loop until this is set, so joining first would never return.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
