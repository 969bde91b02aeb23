// What the dialogs change when the client runs in English, with the shipped en-US texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "duilib/Label.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/dialogs/AboutUsWnd.h"
#include "ui/dialogs/EndMeetingByHostWnd.h"
#include "ui/dialogs/FraudDetectConfirmWnd.h"
#include "ui/dialogs/OfflineTips.h"

namespace {

const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::English));

using DuiLib::testing::UiWindow;

class DialogsInEnglish : public uitest::DialogFrameTest {};

TEST_F(DialogsInEnglish, TheFraudWarningWritesItsTextInFontThree) {
    CFraudDetectConfirmWnd fraud(L"", L"Beware of fraud", 7);
    ASSERT_NE(fraud.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(fraud.GetHWND());
    EXPECT_EQ(window.ClassName(), L"ConfirmWnd");
    auto* tips = window.ControlAs<DuiLib::CLabelUI>(L"logout_tips", L"Label");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetFont(), 3);
    EXPECT_EQ(window.Text(L"accept_btn"), L"OK");
    EXPECT_EQ(window.Text(L"cancel_btn"), L"Cancel");
    DestroyWindow(fraud.GetHWND());
}

TEST_F(DialogsInEnglish, TheOfflineNoticeIsTallerInEnglish) {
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
    EXPECT_EQ(window.Control(L"trade_mark")->GetBkImage(), L"file='image\\trademark_eu.png'");
    EXPECT_EQ(window.Text(L"version_label"), L"Version  V3.13.2");
    EXPECT_EQ(window.Text(L"title_label"), L"About");
    DestroyWindow(about.GetHWND());
}

TEST_F(DialogsInEnglish, TheEndByHostNoticeCountsInItsTranslation) {
    CEndMeetingByHostWnd notice;
    ASSERT_NE(notice.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(notice.GetHWND());
    EXPECT_EQ(window.Text(L"yes_btn"), L"Got it (5)");
    EXPECT_EQ(window.Text(L"content_label"), L"The host has ended the meeting");
    DestroyWindow(notice.GetHWND());
}

}  // namespace
