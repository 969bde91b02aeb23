// The pre-meeting settings: the switches in and out, the rows the user's options allow,
// the texts and the row heights.
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalData.h"
#include "duilib/Option.h"
#include "ui/DialogFrameFixture.h"
#include "ui/MainWindowProbe.h"
#include "ui/dialogs/PreMeetingSetFrame.h"
#include "ui/dialogs/WndCloseCode.h"

namespace {

using DuiLib::testing::UiWindow;

// Runs the settings dialog over a main-window probe and works its controls by simulated clicks.
// The rows on show depend on global option flags, so set-up allows both optional rows and
// tear-down puts default flags back for whichever test comes next. The modal tests hand the driver
// an action before DoModal, since that call returns only when the dialog has ended; the action
// clicks and closes, and the close code and the frame's getters are checked afterwards. The other
// tests create the window without a modal run, read its controls and destroy it themselves.
class PreMeetingSetTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        // The owner is 1000 wide and 700 high at (100, 100); the centring test computes its
        // expected position from these numbers.
        ASSERT_TRUE(main_.Open(nullptr, RECT{100, 100, 1100, 800}));
        AllowRows(true, true);
    }
    void TearDown() override {
        gdata::GlobalData::getInstance().setOptionFlags(OptionFlags());
        DestroyWindow(main_.GetHWND());
        uitest::DialogFrameTest::TearDown();
    }

    // Hands over a fresh OptionFlags as a whole, so options other than these two take their
    // default values. Call it before the dialog is created.
    static void AllowRows(bool cloudRecording, bool subtitles) {
        OptionFlags options;
        options.EnableCMR = cloudRecording;
        options.SubtitleAndSummary = subtitles;
        gdata::GlobalData::getInstance().setOptionFlags(options);
    }

    // A control that is absent or of another type reads as not selected, so only a true result
    // also proves that the option exists.
    static bool Selected(UiWindow& window, LPCTSTR name) {
        auto* option = window.ControlAs<DuiLib::COptionUI>(name, L"Option");
        return option != nullptr && option->IsSelected();
    }

    uitest::MainWindowProbe main_;
};

TEST_F(PreMeetingSetTest, TheSwitchesShowTheSeedAndEachClickInvertsItsState) {
    PreMeetingSetFrame frame;
    frame.SetOptions(true, false, true);
    bool shownAsSeeded = false;
    driver_.WhenModal(L"PreMeetingSetFrame", [&](UiWindow& window) {
        // Taken before the first click, while the switches still hold the seed of recording on,
        // subtitles off and watermark on.
        shownAsSeeded = Selected(window, L"cloud_record_btn") && !Selected(window, L"subtitle_btn") &&
                        Selected(window, L"watermark_btn");
        // Two clicks bring subtitles from off to on and back to off; the single watermark click
        // turns on to off. Recording is never clicked and must keep its seeded value.
        EXPECT_TRUE(window.Click(L"subtitle_btn"));
        EXPECT_TRUE(window.Click(L"subtitle_btn"));
        EXPECT_TRUE(window.Click(L"watermark_btn"));
        EXPECT_FALSE(Selected(window, L"watermark_btn"));
        EXPECT_TRUE(window.Click(L"close_btn"));
    });
    EXPECT_EQ(frame.DoModal(main_.GetHWND()), static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_TRUE(shownAsSeeded);
    // The window is gone by now, so the getters must answer from state the frame keeps itself.
    EXPECT_TRUE(frame.CloudRecord());
    EXPECT_FALSE(frame.Subtitle());
    EXPECT_FALSE(frame.Watermark());
}

TEST_F(PreMeetingSetTest, ItRunsCentredOverItsOwnerAndBothCloseButtonsEndIt) {
    for (LPCTSTR button : {L"close_btn", L"title_close_btn"}) {
        PreMeetingSetFrame frame;
        RECT placed{};
        driver_.WhenModal(L"PreMeetingSetFrame", [&](UiWindow& window) {
            placed = window.Rect();
            EXPECT_EQ(window.Title(), L"PreMeetingSetFrame");
            EXPECT_FALSE(IsWindowEnabled(main_.GetHWND())) << "modal over its owner";
            EXPECT_TRUE(window.Click(button));
        });
        EXPECT_EQ(frame.DoModal(main_.GetHWND()), static_cast<UINT>(CLOSE_CODE_DEFAULT));
        // Works out to left 390 and top 260 for a dialog of 420 by 380.
        EXPECT_EQ(placed.left, 100 + (1000 - 420) / 2);
        EXPECT_EQ(placed.top, 100 + (700 - 380) / 2);
    }
}

TEST_F(PreMeetingSetTest, TheRowsOfRecordingAndSubtitlesShowOnlyWhereTheOptionsAllowThem) {
    for (bool recording : {false, true}) {
        for (bool subtitles : {false, true}) {
            // The trace shows both flags as digits: "01" means recording hidden and subtitles
            // shown.
            SCOPED_TRACE(std::to_string(recording) + std::to_string(subtitles));
            AllowRows(recording, subtitles);
            PreMeetingSetFrame frame;
            ASSERT_NE(frame.CreateDuiWindow(main_.GetHWND(), L"PreMeetingSetFrame"), nullptr);
            UiWindow window(frame.GetHWND());
            // Each optional row is checked together with its spacer, as a spacer left visible
            // would leave a gap where the row was.
            EXPECT_EQ(window.Control(L"cloud_record_lay")->IsOwnVisible(), recording);
            EXPECT_EQ(window.Control(L"cloud_space")->IsOwnVisible(), recording);
            EXPECT_EQ(window.Control(L"subtitle_lay")->IsOwnVisible(), subtitles);
            EXPECT_EQ(window.Control(L"subtitle_space")->IsOwnVisible(), subtitles);
            EXPECT_TRUE(window.Control(L"watermark_lay")->IsOwnVisible()) << "as the skin has it";
            DestroyWindow(frame.GetHWND());
        }
    }
}

TEST_F(PreMeetingSetTest, ItsTextsAndRowHeightsAreTheChineseOnes) {
    PreMeetingSetFrame frame;
    ASSERT_NE(frame.CreateDuiWindow(main_.GetHWND(), L"PreMeetingSetFrame"), nullptr);
    UiWindow window(frame.GetHWND());
    const struct {
        LPCTSTR control;
        std::wstring text;
    } texts[] = {
        {L"title_text", L"会前设置"},
        {L"cloud_record_text", L"自动开启云录制"},
        {L"cloud_record_tip", L"进入会议后默认开启云录制"},
        {L"subtitle_text", L"自动开启实时字幕及会议纪要"},
        {L"subtitle_tip", L"进入会议后默认开启实时字幕及会议纪要"},
        {L"watermark_text", L"添加水印"},
        {L"watermark_tip", L"进入会议后在视频和共享画面中嵌入水印"},
        {L"close_btn", L"关闭"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(window.Text(t.control), t.text);
    const struct {
        LPCTSTR control;
        int height;
    } heights[] = {{L"space2", 40}, {L"cloud_record_lay", 46}, {L"subtitle_lay", 41}, {L"watermark_lay", 58}};
    // Compares the fixed height set on each control, not a size measured on the screen.
    for (const auto& h : heights)
        EXPECT_EQ(window.Control(h.control)->GetFixedHeight(), h.height);
    DestroyWindow(frame.GetHWND());
}

}  // namespace
