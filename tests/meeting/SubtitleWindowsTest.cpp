// The subtitle bar and the subtitle history window over the engine stand-in's meeting window,
// created the way the main window creates them, driven by control name.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Text.h"
#include "duilib/DuiLib.h"
#include "duilib/testing/UiDriver.h"
#include "meeting/MeetingFixture.h"
#include "meeting/MeetingSubtitleFrame.h"
#include "meeting/MeetingSubtitlePopFrame.h"
#include "meeting/SubtitleHelper.h"
#include "support/BuildSkin.h"
#include "win32/Win32.h"

namespace {

using namespace meetingtest;
using DuiLib::testing::UiWindow;

constexpr DWORD kSubtitleWindowStyle = 0x96C80000;
constexpr DWORD kSubtitleWindowExStyle = 0x100;

// A window's place as left, top, width, height.
using Place = std::array<long, 4>;

// Takes a width and a height, unlike the Windows RECT, which holds the right and bottom edges.
Place Rect(long left, long top, long width, long height) {
    return {left, top, width, height};
}

// Turns edges into sizes: left 100, top 588, right 1380, bottom 710 becomes 100, 588, 1280, 122.
Place PlaceOf(const RECT& rc) {
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// Makes a line as the helper would hand it over, with the text in the ANSI code page. The fields
// not set here keep their defaults; a test that needs a pending line sets the type itself.
SubtitleItem Line(const std::string& utf8, const std::string& clock = "9:05") {
    SubtitleItem item;
    item.clockText = clock;
    item.text = Utf8ToAnsi(utf8);
    return item;
}

// The history window with a clock the test sets.
class ClockedPopFrame : public MeetingSubtitlePopFrame {
public:
    // In seconds. It stands still until a test changes it, so the time since the last scroll is
    // exact.
    int64_t now = 1700000000;

protected:
    int64_t NowSeconds() const override { return now; }
};

// What the main window does with the engine's window reports: the meeting window moved or
// changed size, dock the visible bar again; a panel changed place or visibility, follow it.
struct FollowingSink : MeetingSink {
    void onUIHookerMessage(int kind, MSG message) override {
        // Reports may come while no bar is attached.
        if (!bar)
            return;
        if (kind == HLVSDK::HOOKED_WINDOW_MEETING &&
            (message.message == WM_MOVE || message.message == WM_SIZE) && bar->IsVisible())
            bar->DockToMeetingWindow();
        // The window handle is checked because following a null window makes the bar forget its
        // panel, and the next docking would then shrink it to nothing.
        if (kind == HLVSDK::HOOKED_WINDOW_CONTROL_PANEL && message.message == WM_WINDOWPOSCHANGED &&
            message.hwnd)
            bar->FollowMeetingWindow(message.hwnd);
    }
    // Not owned. The bar must outlive the time this sink is registered for events.
    MeetingSubtitleFrame* bar = nullptr;
};

class SubtitleWindows : public MeetingFixture {
protected:
    // Brings the shared state to a known start, enters a meeting and puts its window in a fixed
    // place. The skin has to be set before a test creates its windows, as they load their layout
    // from it.
    void SetUp() override {
        MeetingFixture::SetUp();
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        // An absolute archive path: adding a history line points the resource path at the
        // program's folder, as the program keeps it.
        ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(testsupport::BuildSkinArchive().c_str(), true,
                                                            testsupport::BuildSkinPassword().c_str()));
        // The helper's lines and the subtitle style live in process-wide objects, so what an
        // earlier test left there would show up in this one.
        SubtitleHelper::GetInstance().ClearSubtitles();
        SetStyle([](SubtitleStyle& style) { style = SubtitleStyle(); });
        EnterMeeting();
        // Fetched after entering the meeting, because these windows belong to it.
        meetingWindow_ = fake::MeetingWindow();
        panel_ = fake::ControlPanel();
        ASSERT_TRUE(meetingWindow_ && panel_);
        // The positions expected in the tests are worked out from this rectangle: left 100, top
        // 50, 1280 wide and 720 high.
        MoveWindow(meetingWindow_, 100, 50, 1280, 720, FALSE);
    }

    void TearDown() override {
        SubtitleHelper::GetInstance().ClearSubtitles();
        SetStyle([](SubtitleStyle& style) { style = SubtitleStyle(); });
        MeetingFixture::TearDown();  // the meeting ends: its window takes the subtitle windows along
    }

    // Passes the change to the global style as a function, so a test can alter one field and keep
    // the others. Assigning a default style resets them all.
    static void SetStyle(const std::function<void(SubtitleStyle&)>& change) {
        gdata::GlobalData::getInstance().updateSubtitleStyle(change);
    }

    // As the main window makes them: owned pop-ups of the meeting window, hidden, linked.
    void CreateWindows() {
        // A failed assertion here leaves only this function, not the test that called it.
        ASSERT_TRUE(bar_.CreateDuiWindow(meetingWindow_, L"MeetingSubtitleFrame", kSubtitleWindowStyle,
                                         kSubtitleWindowExStyle));
        bar_.ShowWindow(false, true);
        ASSERT_TRUE(pop_.CreateDuiWindow(meetingWindow_, L"MeetingSubtitlePopFrame", kSubtitleWindowStyle,
                                         kSubtitleWindowExStyle));
        pop_.ShowWindow(false, true);
        // The link is needed in both directions: the bar's button opens the history, and the
        // history's button brings back the bar.
        bar_.SetPartnerFrame(&pop_);
        pop_.SetPartnerFrame(&bar_);
    }

    // Makes the window visible, then has the frame apply the current style, text and place. Tests
    // call the second step alone when just the style has changed.
    void ShowBar() {
        bar_.ShowWindow(true, true);
        bar_.ShowFrame();
    }

    Place BarRect() const { return PlaceOf(UiWindow(bar_.GetHWND()).Rect()); }
    // Looks the list up on each call, so a test holds no pointer to it from before the windows
    // were created.
    DuiLib::CListUI* List() const {
        return UiWindow(pop_.GetHWND()).ControlAs<DuiLib::CListUI>(L"st_pop_list", L"List");
    }

    HWND meetingWindow_ = nullptr;
    HWND panel_ = nullptr;
    MeetingSubtitleFrame bar_;
    ClockedPopFrame pop_;
    DuiLib::testing::UiDriver driver_;
};

// Moves the bar through its possible places by hand, without the engine's reports, so each step
// shows what a single call does.
TEST_F(SubtitleWindows, TheBarDocksAboveTheControlPanelOrAlongTheTop) {
    CreateWindows();
    EXPECT_EQ(MeetingSubtitleFrame::ControlPanel(), panel_) << "found among the meeting window's children";
    EXPECT_FALSE(bar_.IsVisible());
    EXPECT_FALSE(bar_.IsShown());

    ShowBar();
    EXPECT_TRUE(bar_.IsVisible());
    EXPECT_TRUE(bar_.IsShown());
    EXPECT_EQ(BarRect(), Rect(100, 588, 1280, 122)) << "50 + 720 - 122 - 60";

    // The engine hides its panel: the bar follows it down, once.
    ShowWindow(panel_, SW_HIDE);
    bar_.FollowMeetingWindow(panel_);
    // With no panel to stay above, the 60 pixels are not taken off: 50 + 720 - 122 = 648.
    EXPECT_EQ(BarRect(), Rect(100, 648, 1280, 122));
    // Puts the bar where docking would not put it, so that a second docking would be noticed.
    SetWindowPos(bar_.GetHWND(), nullptr, 7, 7, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    bar_.FollowMeetingWindow(panel_);
    EXPECT_EQ(BarRect(), Rect(7, 7, 10, 10)) << "the same visibility does not dock again";
    ShowWindow(panel_, SW_SHOWNA);
    bar_.FollowMeetingWindow(panel_);
    EXPECT_EQ(BarRect(), Rect(100, 588, 1280, 122));

    // The meeting window moves; the main window docks the bar again.
    MoveWindow(meetingWindow_, 300, 200, 1280, 720, FALSE);
    bar_.DockToMeetingWindow();
    // 200 + 720 - 122 - 60 = 738, and the left edge follows the window to 300.
    EXPECT_EQ(BarRect(), Rect(300, 738, 1280, 122));

    // Position 1 is the top edge and 0 the bottom. The bar's top then equals the meeting window's,
    // and the panel plays no part.
    SetStyle([](SubtitleStyle& style) { style.position = 1; });
    bar_.ShowFrame();
    EXPECT_EQ(BarRect(), Rect(300, 200, 1280, 122));
    UiWindow bar(bar_.GetHWND());
    // The spacer's height and the choice between the two controls below follow the position too,
    // and are checked again after the way back.
    EXPECT_EQ(bar.Control(L"st_top_spcace")->GetFixedHeight(), 10);
    EXPECT_FALSE(bar.IsControlVisible(L"st_top"));
    EXPECT_TRUE(bar.IsControlVisible(L"st_bottom"));
    SetStyle([](SubtitleStyle& style) { style.position = 0; });
    bar_.ShowFrame();
    EXPECT_EQ(bar.Control(L"st_top_spcace")->GetFixedHeight(), 2);
    EXPECT_TRUE(bar.IsControlVisible(L"st_top"));
    EXPECT_FALSE(bar.IsControlVisible(L"st_bottom"));

    // Without a panel to measure, the bar shrinks to nothing (and still shows).
    bar_.FollowMeetingWindow(nullptr);
    bar_.DockToMeetingWindow();
    EXPECT_EQ(BarRect(), Rect(0, 0, 0, 0));
    EXPECT_TRUE(bar_.IsVisible());
}

// Covers the same docking as the test before, but started by the engine's window reports: hook,
// event sink, then the bar.
TEST_F(SubtitleWindows, TheBarFollowsTheEngineWindowsItIsToldAbout) {
    CreateWindows();
    FollowingSink follower;
    follower.bar = &bar_;
    meeting_->SetEvent(&follower);
    meeting_->InitUIHooker();
    ASSERT_EQ(meeting_->GetUIHooker()->Start(), HLVSDK::SDKERR_OK);
    ShowBar();
    ASSERT_EQ(BarRect(), Rect(100, 588, 1280, 122));

    ShowWindow(panel_, SW_HIDE);
    // The reports arrive through the message loop, so the place is right only after messages have
    // been pumped.
    ASSERT_TRUE(PumpUntil([&] { return BarRect() == Rect(100, 648, 1280, 122); }))
        << "down to the bottom edge";
    ShowWindow(panel_, SW_SHOWNA);
    ASSERT_TRUE(PumpUntil([&] { return BarRect() == Rect(100, 588, 1280, 122); }));

    // Wider and taller: the engine keeps its panel along the bottom, as wide as the window.
    SetWindowPos(meetingWindow_, nullptr, 40, 30, 1600, 900, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return BarRect() == Rect(40, 30 + 900 - 122 - 60, 1600, 122); }))
       ;

