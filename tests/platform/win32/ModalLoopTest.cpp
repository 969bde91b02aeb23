// The modal run a window library builds ShowModal on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using win32::RunModalLoop;
using win32::testing::PumpPending;
using win32test::Received;
using win32test::TestWindow;

// Sent to the window so that DestroyWindow runs inside its own handler: only the thread that owns
// a window can destroy it, and that thread is busy in the modal run.
constexpr UINT kDestroyYourself = WM_USER + 20;
constexpr UINT kOpenInner = WM_USER + 21;

// One way to end a modal run, with the result the run must then return. A close that has to come
// from another thread hands that thread back, so the test can join it.
struct CloseCase {
    const char* name;
    std::function<std::thread(HWND dialog)> close;  // runs before the modal run starts
    INT_PTR expected;
};

// A default-constructed thread is not joinable, so the joinable() check after the run skips it.
std::thread NoThread() {
    return std::thread();
}

TEST(ModalLoop, ReturnsTheWParamOfTheWmCloseThatClosedTheWindow) {
    const CloseCase cases[] = {
        {"posted WM_CLOSE with a code",
         [](HWND dialog) {
             PostMessageW(dialog, WM_CLOSE, 218, 0);
             return NoThread();
         },
         218},
        {"bare posted WM_CLOSE",
         [](HWND dialog) {
             PostMessageW(dialog, WM_CLOSE, 0, 0);
             return NoThread();
         },
         0},
        {"bare WM_CLOSE sent from another thread",
         [](HWND dialog) { return std::thread([dialog] { SendMessageW(dialog, WM_CLOSE, 0, 0); }); }, 0},
        {"destroyed without WM_CLOSE",
         [](HWND dialog) {
             PostMessageW(dialog, kDestroyYourself, 0, 0);
             return NoThread();
         },
         0},
        {"a handled WM_CLOSE keeps the window; the one that closes it counts",
         [](HWND dialog) {
             // Both messages wait in the queue before the run starts and arrive in posting order.
             // The handler answers 225 by hiding the window, and 18 then closes it, so the run
             // must return 18 and not the first code it saw.
             PostMessageW(dialog, WM_CLOSE, 225, 0);
             PostMessageW(dialog, WM_CLOSE, 18, 0);
             return NoThread();
         },
         18},
    };
    for (const CloseCase& c : cases) {
        TestWindow owner(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        TestWindow dialog(owner.hwnd());
        // Starts true and is only ever ANDed with the owner's state. It turns false as soon as one
        // message reaches the dialog while the owner is disabled, and it stays true if the run
        // never disables the owner.
        bool ownerEnabledDuringRun = true;
        dialog.OnMessage(
            [&](TestWindow& self, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                ownerEnabledDuringRun = ownerEnabledDuringRun && IsWindowEnabled(owner.hwnd());
                if (message == kDestroyYourself) {
                    DestroyWindow(self.hwnd());
                    return 0;
                }
                if (message == WM_CLOSE && wParam == 225) {  // not accepted: hide instead of closing
                    ShowWindow(self.hwnd(), SW_HIDE);
                    return 0;
                }
                // With no value returned, the message gets its usual handling, which for WM_CLOSE
                // destroys the window.
                return std::nullopt;
            });
        std::thread closer = c.close(dialog.hwnd());
        EXPECT_EQ(RunModalLoop(dialog.hwnd()), c.expected) << c.name;
        // Joining comes after the run because SendMessageW in that thread returns only once this
        // thread has handled the message; joining earlier would deadlock.
        if (closer.joinable())
            closer.join();
        EXPECT_FALSE(IsWindow(dialog.hwnd())) << c.name;
        EXPECT_FALSE(ownerEnabledDuringRun) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd())) << c.name;
        EXPECT_EQ(GetActiveWindow(), owner.hwnd()) << c.name << ": activation returns to the owner";
    }
}

