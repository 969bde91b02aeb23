// The confirmation and notice windows, opened as their openers open them and worked through
// the window-library driver, in Chinese with the built-in texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/Text.h"
#include "duilib/Button.h"
#include "duilib/Label.h"
#include "net/BusinessLogic.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/dialogs/AboutUsWnd.h"
#include "ui/dialogs/ConfirmEndMeetingFrame.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/EndMeetingByHostWnd.h"
#include "ui/dialogs/FraudDetectConfirmWnd.h"
#include "ui/dialogs/GeneralConfirmWnd.h"
#include "ui/dialogs/LoginTipsWnd.h"
#include "ui/dialogs/OfflineTips.h"
#include "ui/dialogs/ShowConfirmWnd.h"
#include "ui/dialogs/ShowModalCentered.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/testing/ManualClock.h"

namespace {

// Opens each confirmation and notice window over a plain owner window and checks its texts, layout
// and the close code it returns. A modal call blocks until its window closes, so a test first
// queues an action with WhenModal; the driver runs it inside the modal loop, where it inspects the
// window and presses a button or key, and the call then returns the code to compare. Tests that
// only look at texts or sizes create the window without a modal run and destroy it themselves. The
// owner's position and size, set in the fixture, are the base of most expected coordinates.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));

using DuiLib::testing::UiWindow;
using uitest::PlainWnd;
using namespace std::chrono_literals;

constexpr UINT kNoCode = 0;  // the library's own close

// Takes a width and a height where RECT wants right and bottom: Rect(100, 100, 900, 700) ends at
// 1000 and 800.
RECT Rect(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

class NoticeWindows : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        // The 100, 900 and 700 in the position checks below are this rectangle's values; moving
        // the owner means changing them too.
        ASSERT_TRUE(owner_.Open(nullptr, Rect(100, 100, 900, 700)));
    }
    void TearDown() override {
        // The expectations inside a queued action run only if a modal window appears. Without this
        // check a test whose window did not open modally could pass with its expectations
        // unchecked.
        EXPECT_EQ(driver_.PendingActions(), 0u) << "a window that should have run modally did not";
        DestroyWindow(owner_.GetHWND());
        uitest::DialogFrameTest::TearDown();
    }

    PlainWnd owner_{L"OwnerWnd", L"AlertWnd.xml"};
};

// ---- CConfirmWnd and its opener ------------------------------------------------------------