    // A hidden bar stays where it is.
    bar_.ShowWindow(false);
    MoveWindow(meetingWindow_, 0, 0, 1600, 900, FALSE);
    // Gives a report of the move the chance to arrive. Without this the check below would pass
    // even if a hidden bar did follow.
    driver_.Pump();
    EXPECT_EQ(BarRect(), Rect(40, 748, 1600, 122));
    EXPECT_FALSE(bar_.IsVisible());
    // The follower is local to this test, so the hook is stopped and the fixture's own sink put
    // back before it goes out of scope.
    meeting_->GetUIHooker()->Stop();
    meeting_->SetEvent(&sink_);
}

// Checks what the bar shows while it listens, when a line comes in, after it was hidden, in
// several colours, and when subtitles are switched off.
TEST_F(SubtitleWindows, TheBarShowsTheNewestLineWhileVisibleInTheChosenStyle) {
    CreateWindows();
    SetStyle([](SubtitleStyle& style) { style.isOpenSubtitles = true; });
    ShowBar();
    UiWindow bar(bar_.GetHWND());
    EXPECT_TRUE(bar.IsControlVisible(L"list_lay"));
    EXPECT_FALSE(bar.IsControlVisible(L"st_no_text"));
    EXPECT_TRUE(bar.IsControlVisible(L"st_wait")) << "listening until the first line";
    EXPECT_FALSE(bar.IsControlVisible(L"st_text"));

    bar_.SetSubtitleText(Line("大家好"));
    EXPECT_FALSE(bar.IsControlVisible(L"st_wait"));
    EXPECT_EQ(bar.Text(L"st_text"), L"9:05\n大家好");

    // Hidden, the bar keeps its text; shown again it has the newest final line.
    bar_.ShowWindow(false);
    SubtitleItem pending = Line("pending words", "9:06");
    // Marks the line as pending, the same value the service's unfinished results carry.
    pending.type = 1;
    bar_.SetSubtitleText(pending);
    EXPECT_EQ(bar.Text(L"st_text"), L"9:05\n大家好");
    // These go to the shared helper and not to the bar, which fetches the newest one when it is
    // shown again.
    SubtitleHelper::GetInstance().PushFinalSubtitle(Line("older", "9:06"));
    SubtitleHelper::GetInstance().PushFinalSubtitle(Line("the newest", "9:07"));
    ShowBar();
    EXPECT_EQ(bar.Text(L"st_text"), L"9:07\nthe newest");

    // The text colour is given as hexadecimal digits, with or without the 0x, and a word that is
    // no number gives 0. Among these cases only 0x202020 gets the light background. The word white
    // ends up with the value 0 and still gets the dark one.
    struct Case {
        std::string textColor;
        DWORD textValue;
        DWORD background;
    } cases[] = {{"0x202020", 0x202020, 0x99FFFFFF},
                 {"0xFFFFFF", 0xFFFFFF, 0x99000000},
                 {"FF0000", 0xFF0000, 0x99000000},
                 {"white", 0, 0x99000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textColor);
        SetStyle([&](SubtitleStyle& style) {
            style.textColor = c.textColor;
            style.fontSize = 24;
        });
        // Setting a line is what applies the new colour and size, so no separate call to show the
        // frame is needed.
        bar_.SetSubtitleText(Line("x"));
        auto* text = bar.ControlAs<DuiLib::CLabelUI>(L"st_text", L"Label");
        // The label for switched-off subtitles is styled together with the text, although it is
        // hidden at this moment.
        auto* noText = bar.ControlAs<DuiLib::CLabelUI>(L"st_no_text", L"Label");
        EXPECT_EQ(text->GetTextColor(), c.textValue);
        EXPECT_EQ(noText->GetTextColor(), c.textValue);
        EXPECT_EQ(text->GetFont(), 24);
        EXPECT_EQ(noText->GetFont(), 24);
        EXPECT_EQ(bar.Control(L"centerLay")->GetBkColor(), c.background);
    }

    // Switched off, the bar says so.
    SetStyle([](SubtitleStyle& style) { style.isOpenSubtitles = false; });
    // The switch alone changes nothing on screen; the bar reads it when the frame is shown again.
    bar_.ShowFrame();
    EXPECT_FALSE(bar.IsControlVisible(L"list_lay"));
    EXPECT_TRUE(bar.IsControlVisible(L"st_no_text"));
    EXPECT_EQ(bar.Text(L"st_no_text"), GetLangString("st_no_text", L"未开启字幕"));
    EXPECT_EQ(bar.Control(L"st_wait_text")->GetFixedWidth(), GetLanguage() == "en-US" ? 60 : 56);
}

