// The question window: its page in the browser control under its title, the layout applied
// again when its own browser's page has loaded, and the URL of every load end freed.
#include <gtest/gtest.h>

#include <string>

#include "browser/BrowserFixture.h"
#include "browser/CEFWebkitUI.h"
#include "core/WindowMessages.h"
#include "ui/DialogFrameFixture.h"
#include "ui/SkinWithout.h"
#include "ui/dialogs/QuestionWnd.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/WindowPlacement.h"

namespace {

// Tests a window that hosts a browser control, with its page served by an HTTPS test service. The
// browser environment is registered during static initialisation, before the tests run, and
// googletest owns it. A finished load arrives as WM_WEB_LOAD_END, with the browser's identifier in
// wParam and a heap-allocated URL in lParam; the window takes ownership of the URL and lays out
// again only if the identifier is its own browser's. Tests that need the page wait for the first
// such message before they touch the browser, then post further ones by hand.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new browsertest::BrowserHome);

using DuiLib::CCEFWebkitUI;
using DuiLib::testing::UiWindow;
using testsupport::PagesEndpoint;
using testsupport::TestService;

// Counts the load ends that reach the window's own handler.
class CountingQuestionWnd : public CQuestionWnd {
public:
    using CQuestionWnd::CQuestionWnd;
    // Counts every load end, whichever browser it names, and must still pass it on: the base
    // handler does the layout and frees the URL.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        if (uMsg == WM_WEB_LOAD_END)
            ++loadEnds;
        return CQuestionWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    int loadEnds = 0;
};

class QuestionWndTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        // The page is registered before any window exists, because creating the window starts the
        // request.
        pages_.Add("/feedback.html", "<title>feedback</title>");
    }

    // Opened as the main window opens it; waits until its browser showed the page.
    CCEFWebkitUI* Open(CountingQuestionWnd& wnd) {
        // A non-fatal check, since googletest's ASSERT macros cannot be used in a function that
        // returns a value; callers assert on the returned pointer instead.
        EXPECT_NE(wnd.Create(nullptr, L"意见反馈", kDialogStyle, kDialogExStyle), nullptr);
        auto* webkit = UiWindow(wnd.GetHWND()).ControlAs<CCEFWebkitUI>(L"question_ie", L"WKEWebkit");
        EXPECT_NE(webkit, nullptr);
        if (webkit == nullptr)
            return nullptr;
        // Loading is asynchronous, so the message queue is pumped until the first load end has
        // come in.
        EXPECT_TRUE(driver_.PumpUntil([&] { return wnd.loadEnds > 0; }));
        return webkit;
    }

    // Gives screen coordinates, which can be compared between calls as long as the question window
    // itself stays put.
    static RECT Placed(HWND window) {
        RECT rc{};
        GetWindowRect(window, &rc);
        return rc;
    }

    // Must stay declared before pages_, which is constructed from it; members are built in
    // declaration order and destroyed in reverse.
    TestService service_{TestService::Https};
    PagesEndpoint pages_{service_};
};

TEST_F(QuestionWndTest, ItShowsItsPageUnderItsTitle) {
    CountingQuestionWnd wnd(nullptr, pages_.WideUrl("/feedback.html"), L"意见反馈");
    CCEFWebkitUI* webkit = Open(wnd);
    ASSERT_NE(webkit, nullptr);
    UiWindow window(wnd.GetHWND());
    EXPECT_EQ(window.ClassName(), L"QuestionWnd");
    EXPECT_EQ(window.Text(L"title_label"), L"意见反馈");
    EXPECT_NE(webkit->GetBrowserIdentifier(), 0);
    EXPECT_EQ(webkit->GetURL().ToWString(), pages_.WideUrl("/feedback.html"));
    // Exactly one request: showing the window must not load the page a second time.
    EXPECT_EQ(pages_.Hits("/feedback.html"), 1u);
    HWND browser = webkit->GetBrowser()->GetHost()->GetWindowHandle();
    EXPECT_EQ(GetParent(browser), wnd.GetHWND()) << "a child window of the question window";

    driver_.WhenModal(L"QuestionWnd", [](UiWindow& shown) { EXPECT_TRUE(shown.Click(L"closebtn")); });
    EXPECT_EQ(wnd.ShowModal(), 0u) << "the library's own close button";
}

