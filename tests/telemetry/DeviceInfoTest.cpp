// The library's device facts over fixture system trees, its text helpers, its settings file,
// the handling of the switch answer, and a start without the MD5 entry points. Links the
// library's objects.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "Markers.h"
#include "TestHome.h"
#include "shlwapi/ShellRegistry.h"
#include "telemetry/DeviceInfo.h"
#include "telemetry/Md5.h"
#include "telemetry/Reporting.h"
#include "telemetry/Settings.h"
#include "telemetry/Startup.h"
#include "telemetry/Text.h"
#include "telemetry/UploadSwitch.h"
#include "winbase/testing/Loader.h"
#include "winbase/testing/SystemRoot.h"

namespace telemetry_test {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the content is on file before the
// code under test opens it. An existing file is replaced.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

// A system tree for the platform pieces to read, restored to "/" at the end.
class FixtureRoot {
public:
    // The network folder is made even if no interface follows, so the "NoInterfaces" case reads an
    // empty folder, not a missing one. The system root is one setting for the process, so fixtures
    // must not overlap: the destructor sets "/" and does not bring back an earlier fixture's root.
    explicit FixtureRoot(const fs::path& root) : root_(root) {
        fs::create_directories(root_ / "sys/class/net");
        winbase::testing::SetSystemRoot(root_.string());
    }
    ~FixtureRoot() { winbase::testing::SetSystemRoot("/"); }