// Walks through the buttons in turn: bar to history, history back to bar, then closing each. The
// window's visibility and its own shown flag must agree at every step.
TEST_F(SubtitleWindows, TheButtonsHandOverBetweenBarAndHistoryAndKeysDoNothing) {
    CreateWindows();
    SubtitleHelper::GetInstance().PushFinalSubtitle(Line("line"));
    ShowBar();
    UiWindow bar(bar_.GetHWND());
    UiWindow pop(pop_.GetHWND());

    ASSERT_TRUE(bar.PressKey(VK_ESCAPE));
    // Lets whatever the key may have posted be handled, so a delayed close would be seen by the
    // check.
    driver_.Pump();
    EXPECT_TRUE(bar_.IsVisible()) << "Escape neither closes nor hides the bar";

    ASSERT_TRUE(bar.Click(L"st_pop_btn"));
    EXPECT_FALSE(bar_.IsVisible());
    EXPECT_FALSE(bar_.IsShown());
    EXPECT_TRUE(pop_.IsVisible());
    EXPECT_TRUE(pop_.IsShown());
    // The choice of the history is kept in the global style, and returning to the bar clears it
    // again.
    EXPECT_TRUE(gdata::GlobalData::getInstance().getSubtitleStyle().isShowPopSubtitles);
    RECT owner{};
    GetWindowRect(meetingWindow_, &owner);
    RECT rc = pop.Rect();
    // Centres are compared and not edges, so the test does not depend on the size the skin gives
    // the window.
    EXPECT_EQ((rc.left + rc.right) / 2, (owner.left + owner.right) / 2) << "centred over the meeting window";
    EXPECT_EQ((rc.top + rc.bottom) / 2, (owner.top + owner.bottom) / 2);

    ASSERT_TRUE(pop.PressKey(VK_ESCAPE));
    driver_.Pump();
    EXPECT_TRUE(pop_.IsVisible());

    ASSERT_TRUE(pop.Click(L"st_fixed_btn"));
    EXPECT_FALSE(pop_.IsVisible());
    EXPECT_FALSE(pop_.IsShown());
    EXPECT_TRUE(bar_.IsVisible());
    EXPECT_TRUE(bar_.IsShown());
    EXPECT_FALSE(gdata::GlobalData::getInstance().getSubtitleStyle().isShowPopSubtitles);
    EXPECT_EQ(BarRect(), Rect(100, 588, 1280, 122));

    ASSERT_TRUE(bar.Click(L"st_close_btn"));
    EXPECT_FALSE(bar_.IsVisible());
    EXPECT_FALSE(bar_.IsShown());

    // Both windows are hidden at this point, so the history is opened directly to reach its close
    // button.
    pop_.ShowWindow(true);
    pop_.ShowCentered();
    ASSERT_TRUE(pop.Click(L"st_pop_close_btn"));
    EXPECT_FALSE(pop_.IsVisible());
    EXPECT_FALSE(pop_.IsShown());
}

