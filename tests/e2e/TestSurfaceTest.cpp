// The program's test surface: only the test build carries it, its socket is the user's alone,
// and it answers what it cannot do instead of failing.
#include <sys/stat.h>

#include <sstream>

#include <json/reader.h>

#include "e2e/ScenarioFixture.h"

namespace {

using e2e::ScenarioTest;
namespace fs = std::filesystem;

// Searches the raw bytes of the program file, so a string literal built into it is found without
// running the program.
bool ProgramHolds(const std::string& program, const std::string& text) {
    return testsupport::ReadFileBytes(program).find(text) != std::string::npos;
}

// The first expectation is the control: it proves that the path literal can be found in a build
// that has the surface, so not finding it in the shipped program means something.
TEST(TestSurfaceBuild, OnlyTheTestBuildOfTheProgramCarriesTheSurface) {
    EXPECT_TRUE(ProgramHolds(DRIVEN_PROGRAM, "/test-surface"));
    EXPECT_FALSE(ProgramHolds(SHIPPED_PROGRAM, "/test-surface"));
    EXPECT_FALSE(ProgramHolds(SHIPPED_PROGRAM, "test surface:"));
}

TEST_F(ScenarioTest, TheSurfaceSocketIsTheUsersAloneAndRefusalsComeBackAsAnswers) {
    Start();
    ASSERT_TRUE(WindowShown("CLoginForm"));
    // The socket file is named after the process id, so its path can only be built once Start()
    // has launched the program.
    const fs::path socketFile =
        home_.Root() / "run" / "test-surface" / (std::to_string(program_->Pid()) + ".sock");
    struct stat info {};
    ASSERT_EQ(stat(socketFile.c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and leaves the permissions. The directory needs
    // 0700 and not 0600, because reaching a file inside it takes the search bit.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(socketFile.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    struct Case {
        const char* request;
        const char* error;
    };
    // Each error is a fragment looked for inside the answer, not the whole text. The last two rows
    // give an unknown command without and with a window that is open.
    const Case cases[] = {
        {R"({"op":"click","window":"NoSuchWindow","control":"x"})", "no open window \"NoSuchWindow\""},
        {R"({"op":"click","window":"CLoginForm","control":"no_such_control"})", "no_such_control"},
        {R"({"op":"page","window":"CLoginForm","control":"edit_UserName"})", "no browser control"},
        {R"({"op":"engine.nothing"})", "unknown command"},
        {R"({"op":"fly","window":"CLoginForm"})", "unknown command"},
    };
    for (const Case& c : cases) {
        Json::Value request;
        std::istringstream text(c.request);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &request, nullptr));
        Json::Value answer = Surface().Call(request);
        EXPECT_FALSE(answer["ok"].asBool()) << c.request;
        EXPECT_NE(answer["error"].asString().find(c.error), std::string::npos) << answer["error"].asString();
    }
    // A typed text comes back from the control as it went in.
    ASSERT_TRUE(Surface().Ok(Surface().Type("CLoginForm", "edit_UserName", "13800138000")));
    EXPECT_EQ(Surface().Text("CLoginForm", "edit_UserName"), "13800138000");
    EXPECT_TRUE(Surface().Ok(Surface().Engine("state")));

    ASSERT_TRUE(Surface().Ok(Surface().Click("CLoginForm", "btn_close")));
    ExpectCleanExit(WaitForEnd());
    // Checked only after WaitForEnd(), since the socket may still exist while the program is
    // closing.
    EXPECT_FALSE(fs::exists(socketFile)) << "the socket goes with the program";
}

}  // namespace
