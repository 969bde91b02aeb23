// The built libQueltSDK.so as a host sees it: what it exports, and how QueltInit answers
// when it cannot start, against a telemetry service that counts what still reaches it.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "Markers.h"
#include "QueltLibrary.h"
#include "TelemetryFixture.h"
#include "TestHome.h"
#include "shlwapi/ShellRegistry.h"

namespace telemetry_test {
namespace {

std::set<std::string> DynamicSymbols(const std::string& options) {
    std::string command = "nm -D " + options + " " + QueltLibrary::BuiltLibrary().string();
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        std::string name = text.substr(text.find_last_of(' ') + 1);
        names.insert(name.substr(0, name.find('@')));
    }
    pclose(pipe);
    return names;
}

TEST(LibraryExports, OnlyTheNineCFunctionsLeaveTheLibrary) {
    std::set<std::string> expected = {"QueltInit",
                                      "QueltExit",
                                      "QueltSetBasicInfo",
                                      "QueltPingClientMsg",
                                      "QueltDNSClientMsg",
                                      "QueltTraceClientMsg",
                                      "QueltShortProcessClientMsg",
                                      "QueltLongProcessClientMsg",
                                      "QueltExceptionClientMsg"};
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);

    // The MD5 entry points are looked up inside the library; it never binds a host's
    // functions of the same names.
    std::set<std::string> imported = DynamicSymbols("--undefined-only");
    for (const char* name : {"MD5Init", "MD5Update", "MD5Final", "GetProcAddress", "GetModuleHandleA"})
        EXPECT_EQ(imported.count(name), 0u) << name;
}

struct RefusedStart {
    const char* name;
    bool unusableCaFile;
    DWORD markerType;        // REG_NONE: no marker
    const char* markerData;  // the version whose digest the marker holds
    int expected;
    const char* line;
};

void PrintTo(const RefusedStart& start, std::ostream* out) {
    *out << start.name;
}

class LibraryStart : public TelemetryFixture, public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(LibraryStart, TheFirstResultIsTheAnswerOfEveryLaterStart) {
    const RefusedStart& start = GetParam();
    if (start.markerType != REG_NONE)
        WriteMarker("biz-7", start.markerType, Md5Hex(start.markerData));
    // A later line of the file overrides the test CA.
    auto library = Load(Settings() + (start.unusableCaFile ? "CaFile = missing.pem\n" : ""));

    testing::internal::CaptureStderr();
    int first = library->Init("biz-7");
    int second = library->Init("other-business");
    std::string output = testing::internal::GetCapturedStderr();

    EXPECT_EQ(first, start.expected);
    EXPECT_EQ(second, start.expected);
    EXPECT_NE(output.find(start.line), std::string::npos) << output;
    EXPECT_NE(output.find("QueltSDK: businessCode exists\n"), std::string::npos) << output;

    library->Ping("code", "name", "1", "ok");
    if (start.expected == 0) {
        // A start that went through reports: the event arrives.
        ASSERT_TRUE(telemetry.WaitForSwitchQueries(1));
        ASSERT_TRUE(telemetry.WaitForReports(1));
        EXPECT_EQ(Parse(telemetry.Reports("ping").at(0).body)["eventCode"], "code");
    }
    // QueltExit waits for every request it accepted: after it, what has not arrived never
    // will. A refused start sends nothing, not even the switch query.
    library->Exit();
    EXPECT_EQ(telemetry.Reports().size(), start.expected == 0 ? 1u : 0u);
    EXPECT_EQ(telemetry.SwitchQueries().size(), start.expected == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LibraryStart,
    ::testing::Values(
        RefusedStart{"UnusableCaFile", true, REG_NONE, "", 3, "QueltSDK: HttpLibInit failed\n"},
        RefusedStart{"MarkerOfThisVersion", false, REG_SZ, "1.3.0", 2, "QueltSDK: Upload is false\n"},
        RefusedStart{"MarkerOfAnotherVersion", false, REG_SZ, "1.2.9", 0, "QueltSDK: InitBasicInfo\n"},
        RefusedStart{"MarkerOfAnotherType", false, REG_BINARY, "1.3.0", 0, "QueltSDK: InitBasicInfo\n"}),
    [](const ::testing::TestParamInfo<RefusedStart>& info) { return info.param.name; });

}  // namespace
}  // namespace telemetry_test