    // Lays out an interface as Linux does under /sys/class/net: small text files ending in a
    // newline, and a "wireless" folder whose mere presence marks a wireless device. An empty alias
    // gives an empty "ifalias" file, which stands for an interface that nobody renamed.
    void AddInterface(const std::string& name, int index, bool wireless, const std::string& alias,
                      int type = 1) {
        fs::path folder = root_ / "sys/class/net" / name;
        Write(folder / "ifindex", std::to_string(index) + "\n");
        Write(folder / "type", std::to_string(type) + "\n");
        Write(folder / "ifalias", alias.empty() ? "" : alias + "\n");
        if (wireless)
            fs::create_directories(folder / "wireless");
    }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

struct Interface {
    const char* name;
    int index;
    bool wireless;
    const char* alias;
    int type;
};

struct NetFlagCase {
    const char* name;
    std::vector<Interface> interfaces;
    const char* flag;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const NetFlagCase& value, std::ostream* out) {
    *out << value.name;
}

class NetFlag : public ::testing::TestWithParam<NetFlagCase> {};

// The home is declared before the root because the tree lies inside it. Destruction runs in
// reverse, so the system root is back at "/" before the home object goes.
TEST_P(NetFlag, IsOneOnlyForAnInterfaceWhoseFriendlyNameIsWlan) {
    TestHome home;
    FixtureRoot root(home.path() / "root");
    for (const Interface& item : GetParam().interfaces)
        root.AddInterface(item.name, item.index, item.wireless, item.alias, item.type);
    EXPECT_EQ(quelt::DetectNetFlag(), GetParam().flag);
}

// The flag follows the friendly name, not the hardware. A wireless interface without an alias
// counts as WLAN, and so does the alias "wlan" in lower case, but "Wi-Fi" gives "2" although the
// device is wireless. One match among several interfaces is enough for "1". The loopback case
// carries the alias "WLAN" and still gives "2", so its type or name must rule it out before the
// alias counts.
INSTANTIATE_TEST_SUITE_P(
    Machines, NetFlag,
    ::testing::Values(NetFlagCase{"WirelessWithItsDefaultName", {{"wlan0", 3, true, "", 1}}, "1"},
                      NetFlagCase{"WirelessRenamedWlanInLowerCase", {{"wlp2s0", 3, true, "wlan", 1}}, "1"},
                      NetFlagCase{"WirelessRenamedOtherwise", {{"wlp2s0", 3, true, "Wi-Fi", 1}}, "2"},
                      NetFlagCase{
                          "WiredAndWireless", {{"enp3s0", 2, false, "", 1}, {"wlan0", 3, true, "", 1}}, "1"},
                      NetFlagCase{"WiredOnly", {{"enp3s0", 2, false, "", 1}}, "2"},
                      NetFlagCase{"LoopbackIsNoAdapter", {{"lo", 1, false, "WLAN", 772}}, "2"},
                      NetFlagCase{"NoInterfaces", {}, "2"}),
    [](const ::testing::TestParamInfo<NetFlagCase>& info) { return info.param.name; });

// Each block has its own fixture, and the first is destroyed before the second sets its root. The
// second tree has none of the three files, so the facts must come back empty rather than keep
// values from the first probe.
TEST(SystemProbe, ReadsManufacturerModelAndCaptionAndLeavesWhatIsMissingEmpty) {
    TestHome home;
    {
        FixtureRoot root(home.path() / "full");
        Write(root.path() / "sys/class/dmi/id/sys_vendor", "Acme Computers\n");
        Write(root.path() / "sys/class/dmi/id/product_name", "Model 7\n");
        // NAME stands first and also holds a plausible value, so this shows that PRETTY_NAME is
        // the one used and that its quotes are removed.
        Write(root.path() / "etc/os-release",
              "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        testing::internal::CaptureStderr();
        quelt::ProbedFacts facts = quelt::ProbeSystemInfo();
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(facts.factory, "Acme Computers");
        EXPECT_EQ(facts.model, "Model 7");
        EXPECT_EQ(facts.operatingSystemVersion, "Debian GNU/Linux 12 (bookworm)");
        EXPECT_NE(output.find("QueltSDK: hr=S_OK, pSvc->ExecQuery: Win32_ComputerSystem\n"),
                  std::string::npos);
        EXPECT_NE(output.find("QueltSDK: Factory=Acme Computers\n"), std::string::npos);
    }
    {
        FixtureRoot root(home.path() / "empty");
        quelt::ProbedFacts facts = quelt::ProbeSystemInfo();
        EXPECT_EQ(facts.factory, "");
        EXPECT_EQ(facts.model, "");
        EXPECT_EQ(facts.operatingSystemVersion, "");
    }
}

// Codes 0 and 1 are written by name, others in hex without padding, so 0x10 stays "0x10". An empty
// context also drops the comma, and a context that already ends in a newline does not produce a
// blank line.
TEST(LogHResult, WritesTheCodeAndItsContextAsOneLine) {
    struct Case {
        HRESULT hr;
        std::wstring context;
        std::string line;
    };
    const Case cases[] = {
        {0, L"CoInitializeEx", "QueltSDK: hr=S_OK, CoInitializeEx\n"},
        {1, L"", "QueltSDK: hr=S_FALSE\n"},
        {static_cast<HRESULT>(0x80041010u), L"pSvc->ExecQuery: Win32_X",
         "QueltSDK: hr=0x80041010, pSvc->ExecQuery: Win32_X\n"},
        {0x10, L"ends\n", "QueltSDK: hr=0x10, ends\n"},
    };
    for (const Case& item : cases) {
        testing::internal::CaptureStderr();
        quelt::LogHResult(item.hr, item.context);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), item.line);
    }
}

// The conversion works from CP936 whatever the locale of the machine: the bytes D6 D0 CE C4 are
// two characters there and become six bytes of UTF-8. A null pointer gives an empty string.
TEST(Text, ConvertsTheAnsiCodePageAndPercentEncodesBytes) {
    EXPECT_EQ(quelt::AnsiToUtf8(nullptr), "");
    EXPECT_EQ(quelt::AnsiToUtf8("plain"), "plain");
    EXPECT_EQ(quelt::AnsiToUtf8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");  // 中文
    // The literal is split because a hex escape takes all hex digits that follow, and "b" is one:
    // "\xFFb" would be a single escape. The invalid byte turns into U+FFFD (EF BF BD) and the text
    // after it survives.
    EXPECT_EQ(quelt::AnsiToUtf8("a\xFF"
                                "b"),
              "a\xEF\xBF\xBD"
              "b");  // no such byte in CP936

    // Letters, digits and "-", "_", ".", "~" pass unchanged. A slash is encoded as well, and a
    // blank becomes "%20", not "+". Bytes outside ASCII are encoded one by one, so a three-byte
    // character takes nine characters.
    EXPECT_EQ(quelt::UrlEncode("biz/7-a_b.c~d e"), "biz%2F7-a_b.c~d%20e");
    EXPECT_EQ(quelt::UrlEncode("\xE4\xB8\xAD&="), "%E4%B8%AD%26%3D");
}

// The entry points have to be loaded before hashing, hence the assertion that ends the test if
// they are not. The last input has 80 characters, more than one 64-byte MD5 block, so it also
// covers state carried from block to block.
TEST(Md5Hex, IsStandardMd5InLowerCaseHex) {
    ASSERT_TRUE(quelt::Md5LibInit());
    EXPECT_EQ(quelt::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(quelt::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(
        quelt::Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");
}

struct SwitchAnswer {
    const char* name;
    std::optional<std::string> body;  // nothing: the query failed
    bool reportingAfter;
    enum { Unchanged, Removed, Written } marker;
};

void PrintTo(const SwitchAnswer& value, std::ostream* out) {
    *out << value.name;
}

class SwitchAnswers : public ::testing::TestWithParam<SwitchAnswer> {};

// A zero must switch reporting off and write the marker, another object must leave reporting on
// and remove the marker, and a reply that is no object must change neither.
TEST_P(SwitchAnswers, OnlyAZeroTurnsReportingOffAndOnlyAnObjectChangesTheMarker) {
    const SwitchAnswer& answer = GetParam();
    TestHome home;
    ASSERT_TRUE(quelt::Md5LibInit());
    // Both starting values are chosen so that a change shows: "stale" differs from the MD5 text a
    // zero writes, and reporting starts on because the replies can be seen to turn it off.
    // Reporting is state of the process, so it has to be set again for each case.
    WriteMarker("biz", REG_SZ, "stale");
    quelt::SetReporting(true);
    if (answer.body)
        quelt::OnUploadPermissionReply("biz", answer.body->data(), static_cast<int>(answer.body->size()));
    else
        quelt::OnUploadPermissionReply("biz", nullptr, 0);
    EXPECT_EQ(quelt::ReportingOn(), answer.reportingAfter);
    std::optional<std::string> marker = ReadMarker("biz");
    switch (answer.marker) {
        case SwitchAnswer::Unchanged:
            EXPECT_EQ(marker, std::string("stale"));
            break;
        case SwitchAnswer::Removed:
            EXPECT_EQ(marker, std::nullopt);
            break;
        case SwitchAnswer::Written:
            EXPECT_EQ(marker, Md5Hex("1.3.0"));
            break;
    }
}

// Text counts as zero when it consists of digits alone and their value is 0: "000" does, while
// "0x", "+0", "-0", " 0" and "" do not. The number 0.5 must not be cut down to 0. An object
// without the field still removes the marker, but an array is no object, so the zero inside it has
// no effect.
INSTANTIATE_TEST_SUITE_P(
    Answers, SwitchAnswers,
    ::testing::Values(SwitchAnswer{"NumberZero", R"({"upload":0})", false, SwitchAnswer::Written},
                      SwitchAnswer{"TextZero", R"({"upload":"0"})", false, SwitchAnswer::Written},
                      SwitchAnswer{"NumberOne", R"({"upload":1})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"TextOfZeros", R"({"upload":"000"})", false, SwitchAnswer::Written},
                      SwitchAnswer{"TextWithMoreThanDigits", R"({"upload":"0x"})", true,
                                   SwitchAnswer::Removed},
                      SwitchAnswer{"TextWithPlus", R"({"upload":"+0"})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"TextWithMinus", R"({"upload":"-0"})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"TextWithBlank", R"({"upload":" 0"})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"EmptyText", R"({"upload":""})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"Fraction", R"({"upload":0.5})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"Null", R"({"upload":null})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"Missing", R"({"ip":"1.2.3.4"})", true, SwitchAnswer::Removed},
                      SwitchAnswer{"Array", R"([{"upload":0}])", true, SwitchAnswer::Unchanged},
                      SwitchAnswer{"NotJson", "upload=0", true, SwitchAnswer::Unchanged},
                      SwitchAnswer{"FailedQuery", std::nullopt, true, SwitchAnswer::Unchanged}),
    [](const ::testing::TestParamInfo<SwitchAnswer>& info) { return info.param.name; });

TEST(Start, WithoutTheMd5EntryPointsFailsAndEveryLaterStartSaysSo) {
    TestHome home;
    // Hides MD5Final for as long as this object lives, so it must exist before the first start
    // looks the function up.
    winbase::testing::HiddenExport missing("ntdll.dll", "MD5Final");
    testing::internal::CaptureStderr();
    EXPECT_EQ(quelt::StartLibrary("biz"), quelt::kMd5Missing);
    // The second start must repeat the error, although the business code is already known by then.
    // Both calls run under one capture, so the checks below do not tell which call wrote which
    // line.
    EXPECT_EQ(quelt::StartLibrary("biz"), quelt::kMd5Missing);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("QueltSDK: MD5LibInit failed\n"), std::string::npos) << output;
    EXPECT_NE(output.find("QueltSDK: businessCode exists\n"), std::string::npos) << output;
}

// The settings file is held to what a settings file is: a FIFO, a device or a huge file is
// skipped at once with one line, and the settings stay as they were.
TEST(SettingsFile, WhatIsNoSettingsFileIsSkippedAtOnce) {
    TestHome home;
    const fs::path fifo = home.path() / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", home.path() / "zero.ini");
    // The first line is a valid setting, so reading even the start of the file would replace the
    // host and fail the test. The file is then extended with zeros to 2 GiB (2147483648 bytes),
    // far above the limit of 1048576.
    Write(home.path() / "huge.ini", "TelemetryHost = evil.example\n");
    fs::resize_file(home.path() / "huge.ini", 2ull << 30);
    const std::pair<const char*, const char*> cases[] = {{"fifo.ini", "is not a regular file"},
                                                         {"zero.ini", "is not a regular file"},
                                                         {"huge.ini", "is larger than 1048576 bytes"}};
    for (const auto& [name, reason] : cases) {
        quelt::Settings settings;
        settings.telemetryHost = "kept.example";
        testing::internal::CaptureStderr();
        const std::string path = (home.path() / name).string();
        EXPECT_FALSE(quelt::ApplySettingsFile(path, settings)) << name;
        std::string output = testing::internal::GetCapturedStderr();
        // Compares the whole output, so a second line or a different wording fails too.
        EXPECT_EQ(output, "QueltSDK: settings file " + path + " " + reason + "; not read\n");
        EXPECT_EQ(settings.telemetryHost, "kept.example");
        EXPECT_TRUE(settings.sources.empty());
    }
    // The counterpart: an ordinary file in the same folder is accepted, so the refusals above come
    // from the kind and size of the files.
    quelt::Settings settings;
    Write(home.path() / "good.ini", "TelemetryHost = ok.example\n");
    EXPECT_TRUE(quelt::ApplySettingsFile((home.path() / "good.ini").string(), settings));
    EXPECT_EQ(settings.telemetryHost, "ok.example");
}

}  // namespace
}  // namespace telemetry_test