TEST_F(NoticeWindows, ShowConfirmWndShowsTheButtonsOfItsMaskAndReturnsWhatWasPressed) {
    // The mask adds up 1 for accept, 2 for cancel and 4 for close, so 5 shows accept and close.
    // Accept and cancel return their own codes; the close button and Escape both return 0. With
    // mask 0 no button is visible and Escape is the way out.
    struct Case {
        int buttons;
        bool accept, cancel, close;
        LPCTSTR press;  // nullptr: Escape
        UINT code;
    } cases[] = {
        {1, true, false, false, L"accept_btn", CLOSE_CODE_ACCEPT},
        {2, false, true, false, L"cancel_btn", CLOSE_CODE_CANCEL},
        {3, true, true, false, L"accept_btn", CLOSE_CODE_ACCEPT},
        {4, false, false, true, L"closebtn", kNoCode},
        {5, true, false, true, L"accept_btn", CLOSE_CODE_ACCEPT},
        {5, true, false, true, L"closebtn", kNoCode},
        {6, false, true, true, L"cancel_btn", CLOSE_CODE_CANCEL},
        {7, true, true, true, L"cancel_btn", CLOSE_CODE_CANCEL},
        {7, true, true, true, nullptr, kNoCode},
        {0, false, false, false, nullptr, kNoCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + " " + (c.press ? "click" : "escape"));
        // Has to be queued before the opener is called, since that call does not return until the
        // window has closed. For the same reason the references captured here are still valid when
        // the action runs.
        driver_.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
            EXPECT_EQ(window.Text(L"title_label"), L"提示");
            EXPECT_EQ(window.Text(L"logout_tips"), L"确定要退出登录吗？");
            EXPECT_EQ(window.IsControlVisible(L"accept_btn"), c.accept);
            EXPECT_EQ(window.IsControlVisible(L"cancel_btn"), c.cancel);
            EXPECT_EQ(window.IsControlVisible(L"closebtn"), c.close);
            // The texts are set on hidden buttons too, so these two checks hold for every mask.
            EXPECT_EQ(window.Text(L"accept_btn"), L"是") << "the opener's texts replace the defaults";
            EXPECT_EQ(window.Text(L"cancel_btn"), L"否");
            EXPECT_FALSE(UiWindow(owner_.GetHWND()).IsEnabled()) << "modal over its owner";
            if (c.press != nullptr) {
                EXPECT_TRUE(window.Click(c.press));
            } else {
                EXPECT_TRUE(window.PressKey(VK_ESCAPE));
            }
        });
        UINT code = ShowConfirmWnd(owner_.GetHWND(), L"提示", L"确定要退出登录吗？", L"是", L"否", c.buttons);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(NoticeWindows, AHiddenButtonCannotBePressedAndTheWindowSitsOverItsOwner) {
    // The refused click on the hidden button must leave the window open, otherwise the click on
    // accept at the end would fail.
    driver_.WhenModal(L"ConfirmWnd", [&](UiWindow& window) {
        EXPECT_FALSE(window.Click(L"cancel_btn")) << "hidden by the mask";
        RECT rc = window.Rect();
        // The skin is 400 x 220, which puts the window at 100 + 250 = 350 from the left and 100 +
        // 240 = 340 from the top.
        EXPECT_EQ(rc.left, 100 + (900 - 400) / 2);
        EXPECT_EQ(rc.top, 100 + (700 - 220) / 2);
        EXPECT_TRUE(window.Click(L"accept_btn"));
    });
    EXPECT_EQ(ShowConfirmWnd(owner_.GetHWND(), L"", L"文本", L"确定", L"", 1),
              static_cast<UINT>(CLOSE_CODE_ACCEPT));
}

TEST_F(NoticeWindows, TheConfirmationsOwnTextsAreTheDefaultsUntilTheOpenerChangesThem) {
    CConfirmWnd confirm(L"", L"内容", 7);
    // Created without a modal run, so the texts can be read before and after the change; the test
    // has to destroy the window itself.
    ASSERT_NE(confirm.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(confirm.GetHWND());
    EXPECT_EQ(window.Text(L"accept_btn"), L"确定");
    EXPECT_EQ(window.Text(L"cancel_btn"), L"取消");
    // Called after Create on purpose: the new texts must reach the buttons that already exist.
    confirm.SetButtonTexts(L"我知道了", L"不再提醒");
    EXPECT_EQ(window.Text(L"accept_btn"), L"我知道了");
    EXPECT_EQ(window.Text(L"cancel_btn"), L"不再提醒");
    DestroyWindow(confirm.GetHWND());
}

// ---- CFraudDetectConfirmWnd ----------------------------------------------------------------

TEST_F(NoticeWindows, TheFraudWarningSharesTheConfirmationsClassNameButNotItsSkin) {
    // Stays open beside the fraud warning so that the search by class name finds both.
    CConfirmWnd confirm(L"", L"普通确认", 1);
    ASSERT_NE(confirm.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
    CFraudDetectConfirmWnd fraud(L"", L"谨防诈骗", 7);
    ASSERT_NE(fraud.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle | WS_EX_TOPMOST), nullptr);
    fraud.SetButtonTexts(L"我知道了", L"不再提醒");

    EXPECT_EQ(driver_.FindAll(L"ConfirmWnd").size(), 2u) << "two windows of one class";
    // Taken from the handle, because the class name alone no longer tells the two windows apart.
    UiWindow window(fraud.GetHWND());
    EXPECT_EQ(window.ClassName(), L"ConfirmWnd");
    EXPECT_EQ(window.Text(L"logout_tips"), L"谨防诈骗");
    EXPECT_EQ(window.Text(L"cancel_btn"), L"不再提醒");
    auto* tips = window.ControlAs<DuiLib::CLabelUI>(L"logout_tips", L"Label");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetFont(), 1) << "font 3 is for English only";
    EXPECT_EQ(window.Rect().right - window.Rect().left, 420) << "its own skin";
    // The action below looks for its window by class name. With the plain confirmation still open
    // it could be given the wrong one.
    DestroyWindow(confirm.GetHWND());

    driver_.WhenModal(L"ConfirmWnd", [&](UiWindow& shown) { EXPECT_TRUE(shown.Click(L"cancel_btn")); });
    // The window was created and given its texts above; this call only runs it modally over the
    // owner and returns its close code.
    EXPECT_EQ(CBusinessLogic::CenterWindowOnMonitor(owner_.GetHWND(), &fraud),
              static_cast<UINT>(CLOSE_CODE_CANCEL));
}

