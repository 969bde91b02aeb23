// The login window in English: the controls the English texts need wider or higher, the
// English logos, and the remember label left at its layout width.
#include "duilib/DPI.h"
#include "duilib/Label.h"
#include "ui/DialogLanguage.h"
#include "ui/LoginWindowFixture.h"
#include "win32/testing/ScreenSetup.h"

namespace {

// Starts the login window twice, first on the default screen and then on one at 144 dpi, and
// compares widths, heights, fonts and images with the values the English texts need. The language
// is set by a global test environment registered here, while statics are initialized and so before
// any test runs. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::English));

using uitest::UiWindow;

class LoginEnglishTest : public uitest::LoginWindowTest {
protected:
    // The screen goes back to its default even when an assertion ended the test early, so the 144
    // dpi setting cannot reach the next test.
    void TearDown() override {
        win32::testing::ResetScreen();
        uitest::LoginWindowTest::TearDown();
    }
    // Gives the font's index in the skin, not a size. Buttons work here too, since DuiLib derives
    // them from the label class.
    static int FontOf(const UiWindow& window, const wchar_t* name) {
        return window.ControlAs<DuiLib::CLabelUI>(name, L"Label")->GetFont();
    }
};

TEST_F(LoginEnglishTest, EnglishTextsGetTheRoomTheyNeed) {
    RunProgram([&](UiWindow& login) {
        EXPECT_EQ(login.Text(L"btn_change_login_way"), L"Sign in by code");
        EXPECT_EQ(login.Control(L"btn_change_login_way")->GetFixedWidth(), 85);
        EXPECT_EQ(FontOf(login, L"btn_change_login_way"), 2);
        EXPECT_EQ(login.Control(L"btn_RegUser")->GetFixedWidth(), 54);
        EXPECT_EQ(FontOf(login, L"btn_RegUser"), 2);
        EXPECT_EQ(login.Control(L"btn_wlc_joinmeeting")->GetFixedWidth(), 100);
        EXPECT_EQ(login.Control(L"btn_wlc_joinmeeting")->GetPadding().left, 5);
        EXPECT_EQ(FontOf(login, L"btn_wlc_joinmeeting"), 2);
        EXPECT_EQ(login.Control(L"label_register_agreement")->GetFixedHeight(), 60);
        EXPECT_EQ(login.Control(L"layout_register_agreement")->GetFixedHeight(), 74);
        EXPECT_EQ(login.Control(L"logo_control")->GetBkImage(), L"file='image\\logo_eu.png'");
        EXPECT_EQ(login.Control(L"logo_control")->GetFixedWidth(), 243);
        EXPECT_EQ(login.Control(L"label_wlc_logo")->GetBkImage(), L"file='image\\wolcome_logo_eu.png'");
        EXPECT_EQ(login.Text(L"lbl_rememberPwd"), L"Remember me");
        EXPECT_EQ(login.Control(L"lbl_rememberPwd")->GetFixedWidth(), 0) << "measured only for Chinese texts";
        EXPECT_EQ(login.Control(L"text_changepassword_tips")->GetFixedHeight(), 40) << "67 only above 96 dpi";
    });
    // Changed between the two runs, so that the second window is created at 144 dpi.
    win32::testing::SetScreen(1920, 1080, 144);
    RunProgram([&](UiWindow& login) {
        const int dpi = login.Manager()->GetDPI();
        EXPECT_EQ(dpi, 144);
        // 67 * 144 / 96 is 100.5, so the expected height depends on rounding and is computed with
        // DuiLib's own helper.
        EXPECT_EQ(login.Control(L"text_changepassword_tips")->GetFixedHeight(),
                  DuiLib::MulDivRound(67, dpi, 96));
    });
}

}  // namespace
