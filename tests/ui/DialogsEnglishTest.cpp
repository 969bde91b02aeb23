// What the dialogs change when the client runs in English, with the shipped en-US texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "duilib/Label.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/dialogs/AboutUsWnd.h"
#include "ui/dialogs/ChangePasswordWnd.h"
#include "ui/dialogs/ChangeUserNameWnd.h"
#include "ui/dialogs/EndMeetingByHostWnd.h"
#include "ui/dialogs/FraudDetectConfirmWnd.h"
#include "ui/dialogs/OfflineTips.h"

namespace {

// The initialiser registers the environment before main runs, and GoogleTest then owns the object
// and calls its SetUp ahead of the first test. Since the language cannot change within a process,
// tests that expect Chinese texts cannot share a program with these.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::English));

using DuiLib::testing::UiWindow;

class DialogsInEnglish : public uitest::DialogFrameTest {};

TEST_F(DialogsInEnglish, TheFraudWarningWritesItsTextInFontThree) {
    CFraudDetectConfirmWnd fraud(L"", L"Beware of fraud", 7);
    ASSERT_NE(fraud.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(fraud.GetHWND());
    // The fraud warning opens under the window class name ConfirmWnd, so code that looks for it by
    // class must use that name.
    EXPECT_EQ(window.ClassName(), L"ConfirmWnd");
    auto* tips = window.ControlAs<DuiLib::CLabelUI>(L"logout_tips", L"Label");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetFont(), 3);
    EXPECT_EQ(window.Text(L"accept_btn"), L"OK");
    EXPECT_EQ(window.Text(L"cancel_btn"), L"Cancel");
    DestroyWindow(fraud.GetHWND());
}

TEST_F(DialogsInEnglish, TheOfflineNoticeIsTallerInEnglish) {
    // At 144 DPI sizes are 1.5 times those at 96, so the expected 450 x 126 pixels correspond to
    // 300 x 84 unscaled.
    win32::testing::SetScreen(2880, 1620, 144);
    COfflineTips tips;
    ASSERT_NE(tips.Create(nullptr, L"", 0x10CF0000, kDialogExStyle), nullptr);
    tips.ShowWindow(false);
    tips.ShowAt(POINT{400, 60});
    UiWindow window(tips.GetHWND());
    RECT rc = window.Rect();
    EXPECT_EQ(rc.right - rc.left, 450);
    EXPECT_EQ(rc.bottom - rc.top, 126);
    auto* text = window.ControlAs<DuiLib::CLabelUI>(L"edit_offline_tips", L"Label");
    ASSERT_NE(text, nullptr);
    RECT padding = text->GetTextPadding();
    // Scaled by the window's own DPI object instead of written as pixels: 25 * 1.5 is 37.5, and
    // the expectation has to round the way the window does.
    RECT expected = window.Manager()->GetDPIObj()->Scale(RECT{25, 12, 18, 12});
    EXPECT_EQ(padding.left, expected.left);
    EXPECT_EQ(padding.top, expected.top);
    EXPECT_EQ(padding.right, expected.right);
    EXPECT_EQ(padding.bottom, expected.bottom);
    EXPECT_EQ(window.Text(L"edit_offline_tips").substr(0, 15), L"The network con");
    DestroyWindow(tips.GetHWND());
}

TEST_F(DialogsInEnglish, TheAboutWindowShowsTheEuropeanTrademarkAndTheVersion) {
    CAboutUsWnd about;
    ASSERT_NE(about.Create(nullptr, L"AboutUsWnd", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(about.GetHWND());
    // Compares the whole image attribute, including the file='...' wrapper, so a change in how the
    // window writes it fails here even if the picture is the same.
    EXPECT_EQ(window.Control(L"trade_mark")->GetBkImage(), L"file='image\\trademark_eu.png'");
    EXPECT_EQ(window.Text(L"version_label"), L"Version  V3.13.2");
    EXPECT_EQ(window.Text(L"title_label"), L"About");
    DestroyWindow(about.GetHWND());
}

TEST_F(DialogsInEnglish, TheEndByHostNoticeCountsInItsTranslation) {
    CEndMeetingByHostWnd notice;
    ASSERT_NE(notice.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(notice.GetHWND());
    // The number replaces the %d of the IGotIt text. It is read straight after Create, with no
    // pumping in between, so the count still has its starting value of 5.
    EXPECT_EQ(window.Text(L"yes_btn"), L"Got it (5)");
    EXPECT_EQ(window.Text(L"content_label"), L"The host has ended the meeting");
    DestroyWindow(notice.GetHWND());
}

// The two account windows grow for the longer English tip: 20 pixels times the monitor's
// scale, and the monitor's DPI times 24 / 96.
TEST_F(DialogsInEnglish, TheAccountWindowsMakeRoomForTheEnglishTip) {
    // Each height is the scaled base plus the scaled extra. At 144 DPI the password window is 400
    // * 1.5 + 20 * 1.5 = 630 and the name window 260 * 1.5 + 24 * 1.5 = 426.
    struct Case {
        UINT dpi;
        int passwordHeight;
        int nameHeight;
    } cases[] = {{96, 400 + 20, 260 + 24}, {144, 600 + 30, 390 + 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        win32::testing::SetScreen(2880, 1620, c.dpi);
        CChangePasswordWnd password(nullptr);
        ASSERT_NE(password.Create(nullptr, L"Reset password", kDialogStyle, kDialogExStyle), nullptr);
        UiWindow passwordWindow(password.GetHWND());
        EXPECT_EQ(passwordWindow.Rect().bottom - passwordWindow.Rect().top, c.passwordHeight);
        // Borrowed from the password window's manager and used again for the name window further
        // down, so password has to stay in scope until then. Both windows are created on the same
        // screen setting, which lets one scale serve for both.
        const DuiLib::CDPI* dpi = passwordWindow.Manager()->GetDPIObj();
        EXPECT_EQ(passwordWindow.Control(L"tip_label")->GetFixedHeight(), dpi->Scale(60));
        EXPECT_EQ(passwordWindow.Text(L"tip_label").substr(0, 13), L"8 to 16 chara");
        auto* error = passwordWindow.ControlAs<DuiLib::CLabelUI>(L"label_ErrorMsg", L"Label");
        EXPECT_FALSE(error->GetTextStyle() & DuiLib::DT_CENTER) << "not centred in English";
        DestroyWindow(password.GetHWND());

        CChangeUserNameWnd name(L"Li Lei");
        ASSERT_NE(name.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
        UiWindow nameWindow(name.GetHWND());
        EXPECT_EQ(nameWindow.Rect().bottom - nameWindow.Rect().top, c.nameHeight);
        // At 144 DPI 41 becomes 61.5, so the expected height is taken from Scale to get the same
        // rounding.
        EXPECT_EQ(nameWindow.Control(L"tip_label")->GetFixedHeight(), dpi->Scale(41));
        EXPECT_EQ(nameWindow.Text(L"accept_btn"), L"Save");
        DestroyWindow(name.GetHWND());
    }
}

}  // namespace