TEST_F(QuestionWndTest, OnlyALoadEndOfItsOwnBrowserLaysTheBrowserOutAgain) {
    CountingQuestionWnd wnd(nullptr, pages_.WideUrl("/feedback.html"), L"意见反馈");
    CCEFWebkitUI* webkit = Open(wnd);
    ASSERT_NE(webkit, nullptr);
    const int id = webkit->GetBrowserIdentifier();
    HWND browser = webkit->GetBrowser()->GetHost()->GetWindowHandle();
    const RECT laidOut = Placed(browser);
    // Pushes the browser out of its layout to a size of 50 by 60, so that a later layout can be
    // seen by its effect.
    MoveWindow(browser, 3, 4, 50, 60, FALSE);

    // Each URL is freed by the window, whoever's browser it names (the sanitizer build sees a
    // leak otherwise).
    PostMessageW(wnd.GetHWND(), WM_WEB_LOAD_END, static_cast<WPARAM>(id + 1),
                 reinterpret_cast<LPARAM>(new CefString(L"https://elsewhere.invalid/")));
    // A load end may also carry no URL; the handler has to accept a null lParam.
    PostMessageW(wnd.GetHWND(), WM_WEB_LOAD_END, static_cast<WPARAM>(id + 2), 0);
    driver_.Pump();
    RECT moved = Placed(browser);
    EXPECT_EQ(moved.right - moved.left, 50) << "another browser's load end changes nothing";
    // Guards the test itself: had the laid-out width been 50 too, the check above could not tell
    // whether a layout had run.
    EXPECT_NE(moved.right - moved.left, laidOut.right - laidOut.left);

    // Now the identifier matches, and all four edges must return to where they were before the
    // move.
    PostMessageW(wnd.GetHWND(), WM_WEB_LOAD_END, static_cast<WPARAM>(id),
                 reinterpret_cast<LPARAM>(new CefString(pages_.WideUrl("/feedback.html"))));
    driver_.Pump();
    RECT again = Placed(browser);
    EXPECT_EQ(again.left, laidOut.left);
    EXPECT_EQ(again.top, laidOut.top);
    EXPECT_EQ(again.right, laidOut.right);
    EXPECT_EQ(again.bottom, laidOut.bottom);
    DestroyWindow(wnd.GetHWND());
}

TEST_F(QuestionWndTest, WithoutItsBrowserControlItShowsItsTitleAndStillFreesEveryUrl) {
    // The reduced skin has to be in place before Create reads it, and stays so until the end of
    // the test.
    uitest::SkinWithout skin("QuestionWnd.xml", "question_ie");
    CQuestionWnd wnd(nullptr, pages_.WideUrl("/feedback.html"), L"意见反馈");
    ASSERT_NE(wnd.Create(nullptr, L"意见反馈", kDialogStyle, kDialogExStyle), nullptr);
    UiWindow window(wnd.GetHWND());
    EXPECT_EQ(window.Text(L"title_label"), L"意见反馈");
    EXPECT_EQ(window.Control(L"question_ie"), nullptr);
    // No browser exists here to match the identifier, yet the URL still belongs to the window once
    // posted.
    PostMessageW(wnd.GetHWND(), WM_WEB_LOAD_END, 0,
                 reinterpret_cast<LPARAM>(new CefString(L"https://x.invalid/")));
    driver_.Pump();
    // Without the control nothing requests the page.
    EXPECT_EQ(pages_.Hits("/feedback.html"), 0u);
    DestroyWindow(wnd.GetHWND());
}

// Needs no fixture, as CreateControl is called on an object whose window was never created.
TEST(QuestionWndMapping, OnlyTheBrowserTagMakesAControl) {
    CQuestionWnd wnd(nullptr, L"about:blank", L"");
    // Three spellings that differ only in case, so the tag must be matched without regard to case.
    for (LPCTSTR tag : {L"wkeWebkit", L"WKEWEBKIT", L"wkewebkit"}) {
        DuiLib::CControlUI* control = wnd.CreateControl(tag);
        ASSERT_NE(control, nullptr);
        EXPECT_NE(dynamic_cast<CCEFWebkitUI*>(control), nullptr);
        // The control was never added to a window's tree, so the test has to delete it.
        delete control;
    }
    EXPECT_EQ(wnd.CreateControl(L"RichText"), nullptr);
    EXPECT_EQ(wnd.CreateControl(L"Button"), nullptr);
}

}  // namespace
