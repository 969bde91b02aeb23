// An update as a user takes it: the check after sign-in offers a package, the user accepts
// it, the download finishes, the user installs, and the program closes with 225 and starts
// the downloaded installer by its argument vector, after its own end.
#include <sys/stat.h>

#include <thread>

#include "e2e/ScenarioFixture.h"
#include "support/UpdateEndpoints.h"

namespace {

using e2e::ScenarioTest;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::UpdateEndpoints;
using testsupport::UpdatePackage;

class UpdateScenarioTest : public ScenarioTest {
protected:
    std::string Marker() const { return home_.File("installer-ran"); }

    // The "installer": a script that leaves the arguments it was started with in the marker.
    UpdatePackage Installer() const {
        UpdatePackage package;
        package.name = "OrsenTestSetup.exe";
        package.bytes = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + Marker() + ".part'\nmv '" + Marker() +
                        ".part' '" + Marker() + "'\n";
        return package;
    }

    // True once `file` exists, asked again every few milliseconds until `bound` passes.
    static bool FileAppears(const std::string& file, std::chrono::milliseconds bound = 20s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!fs::exists(file)) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
};

TEST_F(UpdateScenarioTest, AnOfferedUpdateIsDownloadedAndItsInstallerStartedOnceTheProgramEnded) {
    UpdateEndpoints updates(Backend().Service());
    const UpdatePackage package = Installer();
    updates.Offer(package);

    Start();
    SignInWithPassword();
    ASSERT_TRUE(WindowShown("CFrameWnd")) << Log();
    ASSERT_TRUE(WindowShown("DownloadTipsWnd")) << Log();
    EXPECT_NE(Surface().Text("DownloadTipsWnd", "tips_list").find("Faster start"), std::string::npos);
    ASSERT_TRUE(Surface().Ok(Surface().Click("DownloadTipsWnd", "accept_btn"))) << Surface().LastError();
    ASSERT_TRUE(WindowShown("UpdateLoadingWnd")) << Log();
    ASSERT_TRUE(Surface().Until([&] { return Surface().Visible("UpdateLoadingWnd", "setupbtn"); })) << Log();
    ASSERT_TRUE(Surface().Ok(Surface().Click("UpdateLoadingWnd", "setupbtn"))) << Surface().LastError();
    ExpectCleanExit(WaitForEnd());

    const std::string installer = (home_.Temp() / package.name).string();
    ASSERT_TRUE(FileAppears(Marker())) << "the installer did not run\n" << Log();
    // Started by its path alone: no argument came from the backend's reply.
    EXPECT_EQ(testsupport::ReadFileBytes(Marker()), installer + "\n");
    EXPECT_EQ(testsupport::ReadFileBytes(installer), package.bytes);
    EXPECT_EQ(updates.Downloads(), 1u);
    ASSERT_FALSE(updates.Checks().empty());
    EXPECT_NE(Log().find("App Close"), std::string::npos);
    ExpectNoSecretsInLog();
    auto store = OpenMainStore();
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
}

}  // namespace
