// The main window in English: its texts from the shipped en-US language file, the smaller
// font of the left bar's labels, and the English tray menu.
#include <string>

#include "duilib/Label.h"
#include "ui/MainWindowFixture.h"

namespace {

using uitest::MainSession;
using uitest::UiWindow;

class EnglishMainWindowTest : public uitest::MainWindowTest {
protected:
    void SetUp() override {
        // The base SetUp hands language_ to SetUserDefaultUILanguage, so it has to be set first;
        // set later, the run would start with the fixture's 2052.
        language_ = 1033;
        MainWindowTest::SetUp();
    }
};

int FontOf(UiWindow& window, LPCTSTR name) {
    // A missing label gives -1 instead of a crash, and the comparison with font 5 then fails under
    // that label's name.
    auto* label = window.ControlAs<DuiLib::CLabelUI>(name, L"Label");
    return label != nullptr ? label->GetFont() : -1;
}

TEST_F(EnglishMainWindowTest, TheWindowAndItsTrayMenuSpeakEnglish) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        // The condition never holds, so this simply pumps messages for 100 ms and lets work still
        // queued after the sign-in finish before the texts are read.
        main.Until([] { return false; }, std::chrono::milliseconds(100));
        UiWindow& window = main.window;
        EXPECT_EQ(window.Text(L"lbl_startMeeting"), L"Meet");
        EXPECT_EQ(window.Text(L"login_loading_label"), L"Loading...");
        EXPECT_EQ(window.Text(L"reload_web_btn"), L"Reload");
        for (LPCTSTR label : {L"lbl_startMeeting", L"login_loading_label", L"management_button", L"lbl_mail"})
            EXPECT_EQ(FontOf(window, label), 5) << label;
        ASSERT_TRUE(main.window.Click(L"btn_mail"));
        EXPECT_EQ(window.Text(L"lbl_mail"), L"Contacts");

        ASSERT_TRUE(main.driver.ClickTrayIcon(main.Handle(), WM_RBUTTONUP));
        UiWindow menu = main.driver.Find(L"DuiMenuWnd");
        ASSERT_TRUE(menu.IsShown());
        EXPECT_EQ(menu.Text(L"Menu_Tray_Exit"), L"Exit");
        EXPECT_EQ(menu.Text(L"Menu_Tray_Lang_zh-TW"), L"繁體中文");
        // Exit takes the place of main.Close here: after the body, Run waits up to 20 s for the
        // window to go and fails the test if it stays.
        ASSERT_TRUE(menu.Click(L"Menu_Tray_Exit"));
    });
}

}  // namespace