// Every height fits 49 plus 20 pixels for each line of text, with up to 39 characters to a line.
// So 39 characters make one line (69), 40 make two (89), 100 make three (109) and 200 make six
// (169); an empty text adds none.
TEST_F(SubtitleWindows, AHistoryItemIsAsHighAsItsMeasuredText) {
    CreateWindows();
    // The item's words use the 20-pixel font: 10 pixels a character.
    struct Case {
        size_t characters;
        int height;
    } cases[] = {{0, 49}, {39, 69}, {40, 89}, {100, 109}, {200, 169}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        pop_.AddSubtitleItem(Line(std::string(c.characters, 'a')));
        // The new item is the last in the list, since lines are added at the end.
        DuiLib::CControlUI* item = List()->GetItemAt(List()->GetCount() - 1);
        EXPECT_EQ(item->GetFixedHeight(), c.height);
    }
    DuiLib::CControlUI* last = List()->GetItemAt(List()->GetCount() - 1);
    UiWindow pop(pop_.GetHWND());
    // Each item repeats the same control names, so the search has to start from this item and not
    // from the window.
    EXPECT_EQ(pop.Manager()->FindSubControlByName(last, L"item_time")->GetText(), L"9:05");
    EXPECT_EQ(pop.Manager()->FindSubControlByName(last, L"item_ctx")->GetText(), std::wstring(200, L'a'));
}