// ---- CGeneralConfirmWnd and its opener -----------------------------------------------------

TEST_F(NoticeWindows, TheKickingConfirmationAnswersItsThreeButtons) {
    // The close button answers with the cancel code here, unlike the one in CConfirmWnd, which
    // returns 0. A caller of this window therefore cannot tell the two buttons apart.
    struct Case {
        LPCTSTR press;
        UINT code;
    } cases[] = {{L"yes_btn", CLOSE_CODE_ACCEPT},
                 {L"cancel_btn", CLOSE_CODE_CANCEL},
                 {L"close_btn", CLOSE_CODE_CANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.press));
        driver_.WhenModal(L"GeneralConfirmWnd", [&](UiWindow& window) {
            EXPECT_EQ(window.Title(), L"GeneralConfirmWnd");
            EXPECT_EQ(window.Text(L"content_label"),
                      L"您的账号已在其它设备登录，继续登录将强制退出其他设备登录状态，是否继续？");
            EXPECT_EQ(window.Text(L"yes_btn"), L"继续登录");
            EXPECT_EQ(window.Text(L"cancel_btn"), L"取消");
            EXPECT_TRUE(window.IsShown()) << "the modal run shows it";
            EXPECT_TRUE(window.Click(c.press));
        });
        // The last argument picks the kind of question; the content and button texts checked above
        // belong to the kicking confirmation.
        EXPECT_EQ(
            ShowGeneralConfirmWnd(owner_.GetHWND(), "{\"Code\":4007}", CGeneralConfirmWnd::kKickingConfirm),
            c.code);
    }
}

