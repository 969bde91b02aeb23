// Windows of the win32 stand-in: life cycle, classes, relations, geometry, activation.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using win32::testing::PumpUntil;
using win32test::Received;
using win32test::TestWindow;

// Reduces the log shared by the TestWindows to the messages in `kept`, leaving their order as
// logged and pairing each with its window. This shows the order of messages across several
// windows.
std::vector<std::pair<HWND, UINT>> Trace(std::initializer_list<UINT> kept) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Received& received : TestWindow::GlobalLog()) {
        if (std::find(kept.begin(), kept.end(), received.message) != kept.end())
            out.emplace_back(received.window, received.message);
    }
    return out;
}

TEST(Windows, CreationHandsTheCreateParamsToNcCreateAndCreateBeforeTheWindowShows) {
    TestWindow::ClearGlobalLog();
    TestWindow window(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const std::vector<UINT> messages = window.Messages();
    // An ASSERT, because the next line forms begin() + 5, which must not pass the end of a shorter
    // log.
    ASSERT_GE(messages.size(), 5u);
    // Compares just the first five messages, so whatever activation adds after them does not
    // matter here.
    EXPECT_EQ(std::vector<UINT>(messages.begin(), messages.begin() + 5),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    // The procedure found its object through the create params from WM_NCCREATE on.
    EXPECT_EQ(GetWindowLongPtrW(window.hwnd(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    // WM_SIZE carries the client width in the low word and the height in the high word: 200 *
    // 65536 + 300.
    EXPECT_EQ(window.Only(WM_SIZE).front().lParam, MAKELPARAM(300, 200));
    EXPECT_TRUE(IsWindowVisible(window.hwnd()));
    EXPECT_EQ(GetActiveWindow(), window.hwnd()) << "a visible top-level window is activated";
    EXPECT_EQ(GetFocus(), window.hwnd());

    wchar_t title[16];
    // The returned length leaves out the terminating null, so "test" gives 4.
    EXPECT_EQ(GetWindowTextW(window.hwnd(), title, 16), 4);
    EXPECT_EQ(std::wstring(title), L"test");
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Read straight after the failed call, since a later call may overwrite the thread's last
    // error.
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(Windows, DestroyTakesOwnedWindowsFirstThenTheParentBeforeItsChildren) {
    auto owner = std::make_unique<TestWindow>(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND ownerWindow = owner->hwnd();
    // The same handle serves two relations: without WS_CHILD it becomes the new window's owner,
    // with WS_CHILD on the next line its parent.
    TestWindow* owned = new TestWindow(ownerWindow);
    TestWindow* child = new TestWindow(ownerWindow, WS_CHILD | WS_VISIBLE);
    const HWND ownedWindow = owned->hwnd();
    const HWND childWindow = child->hwnd();
    std::set<HWND> seen{ownerWindow, ownedWindow, childWindow};
    // Windows that earlier tests destroyed also wrote to this log and would otherwise show up in
    // the trace.
    TestWindow::ClearGlobalLog();

    EXPECT_TRUE(DestroyWindow(ownerWindow));
    // The owned window is finished completely before the owner gets its first message. Within the
    // owner's own tree WM_DESTROY runs downwards and WM_NCDESTROY back upwards, so a parent can
    // still reach its children in WM_DESTROY, and its WM_NCDESTROY is the last message of all.
    EXPECT_EQ(Trace({WM_DESTROY, WM_NCDESTROY}), (std::vector<std::pair<HWND, UINT>>{
                                                     {ownedWindow, WM_DESTROY},
                                                     {ownedWindow, WM_NCDESTROY},
                                                     {ownerWindow, WM_DESTROY},
                                                     {childWindow, WM_DESTROY},
                                                     {childWindow, WM_NCDESTROY},
                                                     {ownerWindow, WM_NCDESTROY},
                                                 }));
    for (HWND gone : seen)
        EXPECT_FALSE(IsWindow(gone));
    // Destroying a window twice has to fail with an error and not run the sequence again.
    EXPECT_FALSE(DestroyWindow(ownerWindow));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The objects outlive their windows, which DestroyWindow took with the owner. They are deleted
    // after the trace was compared, so their destructors cannot affect it.
    delete owned;
    delete child;
    owner.reset();

    // Each fresh window dies at the end of its round, which would make its handle the first
    // candidate for reuse. The set holds the three destroyed handles too, so a repeat of any of
    // the 23 makes insert report false.
    for (int i = 0; i < 20; ++i) {
        TestWindow fresh;
        EXPECT_TRUE(seen.insert(fresh.hwnd()).second) << "a handle came back";
    }
}

TEST(Windows, UnhandledCloseDestroysButAHandledCloseKeepsTheWindow) {
    TestWindow kept;
    // An engaged optional is the procedure's result and ends the handling; nullopt passes the
    // message on to the default handling. Returning 0 for WM_CLOSE therefore keeps the default
    // from destroying the window.
    kept.OnMessage([](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
    });
    SendMessageW(kept.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(kept.hwnd()));

    TestWindow closed;
    SendMessageW(closed.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(closed.hwnd()));
    // Nothing may reach the procedure after WM_NCDESTROY, the last message of a window's life.
    EXPECT_EQ(closed.Messages().back(), WM_NCDESTROY);
}

TEST(Windows, AClassServesManyWindowsAndIsFoundByName) {
    TestWindow login(nullptr, WS_POPUP, L"HLVForm");
    TestWindow main(nullptr, WS_POPUP, L"HLVForm");
    TestWindow other(nullptr, WS_POPUP, L"ConfirmWnd");
    // Made without a TestWindow, so no destructor cleans it up and the test destroys it at the
    // end.
    HWND messageOnly =
        CreateWindowExW(0, L"ConfirmWnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(messageOnly, nullptr);

    WNDCLASSEXW again;
    again.lpszClassName = L"hlvform";
    // The windows above already brought "HLVForm" into use, so the lower-case spelling collides
    // with it. RegisterClassExW reports failure as atom 0.
    EXPECT_EQ(RegisterClassExW(&again), 0) << "names compare without case";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // `main` was created after `login` and so lies in front of it. Neither is visible: the search
    // covers hidden windows too.
    EXPECT_EQ(FindWindowW(L"HLVForm", nullptr), main.hwnd()) << "the frontmost of the class";
    // The three flags make the zero position and size count for nothing and leave activation
    // alone, so only the Z order changes.
    SetWindowPos(login.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(FindWindowW(L"HLVForm", nullptr), login.hwnd());
    EXPECT_EQ(FindWindowW(L"HLVForm", L"no such title"), nullptr);
    // The message-only window has the same class and was created later than `other`, so it would
    // be the match if the search included it.
    EXPECT_EQ(FindWindowW(L"ConfirmWnd", nullptr), other.hwnd()) << "message-only windows are not found";
    EXPECT_EQ(FindWindowW(L"Unregistered", nullptr), nullptr);

    char name[8];
    // Eight bytes hold seven characters and the null, so "ConfirmWnd" is cut to "Confirm" and the
    // result is 7, not the full length of 10.
    EXPECT_EQ(GetClassNameA(other.hwnd(), name, sizeof name), 7);
    EXPECT_STREQ(name, "Confirm") << "truncated to the buffer";
    EXPECT_EQ(GetClassLongPtrW(main.hwnd(), GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
    DestroyWindow(messageOnly);
}

TEST(Windows, StylesAndTextAreReadAndWritten) {
    TestWindow window(nullptr, WS_POPUP, L"HalvoTestWnd", WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    LONG_PTR exStyle = GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE);
    // The exclusive or flips one bit and keeps the rest: 0x88 ^ 0x80 leaves 0x08, which is
    // WS_EX_TOPMOST.
    SetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE, exStyle ^ WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOPMOST));
    // GetWindowLongW returns a signed LONG, and WS_POPUP is the top bit, so the value is negative
    // until it is cast to DWORD.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window.hwnd(), GWL_STYLE)), WS_POPUP);

    // "会议" in the ANSI code page 936.
    EXPECT_TRUE(SetWindowTextA(window.hwnd(), "\xBB\xE1\xD2\xE9 1"));
    // A count of exactly one also shows that the title given at creation did not arrive as
    // WM_SETTEXT.
    EXPECT_EQ(window.Count(WM_SETTEXT), 1u);
    wchar_t title[8];
    // Six bytes become four characters: two double-byte pairs, the space and the digit.
    EXPECT_EQ(GetWindowTextW(window.hwnd(), title, 8), 4);
    EXPECT_EQ(std::wstring(title), L"会议 1");
    EXPECT_EQ(GetWindowTextLengthW(window.hwnd()), 4);

    // The A calls convert leniently, as the code-page calls do: what code page 936 lacks
    // becomes "?" and the text after it is kept.
    EXPECT_TRUE(SetWindowTextW(window.hwnd(), L"a\U0001F600b"));
    char narrow[8];
    EXPECT_EQ(GetWindowTextA(window.hwnd(), narrow, sizeof narrow), 3);
    EXPECT_STREQ(narrow, "a?b");
    // 0xFF is no lead byte in code page 936, so it is replaced on its own and does not swallow the
    // "y" as a second byte.
    EXPECT_TRUE(SetWindowTextA(window.hwnd(), "x\xFFy"));
    EXPECT_EQ(GetWindowTextW(window.hwnd(), title, 8), 3);
    EXPECT_EQ(std::wstring(title), L"x?y");
}

TEST(Windows, CallsFromAnotherThreadReachTheWindowOnItsOwnThread) {
    TestWindow window;
    const DWORD mainThread = GetCurrentThreadId();
    std::vector<DWORD> threads;
    // Runs on whichever thread executes the window procedure, which is what it records. The vector
    // needs no lock as long as that is the main thread, the one that reads it.
    window.OnMessage([&](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SETTEXT || message == WM_SHOWWINDOW)
            threads.push_back(GetCurrentThreadId());
        return std::nullopt;
    });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        SetWindowTextW(window.hwnd(), L"from a worker");
        ShowWindow(window.hwnd(), SW_SHOWNA);
        done = true;
    });
    // The worker's calls wait until the window's own thread handles their messages. This thread
    // therefore has to pump first: joining straight away would leave both threads waiting for each
    // other.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(threads, (std::vector<DWORD>{mainThread, mainThread}));
    wchar_t title[32];
    GetWindowTextW(window.hwnd(), title, 32);
    EXPECT_EQ(std::wstring(title), L"from a worker");
}

TEST(Windows, WindowsOfAnEndedThreadVanish) {
    std::unique_ptr<TestWindow> left;
    // Only the window belongs to the worker thread; the TestWindow object moves out through `left`
    // and outlives it. The join below makes sure that the thread has ended before the handle is
    // tested.
    std::thread worker([&] { left = std::make_unique<TestWindow>(); });  // its thread never destroys it
    worker.join();
    EXPECT_FALSE(IsWindow(left->hwnd()));
    EXPECT_FALSE(PostMessageW(left->hwnd(), WM_USER, 0, 0));
}

TEST(Windows, RelationsAndEnumerationFollowOwnersAndChildren) {
    TestWindow meeting(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"EngineMeetingWnd");
    // Two owned windows that differ just in style, as GetParent treats them differently.
    TestWindow popup(meeting.hwnd(), WS_POPUP);
    TestWindow overlapped(meeting.hwnd(), WS_OVERLAPPED);
    TestWindow panel(meeting.hwnd(), WS_CHILD, L"HLVControlPanelClass");
    TestWindow inner(panel.hwnd(), WS_CHILD, L"HLVControlPanelClass");
    TestWindow toolbar(meeting.hwnd(), WS_CHILD, L"Toolbar");

    EXPECT_EQ(GetParent(popup.hwnd()), meeting.hwnd()) << "a popup's parent is its owner";
    // GetParent reports an owner for popups only. An overlapped window has one all the same, which
    // GW_OWNER reveals.
    EXPECT_EQ(GetParent(overlapped.hwnd()), nullptr);
    EXPECT_EQ(GetWindow(overlapped.hwnd(), GW_OWNER), meeting.hwnd());
    EXPECT_EQ(GetParent(inner.hwnd()), panel.hwnd());
    EXPECT_EQ(GetAncestor(inner.hwnd(), GA_ROOT), meeting.hwnd());
    EXPECT_TRUE(IsChild(meeting.hwnd(), inner.hwnd()));
    // IsChild follows parent links and not ownership, so the owned popup does not count.
    EXPECT_FALSE(IsChild(meeting.hwnd(), popup.hwnd()));

    // The callback must convert to a plain function pointer and so cannot capture anything; its
    // state travels through the LPARAM instead.
    struct Search {
        std::vector<HWND> visited;
        HWND lastPanel = nullptr;
    } search;
    EnumChildWindows(
        meeting.hwnd(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* state = reinterpret_cast<Search*>(lParam);
            state->visited.push_back(window);
            char name[1024];
            GetClassNameA(window, name, sizeof name);
            // Overwritten at each match, so the last panel visited wins.
            if (std::string(name) == "HLVControlPanelClass")
                state->lastPanel = window;
            // FALSE would end the enumeration at the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // `inner` comes directly after its parent and before the sibling `toolbar`. The owned windows
    // are absent, since they are not children.
    EXPECT_EQ(search.visited, (std::vector<HWND>{panel.hwnd(), inner.hwnd(), toolbar.hwnd()}));
    EXPECT_EQ(search.lastPanel, inner.hwnd()) << "depth first: the last match is the nested panel";
}

TEST(Windows, GeometryFollowsMovesAndShowStates) {
    TestWindow window(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestWindow child(window.hwnd(), WS_CHILD | WS_VISIBLE);
    window.ClearLog();

    ASSERT_TRUE(MoveWindow(window.hwnd(), 100, 50, 800, 600, TRUE));
    EXPECT_EQ(window.Only(WM_MOVE).back().lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(window.Only(WM_SIZE).back().lParam, MAKELPARAM(800, 600));
    RECT rect;
    GetWindowRect(window.hwnd(), &rect);
    // Right and bottom are position plus size: 100 + 800 = 900 and 50 + 600 = 650.
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({100, 50, 900, 650}));
    GetClientRect(window.hwnd(), &rect);
    // The client area is as large as the window itself: these windows have no frame or caption,
    // even with WS_OVERLAPPEDWINDOW.
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({0, 0, 800, 600}));

    // A child's position is relative to the parent's client area, while GetWindowRect answers in
    // screen coordinates: 100 + 5 = 105 and 50 + 7 = 57, and with the size of 20 by 10 the far
    // corner is 125, 67.
    MoveWindow(child.hwnd(), 5, 7, 20, 10, FALSE);
    GetWindowRect(child.hwnd(), &rect);
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({105, 57, 125, 67}));
    // The point starts from the child's own origin at 105, 57, so x becomes 105 + 20 = 125 and y
    // stays 57.
    POINT corner{20, 0};
    ClientToScreen(child.hwnd(), &corner);
    EXPECT_EQ(corner.x, 125);
    EXPECT_EQ(corner.y, 57);

    ShowWindow(window.hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window.hwnd()));
    EXPECT_EQ(window.Only(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    GetWindowRect(window.hwnd(), &rect);
    // A minimized window is parked far off the screen; its normal rectangle has to be remembered
    // elsewhere for the restore below.
    EXPECT_EQ(rect.left, -32000);
    EXPECT_EQ(rect.top, -32000);

    ShowWindow(window.hwnd(), SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(window.hwnd()));
    EXPECT_EQ(window.Only(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
    GetWindowRect(window.hwnd(), &rect);
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({0, 0, 1920, 1040}))
        << "the work area";

    // Restoring returns to the rectangle set by MoveWindow, although the window was minimized and
    // then maximized in between. Neither state may overwrite the remembered one.
    ShowWindow(window.hwnd(), SW_RESTORE);
    GetWindowRect(window.hwnd(), &rect);
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({100, 50, 900, 650}));

    // ShowWindow returns whether the window was visible before the call, not whether the call
    // succeeded.
    EXPECT_TRUE(ShowWindow(window.hwnd(), SW_HIDE)) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(child.hwnd())) << "a child of a hidden window is not visible";
    // A reserved handle has no window behind it, so there is no rectangle to report.
    EXPECT_FALSE(GetWindowRect(win32::ReserveWindowHandle(), &rect));
}

TEST(Windows, ShowingOrHidingIsReportedAsAPositionChangeThatNeitherMovesNorSizes) {
    TestWindow window(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestWindow child(window.hwnd(), WS_CHILD | WS_VISIBLE);
    std::vector<UINT> flags;
    child.OnMessage([&](TestWindow&, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The WINDOWPOS belongs to the sender and is valid only while the message is handled, so
        // the flags are copied out and not the pointer.
        if (message == WM_WINDOWPOSCHANGED)
            flags.push_back(reinterpret_cast<const WINDOWPOS*>(lParam)->flags);
        return std::nullopt;
    });
    child.ClearLog();

    ShowWindow(child.hwnd(), SW_HIDE);
    ShowWindow(child.hwnd(), SW_HIDE);  // no change: nothing to report
    ShowWindow(child.hwnd(), SW_SHOWNA);
    // Two real changes give two messages each. The repeated hide adds none, or the list would be
    // longer than four.
    EXPECT_EQ(child.Messages(),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
    // Stops here on a wrong count, because flags[0] and flags[1] are indexed below.
    ASSERT_EQ(flags.size(), 2u);
    for (UINT reported : flags) {
        // Comparing with the whole mask demands both bits; a mere test for non-zero would pass
        // with one of them.
        EXPECT_EQ(reported & (SWP_NOMOVE | SWP_NOSIZE), static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE));
    }
    EXPECT_TRUE(flags[0] & SWP_HIDEWINDOW);
    EXPECT_TRUE(flags[1] & SWP_SHOWWINDOW);
}

TEST(Windows, TopmostWindowsStayInFrontAndOwnedWindowsAboveTheirOwner) {
    TestWindow back(nullptr, WS_POPUP | WS_VISIBLE);
    TestWindow ring(nullptr, WS_POPUP | WS_VISIBLE, L"HLV_RingWnd", WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    TestWindow main(nullptr, WS_POPUP | WS_VISIBLE);
    TestWindow notice(main.hwnd(), WS_POPUP | WS_VISIBLE);

    // Lists this test's windows from front to back. EnumWindows covers all top-level windows, so
    // the result is filtered to the four, and others cannot disturb the comparison.
    auto order = [&] {
        std::vector<HWND> all;
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
        std::vector<HWND> ours;
        for (HWND window : all) {
            if (window == back.hwnd() || window == ring.hwnd() || window == main.hwnd() ||
                window == notice.hwnd())
                ours.push_back(window);
        }
        return ours;
    };
    // `ring` leads because it is topmost, although two windows were created after it. Among the
    // others the newer lies in front, with `notice` above its owner `main`.
    EXPECT_EQ(order(), (std::vector<HWND>{ring.hwnd(), notice.hwnd(), main.hwnd(), back.hwnd()}));

    // Coming to the foreground raises `back` to the front of the ordinary windows, still behind
    // the topmost `ring`.
    SetForegroundWindow(back.hwnd());
    EXPECT_EQ(order(), (std::vector<HWND>{ring.hwnd(), back.hwnd(), notice.hwnd(), main.hwnd()}));
    // Raising the owner takes its owned window along, so `notice` stays directly above `main`.
    BringWindowToTop(main.hwnd());
    EXPECT_EQ(order(), (std::vector<HWND>{ring.hwnd(), notice.hwnd(), main.hwnd(), back.hwnd()}));

    // The two windows swap bands: `ring` lands at the front of the ordinary ones, and `back` moves
    // ahead of it as the only topmost window.
    SetWindowPos(ring.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(back.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{back.hwnd(), ring.hwnd(), notice.hwnd(), main.hwnd()}));
    EXPECT_TRUE(GetWindowLongPtrW(back.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Windows, ActivationMovesTheFocusAndTellsTheWindowThatLostIt) {
    TestWindow menu(nullptr, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetFocus(), menu.hwnd());
    TestWindow other(nullptr, WS_POPUP | WS_VISIBLE);
    // An ASSERT, since front() on the next line needs an entry.
    ASSERT_EQ(menu.Count(WM_KILLFOCUS), 1u);
    // The wParam of WM_KILLFOCUS names the window that receives the focus.
    EXPECT_EQ(menu.Only(WM_KILLFOCUS).front().wParam, reinterpret_cast<WPARAM>(other.hwnd()));
    EXPECT_EQ(menu.Only(WM_ACTIVATE).back().wParam, WA_INACTIVE);
    EXPECT_EQ(GetFocus(), other.hwnd());

    win32::testing::ActivateOtherApplication();
    EXPECT_EQ(other.Count(WM_KILLFOCUS), 1u);
    EXPECT_EQ(other.Only(WM_ACTIVATEAPP).back().wParam, static_cast<WPARAM>(FALSE));
    // No window of this process is in front now, so there is no handle to return.
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    win32::testing::LockForeground(true);
    // While the foreground is locked the request is refused. The same call succeeds once the lock
    // is lifted, so the lock alone was the cause.
    EXPECT_FALSE(SetForegroundWindow(menu.hwnd()));
    win32::testing::LockForeground(false);
    EXPECT_TRUE(SetForegroundWindow(menu.hwnd()));
    EXPECT_EQ(menu.Only(WM_ACTIVATEAPP).back().wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetFocus(), menu.hwnd());

    EnableWindow(menu.hwnd(), FALSE);
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    EXPECT_EQ(menu.Only(WM_ENABLE).back().wParam, static_cast<WPARAM>(FALSE));
    // EnableWindow returns the earlier state: non-zero means that the window was disabled before.
    EXPECT_TRUE(EnableWindow(menu.hwnd(), TRUE)) << "it was disabled";
}

// A stand-in for the cross-process provider the single-instance hand-over installs.
class FakeRemote : public win32::RemoteWindows {
public:
    // A handle without a local window, so calls on it cannot be served locally and have to reach
    // this provider.
    HWND handle = win32::ReserveWindowHandle();
    std::vector<std::string> calls;

    // Ignores the title. The null check comes first because a std::wstring cannot be built from a
    // null pointer.
    HWND Find(LPCWSTR className, LPCWSTR) override {
        calls.push_back("find");
        return className && std::wstring(className) == L"HLVForm" ? handle : nullptr;
    }
    // Adds nothing to `calls`, so queries for validity do not appear in the expected list of the
    // test.
    bool IsWindow(HWND window) override { return window == handle; }
    bool Post(HWND window, UINT, WPARAM, LPARAM) override {
        calls.push_back("post");
        return window == handle;
    }
    bool Send(HWND window, UINT message, WPARAM, LPARAM, UINT flags, UINT timeout,
              DWORD_PTR* result) override {
        // Writes the numbers into the entry, so the test can tell that message, flags and timeout
        // arrive unchanged.
        calls.push_back("send " + std::to_string(message) + " " + std::to_string(flags) + " " +
                        std::to_string(timeout));
        *result = 1;
        return window == handle;
    }
    bool Show(HWND, int command) override {
        calls.push_back("show " + std::to_string(command));
        return true;
    }
    bool SetForeground(HWND) override {
        calls.push_back("foreground");
        return true;
    }
};

TEST(Windows, HandlesOfNoLocalWindowGoToTheRemoteProvider) {
    auto remote = std::make_shared<FakeRemote>();
    // Installed for the whole process, so it is taken out again below before other tests run. The
    // test's own shared_ptr keeps `calls` readable after that.
    win32::SetRemoteWindows(remote);
    HWND other = FindWindowW(L"HLVForm", nullptr);
    EXPECT_EQ(other, remote->handle);
    EXPECT_TRUE(IsWindow(other));
    ShowWindow(other, SW_RESTORE);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(other, WM_COPYDATA, 0, 0, SMTO_BLOCK, 100, &result), 0);
    EXPECT_TRUE(SetForegroundWindow(other));
    win32::SetRemoteWindows(nullptr);
    // The numbers are SW_RESTORE (9), WM_COPYDATA (74), SMTO_BLOCK (1) and the timeout of 100.
    EXPECT_EQ(remote->calls, (std::vector<std::string>{"find", "show 9", "send 74 1 100", "foreground"}));
    // With the provider removed the same handle no longer names a window.
    EXPECT_FALSE(IsWindow(other));
}

TEST(Windows, CaretCallsAreRecordedInOrderAndADestroyedWindowsFail) {
    win32::testing::ClearCaretCalls();
    TestWindow window;
    HWND gone;
    {
        // The inner scope destroys the window and leaves just its handle value for the failing
        // calls.
        TestWindow closed;
        gone = closed.hwnd();
    }
    EXPECT_TRUE(HideCaret(window.hwnd()));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(window.hwnd()));
    EXPECT_FALSE(HideCaret(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(ShowCaret(gone));
    std::vector<std::pair<HWND, bool>> calls;
    for (const win32::testing::CaretCall& call : win32::testing::CaretCalls())
        calls.emplace_back(call.window, call.show);
    // Three entries for five calls: the two on the destroyed window fail and leave no record,
    // while a null window is accepted and recorded.
    EXPECT_EQ(calls, (std::vector<std::pair<HWND, bool>>{
                         {window.hwnd(), false}, {nullptr, false}, {window.hwnd(), true}}));
    win32::testing::ClearCaretCalls();
    EXPECT_TRUE(win32::testing::CaretCalls().empty());
}

}  // namespace
