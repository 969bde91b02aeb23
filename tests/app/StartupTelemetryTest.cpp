// The client's bridge to the telemetry library sends nothing: a whole run of the program's
// entry (sign-in from the stored user, the main window, the login window, a sign-in there,
// quit) with the library pointed at the test service's telemetry endpoint leaves the endpoint
// without a request, while the library itself, called directly afterwards, reaches it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QueltSDK.h"
#include "app/WinMain.h"
#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Settings.h"
#include "db/dbhelper.h"
#include "duilib/testing/UiDriver.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/ScratchHome.h"
#include "support/TelemetryEndpoint.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "win32/CommandLine.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/testing/ProcessRecords.h"
#include "win32/testing/SystemFacts.h"

namespace {

using DuiLib::testing::UiDriver;
using DuiLib::testing::UiWindow;

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

TEST(StartupTelemetryTest, ARunOfTheProgramSendsNothingToTheTelemetryService) {
    testsupport::ScratchHome home;
    testsupport::TestService service{testsupport::TestService::Https};
    // The backend answers every post; the telemetry routes, registered later, win over it.
    service.On("POST", "*", testsupport::Reply::Json(R"({"Code":0,"Data":{}})"));
    testsupport::TelemetryEndpoint telemetry(service);
    const std::string host = "127.0.0.1:" + std::to_string(service.Port());
    const std::string caFile = testsupport::TestCertificates::Get().caFile;

    // Both the client's settings and the library's own name the endpoint.
    std::filesystem::create_directories(home.Data() / "OrsenTest");
    std::ofstream(home.Data() / "OrsenTest" / "settings.ini")
        << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
        << "\nLogServiceHost = " << host << "\n[Tls]\nCaFile = " << caFile << "\n[Telemetry]\nHost = " << host
        << "\nToken = " << kToken << "\n";
    const std::string librarySettings = home.File("QueltSDK.ini");
    std::ofstream(librarySettings) << "TelemetryHost = 127.0.0.1\nTelemetryPort = " << service.Port()
                                   << "\nAccessToken = " << kToken << "\nCaFile = " << caFile << "\n";
    setenv("QUELTSDK_SETTINGS", librarySettings.c_str(), 1);
    std::string program = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
    win32::testing::SetModulePath(std::wstring(program.begin(), program.end()));
    settings::Reload();
    HLVSDK::testing::Reset();
    win32::testing::SetShellStartsPrograms(false);
    {
        dbhelper store;
        ASSERT_TRUE(store.initDB());
        ASSERT_TRUE(store.saveLocalUser(R"({"UserId":"u-1","UserName":"Ann","Email":"ann@example.test"})"));
        store.CloseDB();
    }

    // The stored user signs in; the main window goes back to the login window, whose sign-in
    // opens the main window again, which quits.
    std::vector<int> closeCodes = {CLOSE_CODE_RELOGIN, CLOSE_CODE_RELOGIN, CLOSE_CODE_QUIT};
    size_t windows = 0;
    int exitCode = -1;
    std::thread entry([&] {
        UiDriver driver;
        std::function<void(UiWindow&)> close = [&](UiWindow& window) {
            int code = closeCodes.at(windows++);
            if (windows < closeCodes.size())
                driver.WhenModal(L"HLVForm", close);
            PostMessageW(window.Handle(), WM_CLOSE, static_cast<WPARAM>(code), 0);
        };
        driver.WhenModal(L"HLVForm", close);
        const char* argv[] = {"OrsenTest"};
        win32::SetProcessArguments(1, argv);
        exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
    });
    entry.join();
    win32::testing::SetShellStartsPrograms(true);
    gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(windows, closeCodes.size()) << "every window of the run opened";
    // The run's requests go out on their own threads and may still be arriving.
    EXPECT_TRUE(service.WaitForRequests(1)) << "the run reached the test service";
    for (const testsupport::RecordedRequest& request : service.Requests())
        EXPECT_NE(request.path.rfind("/sondar", 0), 0u) << request.target;
    EXPECT_TRUE(telemetry.SwitchQueries().empty());
    EXPECT_TRUE(telemetry.Reports().empty());

    // The same settings bring the library's own calls to the endpoint, and only those.
    ASSERT_EQ(QueltInit("control-start"), 0);
    ASSERT_TRUE(telemetry.WaitForSwitchQueries(1));
    QueltPingClientMsg("control-ping", "control", "1", "ok");
    ASSERT_TRUE(telemetry.WaitForReports(1));
    QueltExit();
    ASSERT_EQ(telemetry.SwitchQueries().size(), 1u);
    EXPECT_NE(telemetry.SwitchQueries()[0].query.find("businessCode=control-start"), std::string::npos)
        << "the library was first started by this call, not by the run";
    ASSERT_EQ(telemetry.Reports().size(), 1u);
    EXPECT_NE(telemetry.Reports()[0].body.find("control-ping"), std::string::npos);
    unsetenv("QUELTSDK_SETTINGS");
}

}  // namespace