// Fills the list one line past its limit, then checks when a new line may move the view: not
// within three seconds of the user's scrolling, but after four.
TEST_F(SubtitleWindows, TheHistoryKeeps3000LinesAndScrollsToTheNewestUnlessTheUserJustScrolled) {
    CreateWindows();
    for (int i = 0; i < 3001; ++i)
        pop_.AddSubtitleItem(Line(std::to_string(i)));
    ASSERT_EQ(List()->GetCount(), 3000);
    UiWindow pop(pop_.GetHWND());
    EXPECT_EQ(pop.Manager()->FindSubControlByName(List()->GetItemAt(0), L"item_ctx")->GetText(), L"1");

    // The range is every item's height and the first item's once more; the list is at its end.
    const int itemHeight = List()->GetItemAt(0)->GetFixedHeight();
    EXPECT_EQ(List()->GetScrollRange().cy, 3001 * itemHeight);
    EXPECT_EQ(List()->GetScrollPos().cy, List()->GetScrollRange().cy);

    pop_.ShowWindow(true);
    pop_.ShowCentered();
    pop_.now = 1700000100;
    // The wheel is what counts as scrolling by the user and starts the pause. The position is then
    // set to the very top so that any later jump is plain to see.
    ASSERT_TRUE(pop.Wheel(L"st_pop_list", 120));
    List()->SetScrollPos(SIZE{0, 0});
    pop_.now += 3;
    pop_.AddSubtitleItem(Line("three seconds later"));
    EXPECT_EQ(List()->GetScrollPos().cy, 0) << "the user's place is kept";
    // One second more makes four since the wheel, and the next line takes the view to the end
    // again.
    pop_.now += 1;
    pop_.AddSubtitleItem(Line("four seconds later"));
    EXPECT_EQ(List()->GetScrollPos().cy, List()->GetScrollRange().cy);
    // Guards the check above, which would also hold if both the position and the range were 0.
    EXPECT_GT(List()->GetScrollPos().cy, 0);
}

