/*
 * Runs real DuiLib windows through their whole life: creation from skins held as text in the
 * program, input, modal runs, timers, placement and scaling. A RecordingWnd logs what its handlers
 * are called with, and UiWindow acts as the user on a window handle. ShowModal returns only after
 * the dialog has closed, so the steps for a modal run are registered with driver_.WhenModal
 * beforehand and carried out inside the run. Work that goes through the message queue shows its
 * effect only after driver_.Pump().
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/duilib/WindowFixture.h"
#include "win32/Win32.h"
#include "win32/testing/ManualClock.h"

namespace {

using namespace DuiLib;
using DuiLib::testing::UiWindow;
using duitest::kPopupExStyle;
using duitest::kPopupStyle;
using duitest::RecordingWnd;

// Several tests calculate with this skin's numbers: the 400 by 200 window and the button row of
// height 50. RichText is in it as the one tag that the library passes to the window's
// CreateControl, so changing tags or sizes here changes expected values below.
const char kDialog[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,200">
  <VerticalLayout name="root">
    <HorizontalLayout height="40">
      <Label name="title_label" text="Title"/>
      <Button name="closebtn" width="40"/>
    </HorizontalLayout>
    <Label name="lbl_msg" text="message"/>
    <RichText name="rich"/>
    <HorizontalLayout height="50">
      <Button name="accept_btn" text="OK"/>
      <Button name="cancel_btn" text="Cancel"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

const char kOwner[] = R"(<Window size="800,600"><VerticalLayout name="root"/></Window>)";

// Skins are found by the names given here; a name outside this list, such as Missing.xml, has no
// skin to load.
class DialogWindowTest : public duitest::WindowTest {
protected:
    void SetUp() override { UseSkins({{"Dialog.xml", kDialog}, {"Owner.xml", kOwner}}); }
};

// A dialog over a window that owns it, both created; both go with the object.
struct OwnedDialog {
    // The owner comes first because its handle is an argument of the dialog's creation. A
    // constructor cannot use ASSERT macros, so failures are left for IsOpen, which each test
    // asserts before going on.
    OwnedDialog() {
        owner.Create(nullptr, L"", kPopupStyle, kPopupExStyle);
        dialog.Create(owner.GetHWND(), L"", kPopupStyle, kPopupExStyle);
    }
    // Windows destroys owned windows together with their owner, so one call is enough, also when
    // the dialog has already closed. The body runs before the members are destroyed, so both
    // RecordingWnd objects still exist while their windows receive the last messages.
    ~OwnedDialog() { DestroyWindow(owner.GetHWND()); }
    bool IsOpen() const { return IsWindow(owner.GetHWND()) && IsWindow(dialog.GetHWND()); }

    RecordingWnd owner{L"TestOwner", L"Owner.xml"};
    RecordingWnd dialog{L"TestDialog", L"Dialog.xml"};
};

TEST_F(DialogWindowTest, CreateLoadsTheSkinAsksForUnknownTagsThenInitsBeforeReturning) {
    RecordingWnd wnd(L"TestDialog", L"Dialog.xml");
    // The hook has to be set before Create, since InitWindow runs inside that call.
    wnd.onInit = [](RecordingWnd& self) {
        // The layout is there when InitWindow runs; a name the skin lacks is null.
        EXPECT_NE(self.Manager().FindControl(L"lbl_msg"), nullptr);
        EXPECT_EQ(self.Manager().FindControl(L"no_such_label"), nullptr);
    };
    ASSERT_NE(wnd.Create(nullptr, L"Dialog", kPopupStyle, kPopupExStyle), nullptr);
    // The exact list also shows that the tags the library knows, such as Label and Button, never
    // ask CreateControl, and that the question comes before InitWindow.
    EXPECT_EQ(wnd.events, (std::vector<std::wstring>{L"CreateControl:RichText", L"InitWindow"}));
    // The tag nobody made is left out; the window works with what its skin has.
    EXPECT_EQ(wnd.Manager().FindControl(L"rich"), nullptr);
    UiWindow window(wnd.GetHWND());
    RECT rc = window.Rect();
    EXPECT_EQ(rc.right - rc.left, 400);
    EXPECT_EQ(rc.bottom - rc.top, 200);
    EXPECT_EQ(window.Title(), L"Dialog");
    EXPECT_TRUE(window.Click(L"accept_btn")) << "layout gives the button an area to click";
    DestroyWindow(wnd.GetHWND());
}

// Creation fails in two ways: the skin's name is unknown, or the resource zip was refused. In the
// second case even Dialog.xml, which loads elsewhere in these tests, no longer gives a window, so
// a failed SetResourceZip does not leave the earlier skins in use.
TEST_F(DialogWindowTest, ASkinThatDoesNotLoadFailsTheCreation) {
    RecordingWnd missing(L"TestDialog", L"Missing.xml");
    EXPECT_EQ(missing.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    EXPECT_TRUE(missing.events.empty()) << "InitWindow must not run";

    EXPECT_FALSE(CPaintManagerUI::SetResourceZip(L"Skin.zip", false, L"not-the-password"));
    RecordingWnd locked(L"TestDialog", L"Dialog.xml");
    EXPECT_EQ(locked.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
}

// How a modal dialog ends, and the code its opener gets.
TEST_F(DialogWindowTest, ModalRunReturnsTheCloseCodeAndTheLibrarysOwnCloseGivesZero) {
    // Each close action runs inside the modal loop, and expected is what ShowModal then returns.
    // Only the last case passes a code of its own, 305; the other four leave the code at 0.
    struct Case {
        const char* how;
        std::function<void(UiWindow&, RecordingWnd&)> close;
        UINT expected;
    } cases[] = {
        {"closebtn", [](UiWindow& w, RecordingWnd&) { EXPECT_TRUE(w.Click(L"closebtn")); }, 0},
        {"Escape", [](UiWindow& w, RecordingWnd&) { EXPECT_TRUE(w.PressKey(VK_ESCAPE)); }, 0},
        {"plain WM_CLOSE", [](UiWindow& w, RecordingWnd&) { PostMessageW(w.Handle(), WM_CLOSE, 0, 0); }, 0},
        {"title bar close box", [](UiWindow& w, RecordingWnd&) { EXPECT_TRUE(w.CloseBox()); }, 0},
        {"Close(305) from a button",
         [](UiWindow& w, RecordingWnd& self) {
             // The handler is installed before the click that triggers it. It checks the sender as
             // well as the message type because clicks on other buttons arrive at the same
             // handler.
             self.onNotify = [&self](TNotifyUI& msg) {
                 if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender->GetName() == L"accept_btn") {
                     self.Close(305);
                 }
             };
             EXPECT_TRUE(w.Click(L"accept_btn"));
         },
         305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new pair for each case, since the run destroys the dialog's window and it cannot be
        // shown again.
        OwnedDialog pair;
        ASSERT_TRUE(pair.IsOpen());
        RecordingWnd& owner = pair.owner;
        RecordingWnd& dialog = pair.dialog;
        // Without this flag a driver that never called the steps would let their expectations go
        // unchecked.
        bool ran = false;
        driver_.WhenModal(L"TestDialog", [&](UiWindow& window) {
            ran = true;
            EXPECT_FALSE(IsWindowEnabled(owner.GetHWND())) << "the owner is disabled while the dialog runs";
            EXPECT_FALSE(UiWindow(owner.GetHWND()).Click(L"root")) << "input to a disabled owner is refused";
            c.close(window, dialog);
        });
        EXPECT_EQ(dialog.ShowModal(), c.expected);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(IsWindow(dialog.GetHWND()));
        EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
    }
}

// Escape pressed in a modal dialog: the window's own handlers see the key before the
// library's close, which comes only when none of them took it. A dialog still open after
// the key is closed with 2.
TEST_F(DialogWindowTest, TheWindowsHandlersSeeAKeyBeforeTheLibrarysEscapeClose) {
    using Prepare = std::function<void(RecordingWnd&)>;
    const Prepare nothing = [](RecordingWnd&) {};
    const Prepare closeWithOne = [](RecordingWnd& w) {
        // Closing with 1 does not take the key, so the library's own Escape close, which gives 0,
        // still follows. The expected 1 therefore shows that the first code stands. A 3 would mean
        // that another key arrived.
        w.onCustomKey = [](RecordingWnd& self, WPARAM key) { self.Close(key == VK_ESCAPE ? 1 : 3); };
    };
    const std::vector<std::string> allStages = {"filter", "slot", "custom"};
    // The stages list where the key was seen, in order, up to the handler that took it. For
    // example, OnKeyDown taking it gives filter and slot, custom is never reached, the window
    // stays open, and the test's own Close(2) makes the result 2.
    struct Case {
        const char* how;
        Prepare prepare;
        bool posted;  // through the thread's queue and the modal loop, else the test driver
        std::vector<std::string> stages;
        UINT expected;
    } cases[] = {
        {"nobody takes it", nothing, false, allStages, 0},
        {"nobody takes it, from the queue", nothing, true, allStages, 0},
        {"HandleCustomMessage closes with 1 and passes it on", closeWithOne, false, allStages, 1},
        {"the same from the queue", closeWithOne, true, allStages, 1},
        {"HandleCustomMessage takes it", [](RecordingWnd& w) { w.takeKeysAt = {"custom"}; }, false, allStages,
         2},
        {"OnKeyDown takes it",
         [](RecordingWnd& w) { w.takeKeysAt = {"slot"}; },
         false,
         {"filter", "slot"},
         2},
        {"the pre-message filter takes it",
         [](RecordingWnd& w) { w.takeKeysAt = {"filter"}; },
         false,
         {"filter"},
         2},
        {"HandleMessage swallows every key-down",
         [](RecordingWnd& w) { w.swallowKeyDown = true; },
         true,
         {"filter", "HandleMessage"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OwnedDialog pair;
        ASSERT_TRUE(pair.IsOpen());
        RecordingWnd& dialog = pair.dialog;
        c.prepare(dialog);
        driver_.WhenModal(L"TestDialog", [&](UiWindow& window) {
            if (c.posted) {
                ASSERT_TRUE(PostMessageW(window.Handle(), WM_KEYDOWN, VK_ESCAPE, 1));
                driver_.Pump();
            } else {
                EXPECT_TRUE(window.PressKey(VK_ESCAPE));
                // Pumping here lets everything the key put in the queue run before the stages and
                // the window's state are read.
                driver_.Pump();
            }
            EXPECT_EQ(dialog.keyStages, c.stages);
            // Closing only an open window keeps the code of an earlier close, and without this the
            // cases in which the key was taken would never leave ShowModal.
            if (window.IsOpen()) {
                dialog.Close(2);
            }
        });
        EXPECT_EQ(dialog.ShowModal(), c.expected);
        EXPECT_TRUE(pair.owner.keyStages.empty()) << "the owner's handlers see nothing of its dialog's keys";
    }
}

// The key is posted to a plain child window whose procedure is DefWindowProcW, so the dialog can
// learn of it only through the filter that looks at messages before they are dispatched. Taking it
// there also keeps Escape from going further.
TEST_F(DialogWindowTest, AChildWindowsKeysReachThePreMessageFilterOfTheWindowItLiesIn) {
    WNDCLASSEXW plain;
    plain.lpfnWndProc = DefWindowProcW;
    plain.lpszClassName = L"TestNativeChild";
    RegisterClassExW(&plain);
    RecordingWnd dialog(L"TestDialog", L"Dialog.xml");
    ASSERT_NE(dialog.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    HWND child = CreateWindowExW(0, L"TestNativeChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                 dialog.GetHWND(), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    dialog.takeKeysAt = {"filter"};
    ASSERT_TRUE(PostMessageW(child, WM_KEYDOWN, VK_ESCAPE, 1));
    driver_.Pump();
    EXPECT_EQ(dialog.keyStages, (std::vector<std::string>{"filter"}));
    DestroyWindow(dialog.GetHWND());
}

// With keepOnClose set, a close hides the window but leaves its handle valid, so it can be closed
// again. The second close, with the flag off, destroys it, which is why the test needs no
// DestroyWindow.
TEST_F(DialogWindowTest, AWindowThatHandlesItsCloseStaysOpen) {
    RecordingWnd wnd(L"TestDialog", L"Dialog.xml");
    wnd.keepOnClose = true;
    ASSERT_NE(wnd.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    wnd.Close(1);
    driver_.Pump();
    EXPECT_TRUE(IsWindow(wnd.GetHWND()));
    EXPECT_FALSE(IsWindowVisible(wnd.GetHWND()));
    wnd.keepOnClose = false;
    wnd.Close(1);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(wnd.GetHWND()));
}

TEST_F(DialogWindowTest, ControlTimersArriveAsTimerMessagesInsideModalRuns) {
    win32::testing::ManualClock clock;
    RecordingWnd wnd(L"TestDialog", L"Dialog.xml");
    ASSERT_NE(wnd.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    CControlUI* button = wnd.Manager().FindControl(L"accept_btn");
    driver_.WhenModal(L"TestDialog", [&](UiWindow&) {
        // The 7 is the control's own number for the timer. The id that travels in WM_TIMER is a
        // different one, checked at the end to be above 100.
        ASSERT_TRUE(wnd.Manager().SetTimer(button, 7, 1000));
        for (int second = 0; second < 3; ++second) {
            // One period at a time with a pump after each, because Windows merges WM_TIMER
            // messages that are still waiting; three periods in one step could arrive as a single
            // message.
            clock.Advance(std::chrono::milliseconds(1000));
            driver_.Pump();
        }
        EXPECT_EQ(wnd.timers.size(), 3u) << "every WM_TIMER reaches HandleCustomMessage";
        EXPECT_EQ(std::count(wnd.notes.begin(), wnd.notes.end(), L"timer:accept_btn"), 3);
        EXPECT_TRUE(wnd.Manager().KillTimer(button, 7));
        clock.Advance(std::chrono::milliseconds(3000));
        driver_.Pump();
        EXPECT_EQ(wnd.timers.size(), 3u);
        wnd.Close(2);
    });
    EXPECT_EQ(wnd.ShowModal(), 2u);
    ASSERT_FALSE(wnd.timers.empty());
    EXPECT_GT(wnd.timers[0], 100u) << "control timer ids stay clear of the windows' own ids";
}

TEST_F(DialogWindowTest, CenterWindowCentresOverTheOwnerOrOnTheWorkArea) {
    RecordingWnd owner(L"TestOwner", L"Owner.xml");
    ASSERT_NE(owner.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    // The owner gets a known position. The dialog's place follows from it: left is 100 + (800 -
    // 400) / 2 = 300 and top is 100 + (600 - 200) / 2 = 300.
    MoveWindow(owner.GetHWND(), 100, 100, 800, 600, FALSE);
    RecordingWnd dialog(L"TestDialog", L"Dialog.xml");
    ASSERT_NE(dialog.Create(owner.GetHWND(), L"", kPopupStyle, kPopupExStyle), nullptr);
    dialog.CenterWindow();
    RECT rc = UiWindow(dialog.GetHWND()).Rect();
    EXPECT_EQ(rc.left, 100 + (800 - 400) / 2);
    EXPECT_EQ(rc.top, 100 + (600 - 200) / 2);

    RecordingWnd alone(L"TestDialog", L"Dialog.xml");
    ASSERT_NE(alone.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    alone.CenterWindow();
    rc = UiWindow(alone.GetHWND()).Rect();
    // Without an owner the work area of 1920 by 1040 is used, which gives left 760 and top 420.
    EXPECT_EQ(rc.left, (1920 - 400) / 2);
    EXPECT_EQ(rc.top, (1040 - 200) / 2) << "the default work area leaves the task bar out";
    DestroyWindow(alone.GetHWND());
    DestroyWindow(owner.GetHWND());
}

// 144 against the normal 96 DPI is a factor of 1.5, so the skin's 400 by 200 becomes 600 by 300
// and the button row's 50 becomes 75.
TEST_F(DialogWindowTest, DpiComesFromTheScreenModelAndSetDpiScalesTheWindow) {
    win32::testing::SetScreen(2560, 1440, 144);
    EXPECT_EQ(CDPI::GetMainMonitorDPI(), 144);
    RecordingWnd wnd(L"TestDialog", L"Dialog.xml");
    wnd.onInit = [](RecordingWnd& self) { self.Manager().SetDPI(144); };
    ASSERT_NE(wnd.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
    EXPECT_EQ(wnd.Manager().GetDPI(), 144);
    RECT rc = UiWindow(wnd.GetHWND()).Rect();
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(rc.bottom - rc.top, 300);
    auto* bottom = static_cast<CControlUI*>(wnd.Manager().FindControl(L"accept_btn")->GetParent());
    // The layout is brought up to date first, because the row's height is a result of layout and
    // not read from the skin directly.
    wnd.Manager().UpdateLayout();
    EXPECT_EQ(bottom->GetHeight(), 75) << "fixed sizes follow the DPI";
    DestroyWindow(wnd.GetHWND());
}

}  // namespace
