// The built libQueltSDK.so as a host sees it: what it exports, and how QueltInit answers
// when it cannot start. No telemetry service is needed here.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "Markers.h"
#include "QueltLibrary.h"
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
    const char* settings;
    DWORD markerType;        // REG_NONE: no marker
    const char* markerData;  // the version whose digest the marker holds
    int expected;
    const char* line;
};

void PrintTo(const RefusedStart& start, std::ostream* out) {
    *out << start.name;
}

class LibraryStart : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(LibraryStart, TheFirstResultIsTheAnswerOfEveryLaterStart) {
    const RefusedStart& start = GetParam();
    TestHome home;
    if (start.markerType != REG_NONE)
        WriteMarker("biz-7", start.markerType, Md5Hex(start.markerData));
    QueltLibrary library(home.path() / "lib", start.settings);

    testing::internal::CaptureStderr();
    int first = library.Init("biz-7");
    int second = library.Init("other-business");
    std::string output = testing::internal::GetCapturedStderr();

    EXPECT_EQ(first, start.expected);
    EXPECT_EQ(second, start.expected);
    EXPECT_NE(output.find(start.line), std::string::npos) << output;
    EXPECT_NE(output.find("QueltSDK: businessCode exists\n"), std::string::npos) << output;
    // Events without a running client are dropped quietly.
    library.Ping("code", "name", "1", "ok");
    library.Exit();
}

INSTANTIATE_TEST_SUITE_P(Refusals, LibraryStart,
                         ::testing::Values(RefusedStart{"UnusableCaFile", "CaFile = missing.pem\n", REG_NONE,
                                                        "", 3, "QueltSDK: HttpLibInit failed\n"},
                                           RefusedStart{"MarkerOfThisVersion", "", REG_SZ, "1.3.0", 2,
                                                        "QueltSDK: Upload is false\n"},
                                           RefusedStart{"MarkerOfAnotherVersion", "", REG_SZ, "1.2.9", 0,
                                                        "QueltSDK: InitBasicInfo\n"},
                                           RefusedStart{"MarkerOfAnotherType", "", REG_BINARY, "1.3.0", 0,
                                                        "QueltSDK: InitBasicInfo\n"}),
                         [](const ::testing::TestParamInfo<RefusedStart>& info) { return info.param.name; });

}  // namespace
}  // namespace telemetry_test
