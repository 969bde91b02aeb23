// What English changes in the settings menu and the pre-meeting settings, with the shipped
// en-US texts.
#include <gtest/gtest.h>

#include "core/GlobalData.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/dialogs/PreMeetingSetFrame.h"
#include "ui/dialogs/RingWnd.h"
#include "ui/dialogs/SettingMenuWnd.h"
#include "win32/testing/ScreenSetup.h"

namespace {

// Switches the whole test program to English and checks the texts, widths and row heights that
// change with it in three small dialogs. The environment is registered during static
// initialisation, so GoogleTest sets it up before the first test runs; GoogleTest also owns and
// deletes the object. Every test linked into the same program therefore runs in English. Each test
// opens its window, reads it through UiWindow and destroys it again.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::English));

using DuiLib::testing::UiWindow;

class SmallDialogsInEnglish : public uitest::DialogFrameTest {};

// The extra width scales with the dpi like the rest: 160 + 40 = 200 at 96 dpi, and 1.5 times that,
// 240 + 60 = 300, at 144.
TEST_F(SmallDialogsInEnglish, TheSettingsMenuIsFortyPixelsWiderAtNinetySixDpi) {
    const struct {
        UINT dpi;
        int width;
    } cases[] = {{96, 160 + 40}, {144, 240 + 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        win32::testing::SetScreen(2880, 1620, c.dpi);
        CSettingMenuWnd menu(nullptr, false, true);
        ASSERT_NE(menu.Create(nullptr, L"Settings menu", 0x10CF0000, 0x88), nullptr);
        UiWindow window(menu.GetHWND());
        RECT rc = window.Rect();
        EXPECT_EQ(rc.right - rc.left, c.width);
        EXPECT_EQ(window.Text(L"menu_network_detection"), L"Network check");
        EXPECT_EQ(window.Text(L"menu_question"), L"Help center");
        DestroyWindow(menu.GetHWND());
    }
}

// The option flags sit in the process-wide GlobalData, so they are set before the frame is created
// and put back to their defaults at the end, to keep them from reaching later tests.
TEST_F(SmallDialogsInEnglish, ThePreMeetingRowsTakeTheirEnglishHeights) {
    OptionFlags options;
    options.EnableCMR = true;
    options.SubtitleAndSummary = true;
    gdata::GlobalData::getInstance().setOptionFlags(options);
    PreMeetingSetFrame frame;
    ASSERT_NE(frame.CreateDuiWindow(nullptr, L"PreMeetingSetFrame"), nullptr);
    UiWindow window(frame.GetHWND());
    const struct {
        LPCTSTR control;
        int height;
    } heights[] = {{L"space2", 20}, {L"cloud_record_lay", 68}, {L"subtitle_lay", 88}, {L"watermark_lay", 68}};
    for (const auto& h : heights)
        EXPECT_EQ(window.Control(h.control)->GetFixedHeight(), h.height);
    EXPECT_EQ(window.Text(L"title_text"), L"Pre-meeting settings");
    EXPECT_EQ(window.Text(L"close_btn"), L"Close");
    DestroyWindow(frame.GetHWND());
    gdata::GlobalData::getInstance().setOptionFlags(OptionFlags());
}

TEST_F(SmallDialogsInEnglish, TheRingWindowsButtonsAreTranslated) {
    // The ring window gets a pointer to this, so it is declared first and outlives the window.
    // Default values are enough, as only the button texts are read.
    MeetingInviteInfo invite;
    CRingWnd ring(&invite);
    ASSERT_NE(ring.Create(nullptr, L"Meeting invitation", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(ring.GetHWND());
    EXPECT_EQ(window.Text(L"btn_refuse"), L"Decline");
    EXPECT_EQ(window.Text(L"btn_answer"), L"Accept");
    DestroyWindow(ring.GetHWND());
}

}  // namespace
