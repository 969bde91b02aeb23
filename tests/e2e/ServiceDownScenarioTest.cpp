// The service is down when the program starts: the login window still opens, a sign-in shows
// the network failure's text and keeps the form, and once the service is back the same form
// signs in and the main window loads its pages.
#include "e2e/ScenarioFixture.h"

namespace {

using e2e::ScenarioTest;
using testsupport::LoginEndpoints;

TEST_F(ScenarioTest, AServiceDownAtStartShowsTheFailureAndTheClientRecoversWhenItIsBack) {
    const std::uint16_t port = Backend().Port();
    StopService();  // the settings still name its port, which now refuses connections
    Start();
    SignInWithPassword();
    ASSERT_TRUE(Surface().Until([&] {
        return Surface().Text("CLoginForm", "label_ErrorMsg") == "网络异常,请检查网络";
    })) << Surface().Text("CLoginForm", "label_ErrorMsg");
    EXPECT_FALSE(Surface().HasWindow("CFrameWnd"));
    EXPECT_EQ(Surface().Text("CLoginForm", "edit_UserName"), kMobile) << "the form is kept";

    StartService(port);
    ASSERT_TRUE(Surface().Ok(Surface().Click("CLoginForm", "btn_Login"))) << Surface().LastError();
    ASSERT_TRUE(WindowShown("CFrameWnd")) << Surface().Text("CLoginForm", "label_ErrorMsg");
    ASSERT_TRUE(PortalLoaded());
    EXPECT_FALSE(Surface().Visible("CFrameWnd", "ie_error"));
    EXPECT_EQ(Backend().Login().Logins(LoginEndpoints::kPasswordPath).size(), 1u);

    program_->Kill(SIGTERM);
    ExpectCleanExit(WaitForEnd());
    ExpectNoSecretsInLog();
    OpenMainStore();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos)
        << "the signed-in user is kept for the next start";
}

}  // namespace