TEST_F(NoticeWindows, TheGeneralConfirmationPlacesItselfOverItsOwnersClientArea) {
    CGeneralConfirmWnd confirm(owner_.GetHWND(), "", CGeneralConfirmWnd::kKickingConfirm);
    // No centring helper is involved: the position checked below comes from creating the window
    // with its owner.
    ASSERT_NE(confirm.Create(owner_.GetHWND(), L"GeneralConfirmWnd", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(confirm.GetHWND());
    // The middle of the client area, (450, 350), is turned into screen coordinates and half of the
    // window's 360 x 200 is taken off. With the client area starting at the owner's corner that is
    // 550 - 180 = 370 from the left and 450 - 100 = 350 from the top.
    POINT centre{900 / 2, 700 / 2};
    ClientToScreen(owner_.GetHWND(), &centre);
    EXPECT_EQ(window.Rect().left, centre.x - 360 / 2) << "centred on the owner's client area";
    EXPECT_EQ(window.Rect().top, centre.y - 200 / 2);
    DestroyWindow(confirm.GetHWND());
}

TEST_F(NoticeWindows, AnotherKindShowsTheSkinsTextsAndAnswersNoneOfItsButtons) {
    driver_.WhenModal(L"GeneralConfirmWnd", [&](UiWindow& window) {
        EXPECT_EQ(window.Text(L"content_label"), L"");
        EXPECT_EQ(window.Text(L"yes_btn"), L"");
        // The clicks succeed because the buttons are visible and enabled; what this kind lacks is
        // an answer to them.
        EXPECT_TRUE(window.Click(L"yes_btn"));
        EXPECT_TRUE(window.Click(L"close_btn"));
        // Gives a close that one of the clicks might have posted the chance to take effect before
        // the window is checked to be open.
        driver_.Pump();
        EXPECT_TRUE(window.IsOpen());
        EXPECT_TRUE(window.PressKey(VK_ESCAPE)) << "only the library's own means close it";
    });
    // The plain 1 is a kind other than the kicking confirmation. Escape closes the window without
    // a code, hence 0.
    EXPECT_EQ(ShowGeneralConfirmWnd(owner_.GetHWND(), "", 1), kNoCode);
}

// The label is 298 pixels times the monitor's scale wide and as high as the lines its text
// needs: the skin's font 1 is 20 pixels at 96 dpi and advances half its height a character.
TEST_F(NoticeWindows, EstimateContentHeightSizesTheTextToItsLines) {
    // At 96 dpi each character advances 10 pixels, so seventy need 700; divided by the width of
    // 298 that is 2.35, which takes three lines of 20.
    const std::wstring seventy(70, L'字');
    // At 192 dpi a line counts 35 instead of 40 and the total is reduced to 70 %: 2 x 35 = 70
    // gives 49, and 3 x 35 = 105 gives 73.5, cut to 73. The number of lines still comes from the
    // full text width, 1400 / 596 rounded up to 3.
    struct Case {
        UINT dpi;
        const std::wstring* text;  // null: the built-in text, 36 characters
        int width;
        int height;
    } cases[] = {
        {96, nullptr, 298, 40},    // 360 x 20: 2 lines of 20
        {144, nullptr, 447, 60},   // 540 x 30: 2 lines of 30
        {192, nullptr, 596, 49},   // 720 x 40: 2 lines of 35, then 70 %
        {96, &seventy, 298, 60},   // 700 x 20: 3 lines
        {192, &seventy, 596, 73},  // 1400 x 40: 3 lines of 35 = 105, then 70 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Has to come before Create, because the window takes its scale from the monitor it is
        // created on.
        win32::testing::SetScreen(3840, 2160, c.dpi);
        // Holds the replaced text for one round only; at the end of the round it is destroyed, so
        // a later case with a null text gets the built-in one again.
        std::unique_ptr<uitest::Translations> text;
        if (c.text != nullptr) {
            text = std::make_unique<uitest::Translations>(
                std::initializer_list<std::pair<std::string, std::string>>{
                    {"KickingConfirmContent", WideToUtf8(*c.text)}});
        }
        CGeneralConfirmWnd confirm(owner_.GetHWND(), "", CGeneralConfirmWnd::kKickingConfirm);
        ASSERT_NE(confirm.Create(owner_.GetHWND(), L"GeneralConfirmWnd", kDialogStyle, kDialogExStyle),
                  nullptr);
        UiWindow window(confirm.GetHWND());
        DuiLib::CControlUI* label = window.Control(L"content_label");
        ASSERT_NE(label, nullptr);
        // Sizes are given at 96 dpi; the label answers them at the window's DPI.
        const DuiLib::CDPI* dpi = window.Manager()->GetDPIObj();
        // The expected sizes go through the same Scale as the label's own, so both sides are
        // rounded alike at each DPI.
        EXPECT_EQ(label->GetFixedWidth(), dpi->Scale(c.width));
        EXPECT_EQ(label->GetFixedHeight(), dpi->Scale(c.height));
        DestroyWindow(confirm.GetHWND());
    }
}

// ---- ConfirmEndMeetingFrame ----------------------------------------------------------------

TEST_F(NoticeWindows, TheEndMeetingFrameOffersTheHostThreeButtonsAndAParticipantTwo) {
    // The role is given to the constructor and decides the content text, whether the stop button
    // shows, and the look of the leave button. The codes for leaving and cancelling are the same
    // for both roles.
    struct Case {
        bool host;
        LPCTSTR press;
        UINT code;
    } cases[] = {
        {true, L"btnStopMeeting", CLOSE_CODE_END_FOR_ALL},
        {true, L"btnLeaveMeeting", CLOSE_CODE_LEAVE_MEETING},
        {true, L"btnCancel", CLOSE_CODE_CANCEL},
        {false, L"btnLeaveMeeting", CLOSE_CODE_LEAVE_MEETING},
        {false, L"btnCancel", CLOSE_CODE_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.press) + (c.host ? L" host" : L" participant"));
        ConfirmEndMeetingFrame frame(c.host);
        ASSERT_NE(frame.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
        driver_.WhenModal(L"ConfirmEndMeetingFrame", [&](UiWindow& window) {
            EXPECT_EQ(window.Text(L"labelContent"),
                      c.host ? L"如果您不想中断会议，请在离开前指定一个主持人！！" : L"您确定离开会议");
            // For a participant the stop button is hidden, not removed, so its text can still be
            // read on the next line.
            EXPECT_EQ(window.IsControlVisible(L"btnStopMeeting"), c.host);
            EXPECT_EQ(window.Text(L"btnStopMeeting"), L"结束会议");
            EXPECT_EQ(window.Text(L"btnLeaveMeeting"), L"离开会议");
            EXPECT_EQ(window.Text(L"btnCancel"), L"取消");
            auto* leave = window.ControlAs<DuiLib::CButtonUI>(L"btnLeaveMeeting", L"Button");
            ASSERT_NE(leave, nullptr);
            // With the stop button gone, leaving is a participant's main choice, and the button
            // takes over the accept button's four images and white text. For the host it has no
            // normal image.
            if (c.host) {
                EXPECT_EQ(leave->GetNormalImage(), L"");
            } else {
                EXPECT_EQ(leave->GetNormalImage(),
                          L"file='image\\accept_btn_bkimage_normal.png' corner='5,5,5,5' ");
                EXPECT_EQ(leave->GetPushedImage(),
                          L"file='image\\accept_btn_bkimage_pressed.png' corner='5,5,5,5' ");
                EXPECT_EQ(leave->GetHotImage(),
                          L"file='image\\accept_btn_bkimage_hot.png' corner='5,5,5,5' ");
                EXPECT_EQ(leave->GetDisabledImage(),
                          L"file='image\\accept_btn_bkimage_disenable.png' corner='5,5,5,5' ");
                EXPECT_EQ(leave->GetTextColor(), 0xFFFFFFFFu);
                EXPECT_FALSE(window.Click(L"btnStopMeeting")) << "no end for everyone";
            }
            EXPECT_TRUE(window.Click(c.press));
        });
        // The frame already exists; this call runs it modally, and the action queued above is
        // carried out in the meantime.
        EXPECT_EQ(CBusinessLogic::CenterWindowOnMonitor(owner_.GetHWND(), &frame), c.code);
    }
}

// ---- CEndMeetingByHostWnd ------------------------------------------------------------------

TEST_F(NoticeWindows, TheEndByHostNoticeCountsDownAndClosesItselfAfterFiveTicks) {
    // Set up before the notice is created, so that its countdown runs on this clock and not in
    // real seconds.
    win32::testing::ManualClock clock;
    CEndMeetingByHostWnd notice;
    ASSERT_NE(notice.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
    std::vector<std::wstring> shown;
    bool openAfterFour = false;
    driver_.WhenModal(L"EndMeetingByHostWnd", [&](UiWindow& window) {
        EXPECT_EQ(window.Text(L"content_label"), L"会议已被主持人结束");
        EXPECT_TRUE(window.ExStyle() & WS_EX_TOPMOST);
        // The left edge is 780, the middle of a 1920 pixel screen. Centring on the owner would
        // give 100 + (900 - 360) / 2 = 370, so the two cannot be confused.
        EXPECT_EQ(window.Rect().left, (1920 - 360) / 2) << "centred on the primary screen";
        EXPECT_EQ(window.Rect().top, (1080 - 180) / 2);
        shown.push_back(window.Text(L"yes_btn"));
        // Four ticks take the button from 5 to 1, and with the text read before the loop that
        // makes five entries.
        for (int tick = 0; tick < 4; ++tick) {
            clock.Advance(1000ms);
            driver_.Pump();
            shown.push_back(window.Text(L"yes_btn"));
        }
        openAfterFour = window.IsOpen();
        // The fifth tick is not pumped here. It is left to the modal loop, which handles it after
        // this action has returned and closes the window, so ShowModal comes back without a click.
        clock.Advance(1000ms);
    });
    EXPECT_EQ(notice.ShowModal(), 0u);
    EXPECT_TRUE(openAfterFour);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"我知道了（5）", L"我知道了（4）", L"我知道了（3）",
                                                L"我知道了（2）", L"我知道了（1）"}));
}

