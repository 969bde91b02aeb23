/*
 * Runs dialogs modally on screens, monitors and a clock that the tests control, then checks where
 * each dialog lands, when it closes and which code it returns; the last part covers the rich text
 * control and the caret calls it makes. A modal call does not return until its dialog closes, so a
 * test first registers an action with driver_.WhenModal. The action runs while the dialog is up,
 * records its place and closes it or moves the clock on, and the recorded values are checked once
 * the call is back. Screen settings outlive a window, so the DialogFrame tests rely on the base
 * fixture's TearDown to reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net/BusinessLogic.h"
#include "platform/duilib/SkinFixture.h"
#include "ui/DialogFrameFixture.h"
#include "ui/dialogs/AlertWnd.h"
#include "ui/dialogs/RichTextUI.h"
#include "ui/dialogs/ShowModalCentered.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/testing/Carets.h"
#include "win32/testing/ManualClock.h"

namespace {

using DuiLib::testing::UiWindow;
using uitest::PlainWnd;
using namespace std::chrono_literals;

// Takes a size rather than the far corner, so the tables below read as position and size. The
// right and bottom edges are exclusive: Rect(3200, 100, 900, 700) ends at x 4100 and y 800.
RECT Rect(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

POINT TopLeft(const RECT& rc) {
    return POINT{rc.left, rc.top};
}

class DialogFrame : public uitest::DialogFrameTest {};

// The steps are not linear: 144 is taken as it is, 216 goes up to 240, and 384 comes down to 336,
// the same value 312 gets. The toast's 360 pixel width follows the window's DPI and not the
// monitor's, so on the 216 DPI monitor it is 360 * 240 / 96 = 900 pixels wide.
TEST_F(DialogFrame, EveryWindowScalesToTheMainMonitorsDpiByTheRule) {
    struct Case {
        UINT monitorDpi;
        int windowDpi;
    } cases[] = {{96, 96}, {144, 144}, {216, 240}, {264, 288}, {312, 336}, {384, 336}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitorDpi);
        // Must come before Create, because the window is expected to have its DPI and its scaled
        // size as soon as it is created.
        win32::testing::SetScreen(3840, 2160, c.monitorDpi);
        AlertWnd toast(L"text", 2000);
        ASSERT_NE(toast.Create(nullptr, L"AlertWnd", kDialogStyle, kDialogExStyle), nullptr);
        UiWindow window(toast.GetHWND());
        EXPECT_EQ(window.Manager()->GetDPI(), c.windowDpi);
        RECT rc = window.Rect();
        EXPECT_EQ(rc.right - rc.left, 360 * c.windowDpi / 96) << "the window grows with its DPI";
        DestroyWindow(toast.GetHWND());
    }

    win32::testing::SetSystemVersion(5, 1);  // Windows XP: nothing is scaled
    // The monitor is put at 144 DPI on purpose. The loop above shows that this normally gives a
    // 144 DPI window, so the 96 expected below can only come from the system version.
    win32::testing::SetScreen(1920, 1080, 144);
    AlertWnd toast(L"text", 2000);
    ASSERT_NE(toast.Create(nullptr, L"AlertWnd", kDialogStyle, kDialogExStyle), nullptr);
    EXPECT_EQ(UiWindow(toast.GetHWND()).Manager()->GetDPI(), 96);
    DestroyWindow(toast.GetHWND());
}

// Timeline in manual clock time: three steps of 500 ms, then 499 ms, bring it to 1999 ms with the
// toast still open, and the last millisecond closes it. The other window's 500 ms timer has ticked
// at 500, 1000 and 1500 by then, and its fourth tick falls on the same 2000 ms as the close.
TEST_F(DialogFrame, AToastClosesItselfAfterItsTimeWhileOtherWindowsKeepWorking) {
    win32::testing::ManualClock clock;
    PlainWnd other(L"OtherWnd", L"AlertWnd.xml");
    ASSERT_TRUE(other.Open(nullptr, Rect(0, 0, 300, 100)));
    SetTimer(other.GetHWND(), 9, 500, nullptr);

    AlertWnd toast(L"已保存", 2000);
    ASSERT_NE(toast.Create(nullptr, L"AlertWnd", kDialogStyle, kDialogExStyle), nullptr);
    bool sawItOpen = false;
    // Registered before ShowModal, which blocks until the toast is gone. The clock moves only
    // inside this action, so without it the toast would have no way to reach its 2000 ms.
    driver_.WhenModal(L"AlertWnd", [&](UiWindow& window) {
        EXPECT_EQ(window.Text(L"lbl_msg"), L"已保存");
        EXPECT_TRUE(window.ExStyle() & WS_EX_TOOLWINDOW) << "no task-bar button";
        EXPECT_TRUE(window.ExStyle() & WS_EX_TOPMOST) << "above other windows";
        RECT rc = window.Rect();
        EXPECT_EQ(rc.left, (1920 - 360) / 2) << "centred on the screen: the toast has no owner";
        // Pumps after each step so that every timer tick is delivered as a message of its own.
        // PlainWnd counts WM_TIMER messages, not elapsed time.
        for (int step = 0; step < 3; ++step) {
            clock.Advance(500ms);
            driver_.Pump();
        }
        clock.Advance(499ms);
        driver_.Pump();
        sawItOpen = window.IsOpen();
        EXPECT_EQ(other.timerTicks, 3) << "the other window's timer fires while the toast runs";
        clock.Advance(1ms);
        driver_.Pump();
        EXPECT_FALSE(window.IsOpen()) << "closed at 2000 ms";
    });
    UINT code = toast.ShowModal();
    EXPECT_TRUE(sawItOpen);
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_DEFAULT));
    EXPECT_EQ(other.timerTicks, 4);
    // No action left over means the lambda really ran; otherwise its expectations would have been
    // skipped in silence.
    EXPECT_EQ(driver_.PendingActions(), 0u);
    DestroyWindow(other.GetHWND());
}

// A 500 x 300 dialog run over its owner, on the default screen (work area 0,0-1920,1040)
// or a second monitor to its right.
TEST_F(DialogFrame, CenterWindowOnMonitorUsesTheOwnersMonitorWhenTheOwnerCannotHoldTheDialog) {
    // Each axis is decided separately. Over the owner, x is 100 + (900 - 500) / 2 = 300. An owner
    // 400 wide cannot hold the 500 wide dialog, so x becomes (1920 - 500) / 2 = 710 while y stays
    // at the owner's 300. In the last row the owner is exactly as tall as the dialog, which still
    // counts as holding it, so y is 100. An owner past the left edge is still centred on: -200 +
    // 200 = 0.
    struct Case {
        const char* what;
        RECT owner;
        POINT expected;
    } cases[] = {
        {"over the owner", Rect(100, 100, 900, 700), {300, 300}},
        {"owner narrower than the dialog", Rect(100, 100, 400, 700), {710, 300}},
        {"owner's right edge beyond its monitor's work area", Rect(3200, 100, 900, 700), {2630, 300}},
        {"owner's bottom edge beyond the work area", Rect(100, 600, 900, 700), {300, 370}},
        {"owner sticking out to the left", Rect(-200, 100, 900, 700), {0, 300}},
        {"owner on the second monitor, narrower", Rect(2000, 100, 300, 300), {2630, 100}},
    };
    // The work areas are shorter than the monitors so that the two can be told apart: the bottom
    // edge row expects (1040 - 300) / 2 = 370, where the full height would give 390. The second
    // monitor starts at x 1920, which makes its centred x 1920 + 710 = 2630.
    win32::testing::SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), 96, true},
                                 {Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1050), 96, false}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainWnd owner(L"OwnerWnd", L"AlertWnd.xml");
        ASSERT_TRUE(owner.Open(nullptr, c.owner));
        PlainWnd dialog(L"DialogWnd", L"AlertWnd.xml");
        ASSERT_TRUE(dialog.Open(owner.GetHWND(), Rect(0, 0, 500, 300)));
        // A start value that no row expects, so the checks after the modal call fail if the action
        // never ran.
        POINT placed{-1, -1};
        driver_.WhenModal(L"DialogWnd", [&](UiWindow& window) {
            placed = TopLeft(window.Rect());
            EXPECT_EQ(window.Rect().right - window.Rect().left, 500);
            // Posted rather than sent, so the close is handled after this action has returned.
            // Closing this way makes the modal call return 0.
            PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(CBusinessLogic::CenterWindowOnMonitor(owner.GetHWND(), &dialog), 0u);
        EXPECT_EQ(placed.x, c.expected.x);
        EXPECT_EQ(placed.y, c.expected.y);
        DestroyWindow(owner.GetHWND());
    }
}

// A monitor that answers nothing (unplugged since its handle was taken): the dialog is
// centred on the primary monitor's work area rather than placed from unread memory.
TEST_F(DialogFrame, CenterWindowOnMonitorFallsBackToThePrimaryMonitorWhenTheOwnersCannotBeRead) {
    win32::testing::SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), 96, true},
                                 {Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1050), 96, false}});
    PlainWnd owner(L"OwnerWnd", L"AlertWnd.xml");
    ASSERT_TRUE(owner.Open(nullptr, Rect(2000, 100, 300, 300)));
    PlainWnd dialog(L"DialogWnd", L"AlertWnd.xml");
    ASSERT_TRUE(dialog.Open(owner.GetHWND(), Rect(0, 0, 500, 300)));
    POINT placed{-1, -1};
    driver_.WhenModal(L"DialogWnd", [&](UiWindow& window) {
        placed = TopLeft(window.Rect());
        PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
    });
    // Switched on only after both windows are open, so that the failure meets the centring call
    // and not the setup. With a readable monitor this owner gives x 2630, as in the table above;
    // here x is the primary's (1920 - 500) / 2 = 710. The owner is as tall as the dialog, so y
    // still comes from the owner.
    win32::testing::FailMonitorInfoCalls(1);
    EXPECT_EQ(CBusinessLogic::CenterWindowOnMonitor(owner.GetHWND(), &dialog), 0u);
    win32::testing::FailMonitorInfoCalls(0);
    EXPECT_EQ(placed.x, 710);
    EXPECT_EQ(placed.y, 100);
    DestroyWindow(owner.GetHWND());
}

// The same dialog run over the calling window on the 1920 x 1080 primary screen.
TEST_F(DialogFrame, ShowModalCenteredFallsBackToThePrimaryScreenAndClampsRightAndBottom) {
    // This function measures against the full screen, not the work area: the minimised row expects
    // y (1080 - 300) / 2 = 390. Centring on the caller at 1500 gives x 1700, which would end at
    // 2200, so x is pulled back to 1920 - 500 - 1 = 1419; the bottom edge likewise gives 1080 -
    // 300 - 1 = 779. The left side is not clamped, so -300 + 200 stays -100.
    struct Case {
        const char* what;
        RECT caller;
        bool minimised;
        POINT expected;
    } cases[] = {
        {"over the caller", Rect(100, 100, 900, 700), false, {300, 300}},
        {"minimised caller at -32000", Rect(100, 100, 900, 700), true, {710, 390}},
        {"crossing the right edge", Rect(1500, 100, 900, 700), false, {1419, 300}},
        {"crossing the bottom edge", Rect(100, 700, 900, 700), false, {300, 779}},
        {"partly left of the screen", Rect(-300, 100, 900, 700), false, {-100, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainWnd caller(L"OwnerWnd", L"AlertWnd.xml");
        ASSERT_TRUE(caller.Open(nullptr, c.caller));
        if (c.minimised) {
            ShowWindow(caller.GetHWND(), SW_MINIMIZE);
            // Confirms the premise of the row: Windows parks a minimised window at -32000, and
            // centring on that place would put the dialog out of sight.
            ASSERT_EQ(UiWindow(caller.GetHWND()).Rect().left, -32000);
        }
        PlainWnd dialog(L"DialogWnd", L"AlertWnd.xml");
        ASSERT_TRUE(dialog.Open(caller.GetHWND(), Rect(0, 0, 500, 300)));
        POINT placed{-1, -1};
        driver_.WhenModal(L"DialogWnd", [&](UiWindow& window) {
            placed = TopLeft(window.Rect());
            // Closes with a code of its own, unlike the WM_CLOSE tests above, to show that
            // ShowModalCentered hands the dialog's close code back to its caller.
            dialog.Close(CLOSE_CODE_ACCEPT);
        });
        EXPECT_EQ(ShowModalCentered(caller.GetHWND(), dialog), static_cast<UINT>(CLOSE_CODE_ACCEPT));
        EXPECT_EQ(placed.x, c.expected.x);
        EXPECT_EQ(placed.y, c.expected.y);
        DestroyWindow(caller.GetHWND());
    }
}

// Lets the skin's rich text tags reach CreateRichTextControl and keeps a record of each
// notification as "type:control name", for instance "setfocus:r1", before the base class handles
// it.
class RichTextWnd : public PlainWnd {
public:
    using PlainWnd::PlainWnd;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override { return CreateRichTextControl(pstrClass); }
    void Notify(DuiLib::TNotifyUI& msg) override {
        notes.push_back(msg.sType + L":" + msg.pSender->GetName());
        PlainWnd::Notify(msg);
    }
    std::vector<std::wstring> notes;
};

// A window of three rich texts from a skin of its own.
class RichTextTest : public ::testing::Test {
protected:
    // The archive must be written, zipped and registered under the same password before Create,
    // which reads the skin from it. The caret log is cleared last, so that a test counts only the
    // calls it causes itself.
    void SetUp() override {
        folder_.Write("About.xml", R"(<Window size="300,300"><VerticalLayout>
        <RichText name="r1" text="one"/><RICHTEXT name="r2"/><richText name="r3"/><ChartCtrlUI name="chart"/>
      </VerticalLayout></Window>)");
        folder_.Zip("Test.zip", "pw");
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        DuiLib::CPaintManagerUI::SetResourcePath(folder_.Path().wstring().c_str());
        ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(L"Test.zip", false, L"pw"));
        ASSERT_NE(wnd_.Create(nullptr, L"", kDialogStyle, kDialogExStyle), nullptr);
        win32::testing::ClearCaretCalls();
    }
    void TearDown() override {
        DestroyWindow(wnd_.GetHWND());
        win32::testing::ClearCaretCalls();
    }

    // The caret calls since the last clear, as "hide <window>" / "show <window>", the window
    // named "this" when it is the rich texts' window.
    std::vector<std::string> CaretCalls() const {
        std::vector<std::string> calls;
        for (const win32::testing::CaretCall& call : win32::testing::CaretCalls()) {
            calls.push_back(std::string(call.show ? "show " : "hide ") +
                            (call.window == wnd_.GetHWND() ? "this" : "other"));
        }
        return calls;
    }

    // Declared before wnd_ and therefore destroyed after it, so the folder with the archive
    // outlives the window built from it.
    duitest::TempFolder folder_;
    DuiLib::testing::UiDriver driver_;
    RichTextWnd wnd_{L"AboutUsWnd", L"About.xml"};
};

TEST_F(RichTextTest, TheTagInAnyCaseMakesACaretlessRichTextThatStillTakesClicks) {
    UiWindow window(wnd_.GetHWND());
    for (LPCTSTR name : {L"r1", L"r2", L"r3"}) {
        SCOPED_TRACE(std::wstring(name));
        DuiLib::CControlUI* control = window.Control(name);
        ASSERT_NE(control, nullptr);
        EXPECT_NE(dynamic_cast<CRichTextUI*>(control), nullptr);
        EXPECT_STREQ(control->GetClass(), L"RichEditUI");
        EXPECT_EQ(control->GetInterface(L"WKEWebkit"), static_cast<void*>(control));
        EXPECT_EQ(control->GetInterface(L"wkewebkit"), nullptr) << "the interface name is exact";
        EXPECT_EQ(control->GetInterface(L"RichEdit"), nullptr) << "it answers as a plain control";
        EXPECT_NE(control->GetInterface(L"Control"), nullptr);
    }
    // The factory makes nothing for a tag it does not know, and the rest of the layout is still
    // built around the gap.
    EXPECT_EQ(window.Control(L"chart"), nullptr);

    ASSERT_TRUE(window.Click(L"r1"));
    EXPECT_TRUE(window.HasFocus(L"r1")) << "the text can still be selected";
    EXPECT_NE(std::find(wnd_.notes.begin(), wnd_.notes.end(), L"setfocus:r1"), wnd_.notes.end());
    // Each of the three rich texts hides the window's caret again for each of the click's
    // three mouse messages (move, press, release); nothing shows it.
    EXPECT_EQ(CaretCalls(), std::vector<std::string>(9, "hide this"));
}

// The rich edit's own handling runs first; then mouse messages (WM_MOUSEMOVE to
// WM_XBUTTONDBLCLK) and WM_SETCURSOR hide the caret of the control's window. Always 0.
TEST_F(RichTextTest, MessageHandlerHidesTheCaretForMouseMessagesAndSetCursorOnly) {
    // The rows sit on both sides of the range's ends: WM_MOUSEMOVE - 1 is just below it, and
    // WM_MOUSEHWHEEL directly follows WM_XBUTTONDBLCLK. WM_SETCURSOR lies outside the range and
    // needs its own condition.
    struct Case {
        UINT message;
        bool hides;
    } cases[] = {
        {WM_MOUSEMOVE, true}, {WM_LBUTTONDOWN, true},    {WM_MOUSEWHEEL, true},   {WM_XBUTTONDBLCLK, true},
        {WM_SETCURSOR, true}, {WM_MOUSEMOVE - 1, false}, {WM_MOUSEHWHEEL, false}, {WM_KEYDOWN, false},
        {WM_TIMER, false},    {WM_SIZE, false},
    };
    auto* rich = static_cast<CRichTextUI*>(UiWindow(wnd_.GetHWND()).Control(L"r2"));
    ASSERT_NE(rich, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        win32::testing::ClearCaretCalls();
        bool handled = false;
        EXPECT_EQ(rich->MessageHandler(c.message, 0, 0, handled), 0);
        EXPECT_FALSE(handled) << "mouse input goes on to the controls";
        EXPECT_EQ(CaretCalls(), c.hides ? std::vector<std::string>{"hide this"} : std::vector<std::string>{});
    }

    // Typing into the focused one still edits it: the rich edit's handling took the key.
    UiWindow window(wnd_.GetHWND());
    // The click gives r2 the focus it needs to accept a character. It also hides the caret several
    // times, so the log is cleared afterwards, or the check that typing causes no caret call would
    // fail.
    ASSERT_TRUE(window.Click(L"r2"));
    win32::testing::ClearCaretCalls();
    bool handled = false;
    EXPECT_EQ(rich->MessageHandler(WM_CHAR, L'x', 0, handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(rich->GetText(), L"x");
    EXPECT_TRUE(CaretCalls().empty());

    // The window's own WM_SETCURSOR reaches all three.
    SendMessageW(wnd_.GetHWND(), WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd_.GetHWND()), 0);
    EXPECT_EQ(CaretCalls(), std::vector<std::string>(3, "hide this"));
}

}  // namespace