TEST_F(SubtitleWindows, TheHistoryShowsTheLayoutThatFitsTheSwitchAndItsLines) {
    CreateWindows();
    UiWindow pop(pop_.GetHWND());
    pop_.ShowWindow(true);
    EXPECT_EQ(pop.Text(L"st_pop_title"), GetLangString("st_pop_title", L"实时字幕"));
    EXPECT_EQ(pop.Text(L"st_pop_stop_lb"), GetLangString("st_pop_stop_lb", L"字幕功能已被主持人停用"));
    EXPECT_EQ(pop.Control(L"st_pop_wait_text")->GetFixedWidth(), GetLanguage() == "en-US" ? 60 : 56);

    // The first two fields are the situation and the other four the visibility expected of each
    // part. The cases without lines must come first, because a line once added stays in the list
    // for the rest of the test.
    struct Case {
        bool switchOn;
        bool withLines;
        bool empty, list, wait, stopped;
    } cases[] = {
        {true, false, false, false, true, false},
        {false, false, true, false, false, true},  // not the host: the host switched them off
        {true, true, false, true, false, false},
        {false, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.switchOn) + " " + std::to_string(c.withLines));
        SetStyle([&](SubtitleStyle& style) { style.isOpenSubtitles = c.switchOn; });
        if (c.withLines && List()->GetCount() == 0)
            pop_.AddSubtitleItem(Line("a line"));
        // The layout is chosen when the window is shown, so this call is needed after each change
        // of the switch or the lines.
        pop_.ShowCentered();
        EXPECT_EQ(pop.IsControlVisible(L"st_pop_no_lay"), c.empty);
        EXPECT_EQ(pop.IsControlVisible(L"st_pop_list_lay"), c.list);
        EXPECT_EQ(pop.IsControlVisible(L"st_pop_wait"), c.wait);
        EXPECT_EQ(pop.IsControlVisible(L"st_pop_stop_lay"), c.stopped);
    }
}

// Windows destroys owned windows together with their owner, so both subtitle windows go when the
// meeting's window does. The frame objects live on as members and must cope with having no window.
TEST_F(SubtitleWindows, BothGoWithTheMeetingWindow) {
    CreateWindows();
    ShowBar();
    ASSERT_TRUE(meeting_->LeaveMeeting());
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(meetingWindow_); }));
    EXPECT_FALSE(bar_.IsVisible());
    // The handles are cleared and not left pointing at destroyed windows, which is how later calls
    // can tell that nothing is there.
    EXPECT_EQ(bar_.GetHWND(), nullptr);
    EXPECT_EQ(pop_.GetHWND(), nullptr);
    bar_.DockToMeetingWindow();  // nothing left to place
    // A line can still arrive after the meeting has ended. There is no result to compare; the test
    // passes if these calls return.
    bar_.SetSubtitleText(Line("late"));
    pop_.AddSubtitleItem(Line("late"));
}

}  // namespace