// Both buttons return the same 0 as the countdown running out, so a caller cannot learn from the
// result how the notice ended.
TEST_F(NoticeWindows, EitherButtonOfTheEndByHostNoticeClosesItAtOnceWithZero) {
    for (LPCTSTR button : {L"yes_btn", L"close_btn"}) {
        SCOPED_TRACE(std::wstring(button));
        CEndMeetingByHostWnd notice;
        ASSERT_NE(notice.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
        driver_.WhenModal(L"EndMeetingByHostWnd",
                          [&](UiWindow& window) { EXPECT_TRUE(window.Click(button)); });
        EXPECT_EQ(notice.ShowModal(), 0u);
    }
}

TEST_F(NoticeWindows, ACountdownTextIsNeverAFormat) {
    win32::testing::ManualClock clock;
    // The count replaces the first %d and nothing else: the %s, the %n and the second %d must stay
    // as plain text. Passed to a printf-like function, this translation would make it look for
    // arguments that were not given.
    uitest::Translations odd({{"IGotIt", "%s%s%n 知道了（%d）%d"}});
    CEndMeetingByHostWnd notice;
    ASSERT_NE(notice.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(notice.GetHWND());
    EXPECT_EQ(window.Text(L"yes_btn"), L"%s%s%n 知道了（5）%d");
    // The text is built again at each tick, so the second check makes sure that the update follows
    // the same rule as the first display.
    clock.Advance(1000ms);
    driver_.Pump();
    EXPECT_EQ(window.Text(L"yes_btn"), L"%s%s%n 知道了（4）%d");
    DestroyWindow(notice.GetHWND());
}

TEST_F(NoticeWindows, ACountdownTextHoldsAtMost127Characters) {
    // 125 letters and "(5)" make 128 characters, one more than fits, so the closing bracket is cut
    // off and "(5" remains at the end.
    uitest::Translations longText({{"IGotIt", std::string(125, 'x') + "(%d)"}});
    CEndMeetingByHostWnd notice;
    ASSERT_NE(notice.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
    EXPECT_EQ(UiWindow(notice.GetHWND()).Text(L"yes_btn"), std::wstring(125, L'x') + L"(5");
    DestroyWindow(notice.GetHWND());
}

// ---- CLoginTipsWnd -------------------------------------------------------------------------

TEST_F(NoticeWindows, TheLoginTipsAnswerAcceptAndCancelOverTheLoginWindow) {
    for (auto [press, code] :
         {std::pair{L"accept_btn", CLOSE_CODE_ACCEPT}, {L"cancel_btn", CLOSE_CODE_CANCEL}}) {
        SCOPED_TRACE(std::wstring(press));
        // A new window for each button, as the first one has been closed by its own click.
        CLoginTipsWnd tips(L"是否切换账号？");
        ASSERT_NE(tips.Create(owner_.GetHWND(), L"", kDialogStyle, kDialogExStyle), nullptr);
        driver_.WhenModal(L"LoginTipsWnd", [&](UiWindow& window) {
            EXPECT_EQ(window.Text(L"tips_label"), L"是否切换账号？");
            EXPECT_EQ(window.Text(L"accept_btn"), L"确定");
            EXPECT_EQ(window.Text(L"cancel_btn"), L"取消");
            // The skin is 380 wide, so the left edge lies at 100 + 260 = 360.
            EXPECT_EQ(window.Rect().left, 100 + (900 - 380) / 2);
            EXPECT_TRUE(window.Click(press));
        });
        EXPECT_EQ(ShowModalCentered(owner_.GetHWND(), tips), static_cast<UINT>(code));
    }
}

// ---- COfflineTips --------------------------------------------------------------------------

TEST_F(NoticeWindows, TheOfflineNoticeIsSizedForTheMonitorAndShownAtThePoint) {
    // Window size and padding grow with DPI / 96, and fractions are dropped: at 144 dpi 300
    // becomes 450, while a padding of 17 would be 25.5 and is given as 25.
    struct Case {
        UINT dpi;
        SIZE size;
        RECT padding;  // given at 96 dpi
    } cases[] = {
        {96, {300, 64}, {17, 8, 12, 8}},
        {144, {450, 96}, {25, 12, 18, 12}},
        {192, {600, 128}, {34, 16, 24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The notice works out its size for the monitor's DPI, so the screen has to be set before
        // the window is created.
        win32::testing::SetScreen(3840, 2160, c.dpi);
        COfflineTips tips;
        ASSERT_NE(tips.Create(owner_.GetHWND(), L"", 0x10CF0000, kDialogExStyle), nullptr);
        // Hidden first, so that the later check proves it was ShowAt that made the window visible.
        tips.ShowWindow(false);
        UiWindow window(tips.GetHWND());
        EXPECT_EQ(window.Text(L"edit_offline_tips"),
                  L"当前网络通讯异常，可能会影响到入会振铃等功能使用，建议您重新登录");
        EXPECT_FALSE(window.IsShown());

        // The point is the window's upper left corner in screen pixels. It is not scaled: the same
        // 1203 and 140 are expected at all three DPI values.
        tips.ShowAt(POINT{1203, 140});
        EXPECT_TRUE(window.IsShown());
        RECT rc = window.Rect();
        EXPECT_EQ(rc.left, 1203);
        EXPECT_EQ(rc.top, 140);
        EXPECT_EQ(rc.right - rc.left, c.size.cx);
        EXPECT_EQ(rc.bottom - rc.top, c.size.cy);
        auto* text = window.ControlAs<DuiLib::CLabelUI>(L"edit_offline_tips", L"Label");
        ASSERT_NE(text, nullptr);
        RECT padding = text->GetTextPadding();
        // GetTextPadding answers at the window's DPI, so the table's values are scaled the same
        // way before they are compared. The window size above is compared in plain pixels.
        RECT expected = window.Manager()->GetDPIObj()->Scale(c.padding);
        EXPECT_EQ(padding.left, expected.left);
        EXPECT_EQ(padding.top, expected.top);
        EXPECT_EQ(padding.right, expected.right);
        EXPECT_EQ(padding.bottom, expected.bottom);
        DestroyWindow(tips.GetHWND());
    }
}

// ---- CAboutUsWnd ---------------------------------------------------------------------------

TEST_F(NoticeWindows, TheAboutWindowShowsTheVersionAndItsTexts) {
    CAboutUsWnd about;
    ASSERT_NE(about.Create(owner_.GetHWND(), L"AboutUsWnd", kDialogStyle, kDialogExStyle), nullptr);
    driver_.WhenModal(L"AboutUsWnd", [&](UiWindow& window) {
        EXPECT_EQ(window.Text(L"title_label"), L"关于我们");
        EXPECT_EQ(window.Text(L"version_label"), L"版本信息  V3.13.2");
        // Only the first nine characters are compared, so the rest of the long text can change
        // without breaking the test.
        EXPECT_EQ(window.Text(L"aboutus_context").substr(0, 9), L"Halvo是Lar");
        EXPECT_EQ(window.Text(L"call_us"), L"联系我们：");
        EXPECT_EQ(window.Text(L"trade_mask"), L"版权所有");
        auto* callUs = window.ControlAs<DuiLib::CLabelUI>(L"call_us", L"Label");
        ASSERT_NE(callUs, nullptr);
        // The label sizes itself to its text, so a translation of another length does not need a
        // new width in the skin.
        EXPECT_TRUE(callUs->GetAutoCalcWidth());
        EXPECT_EQ(window.Control(L"trade_mark")->GetBkImage(), L"file='image\\trademark.png'");
        EXPECT_STREQ(window.Control(L"aboutus_context")->GetClass(), L"RichEditUI") << "the skin's RichText";
        // The only button pressed here is the cancel button, and its code is what the modal call
        // must return.
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
    EXPECT_EQ(CBusinessLogic::CenterWindowOnMonitor(owner_.GetHWND(), &about),
              static_cast<UINT>(CLOSE_CODE_CANCEL));
}

}  // namespace