// The outer run dispatches kOpenInner, whose handler starts the inner run, so the inner run sits
// on the stack above the outer one and has to return first. The trace records the order and the
// code of each return.
TEST(ModalLoop, NestedRunsUnwindInOrder) {
    struct Case {
        const char* name;
        bool closeOuterWhileInnerRuns;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"inner closes, then outer", false, {"inner returned 2", "outer returned 7"}},
        // Destroying the outer window destroys the inner one it owns first.
        {"outer closed while the inner runs", true, {"inner returned 0", "outer returned 9"}},
    };
    for (const Case& c : cases) {
        TestWindow main(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        TestWindow outer(main.hwnd());
        std::vector<std::string> trace;
        bool outerDisabledDuringInner = false;
        outer.OnMessage([&](TestWindow& self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != kOpenInner)
                return std::nullopt;
            auto inner = std::make_unique<TestWindow>(self.hwnd());
            inner->OnMessage([&](TestWindow&, UINT innerMessage, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (innerMessage == WM_CLOSE)
                    outerDisabledDuringInner = !IsWindowEnabled(outer.hwnd());
                return std::nullopt;
            });
            if (c.closeOuterWhileInnerRuns) {
                // The outer window's close is queued first, so the inner run is the one that
                // dispatches it. Destroying the outer window takes the inner one along, which ends
                // the inner run with 0, while code 9 must still reach the outer run further down
                // the stack.
                PostMessageW(self.hwnd(), WM_CLOSE, 9, 0);
                PostMessageW(inner->hwnd(), WM_CLOSE, 0, 0);
            } else {
                PostMessageW(inner->hwnd(), WM_CLOSE, 2, 0);
            }
            trace.push_back("inner returned " + std::to_string(RunModalLoop(inner->hwnd())));
            // The outer window is still there only when the inner one closed by itself; it then
            // gets its own close with code 7.
            if (IsWindow(self.hwnd()))
                PostMessageW(self.hwnd(), WM_CLOSE, 7, 0);
            return 0;
        });
        PostMessageW(outer.hwnd(), kOpenInner, 0, 0);
        trace.push_back("outer returned " + std::to_string(RunModalLoop(outer.hwnd())));
        EXPECT_EQ(trace, c.expected) << c.name;
        EXPECT_TRUE(IsWindowEnabled(main.hwnd())) << c.name;
        // When the outer window closes first, the inner one may be destroyed without seeing a
        // WM_CLOSE, so the flag proves nothing in that case.
        if (!c.closeOuterWhileInnerRuns) {
            EXPECT_TRUE(outerDisabledDuringInner) << c.name;
        }
    }
}

TEST(ModalLoop, AWmClosePostedFromInsideTheCloseHandlerIsDroppedWithTheWindow) {
    TestWindow dialog;
    dialog.OnMessage([](TestWindow& self, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE && wParam == 5) {
            EXPECT_TRUE(PostMessageW(self.hwnd(), WM_CLOSE, 0, 0));  // then closes as usual
        }
        return std::nullopt;
    });
    const HWND handle = dialog.hwnd();
    PostMessageW(handle, WM_CLOSE, 5, 0);
    // The close with code 5 is posted but not yet delivered, so clearing the log here still leaves
    // it to be counted once the run dispatches it.
    TestWindow::ClearGlobalLog();
    EXPECT_EQ(RunModalLoop(handle), 5);
    // Gives a leftover second WM_CLOSE the chance to be delivered, which would raise the count to
    // 2.
    PumpPending();
    int closes = 0;
    for (const Received& received : TestWindow::GlobalLog())
        closes += received.window == handle && received.message == WM_CLOSE;
    EXPECT_EQ(closes, 1);
}

TEST(ModalLoop, AQuitRequestEndsTheRunAndReachesTheOuterLoop) {
    TestWindow dialog;
    PostQuitMessage(4);
    EXPECT_EQ(RunModalLoop(dialog.hwnd()), 0);
    EXPECT_TRUE(IsWindow(dialog.hwnd()));
    MSG msg;
    // GetMessageW returns 0 only for WM_QUIT. Getting it here with code 4 shows that the run
    // passed the quit request on instead of consuming it; otherwise this call would find no quit
    // and wait.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
