// A user's first run: the login window, a password sign-in, the main window with its portal
// pages, the portal's sign-out, the login window again, and the user closing it.
#include "e2e/ScenarioFixture.h"

namespace {

using e2e::ScenarioTest;
using testsupport::LoginEndpoints;

TEST_F(ScenarioTest, APasswordSignInOpensTheMainWindowAndItsSignOutBringsTheLoginWindowBack) {
    Start();
    SignInWithPassword();
    ASSERT_TRUE(WindowShown("CFrameWnd")) << Log();
    EXPECT_FALSE(Surface().HasWindow("CLoginForm"));
    ASSERT_TRUE(PortalLoaded());
    EXPECT_TRUE(Surface().Visible("CFrameWnd", "meeting_ie"));
    EXPECT_FALSE(Surface().Visible("CFrameWnd", "ie_error"));

    // The portal's own sign-out link calls the page bridge.
    ASSERT_TRUE(RunInPage("meeting_ie", "app.Logout()")) << Surface().LastError();
    ASSERT_TRUE(Surface().Until([&] { return !Surface().HasWindow("CFrameWnd"); }));
    ASSERT_TRUE(WindowShown("CLoginForm"));
    ASSERT_TRUE(Surface().Ok(Surface().Click("CLoginForm", "btn_close"))) << Surface().LastError();
    ExpectCleanExit(WaitForEnd());

    const auto logins = Backend().Login().Logins(LoginEndpoints::kPasswordPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].mobile, kMobile);
    EXPECT_EQ(logins[0].password, kPassword);
    ExpectNoSecretsInLog();
    auto store = OpenMainStore();
    // The user the sign-in stored, protected inside the encrypted store.
    const auto rows = dbtest::QueryTexts(*store, "SELECT UserJson FROM LocalUser");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].find(Token()), std::string::npos);
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
}

}  // namespace
