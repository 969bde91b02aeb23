// The browser control and its client against the test service's pages: the browser made
// asynchronously, the page events posted to the owner, blocked popups, refused schemes,
// scripts that reach the page with only their names logged, the browser window on the
// control's rectangle at every DPI, and the close carried to the runtime's thread.

#include <future>

#include "browser/BrowserFixture.h"
#include "browser/CEFWebkitUI.h"
#include "support/TcpListener.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/MessageBoxes.h"
#include "win32/testing/Pump.h"
#include "win32/testing/ScreenSetup.h"

namespace {

const auto* const kHome = ::testing::AddGlobalTestEnvironment(new browsertest::BrowserHome);

using browsertest::OwnerWindow;
using DuiLib::CCEFWebkitUI;
using testsupport::PagesEndpoint;
using testsupport::Reply;
using testsupport::TestService;

// Keeps the runtime's user-interface thread busy while it lives.
class UiThreadHold {
public:
    UiThreadHold() {
        std::shared_future<void> released = release_.get_future().share();
        CefPostTask(TID_UI, CefCreateClosureTask([released] { released.wait(); }));
    }
    ~UiThreadHold() { release_.set_value(); }

private:
    std::promise<void> release_;
};

class ControlTest : public ::testing::Test {
protected:
    void TearDown() override { win32::testing::ResetScreen(); }

    // A control of the owner at (0, 0, 800, 600) whose browser shows `url`; waits until it
    // exists (2129).
    std::unique_ptr<CCEFWebkitUI> MakeControl(const std::string& url) {
        auto control = std::make_unique<CCEFWebkitUI>(owner_.Handle());
        control->SetPos(RECT{0, 0, 800, 600});
        {
            UiThreadHold hold;
            control->CreateBrowser(std::wstring(url.begin(), url.end()));
            EXPECT_EQ(control->GetBrowserIdentifier(), 0) << "made later, on the runtime's thread";
        }
        EXPECT_TRUE(owner_.WaitFor(WM_WEB_BROWSER_CREATED));
        return control;
    }

    TestService service_{TestService::Https};
    PagesEndpoint pages_{service_};
    OwnerWindow owner_;
};

TEST_F(ControlTest, TheBrowserComesLaterAndItsLoadEndCarriesTheMainFramesUrl) {
    pages_.Add("/inner.html", "<title>inner</title>");
    pages_.Add("/portal.html", "<title>portal</title><iframe src=\"inner.html\"></iframe>");
    const std::string url = pages_.Url("/portal.html?token=s3cret");
    auto control = std::make_unique<CCEFWebkitUI>(owner_.Handle());
    control->SetAttribute(L"url", L"https://elsewhere.invalid/");
    control->SetPos(RECT{0, 0, 800, 600});
    {
        UiThreadHold hold;
        control->CreateBrowser(std::wstring(url.begin(), url.end()));
        EXPECT_EQ(control->GetBrowserIdentifier(), 0);
        control->RunJs(CefString(L"early()"));  // no browser yet: nothing
        control->Reload();
        control->LoadURL(CefString(pages_.Url("/inner.html")));
    }

    ASSERT_TRUE(owner_.WaitFor(WM_WEB_BROWSER_CREATED));
    const int id = static_cast<int>(owner_.Last(WM_WEB_BROWSER_CREATED)->wParam);
    EXPECT_GT(id, 0);
    EXPECT_EQ(control->GetBrowserIdentifier(), id);
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END, 2)) << "one for each frame";
    for (const auto& message : owner_.Messages()) {
        if (message.message == WM_WEB_LOAD_END) {
            EXPECT_EQ(message.wParam, static_cast<WPARAM>(id));
            EXPECT_EQ(message.url, std::wstring(url.begin(), url.end())) << "always the main frame's URL";
        }
    }
    EXPECT_EQ(owner_.Count(WM_WEB_LOAD_ERROR), 0u);
    EXPECT_TRUE(cef::testing::ExecutedScripts(id).empty());
    EXPECT_EQ(pages_.Hits("/portal.html"), 1u) << "the early reload did nothing";
    EXPECT_EQ(pages_.Hits("/inner.html"), 1u) << "only as the page's frame";

    const std::string log = browsertest::BrowserHome::LogText();
    EXPECT_NE(log.find("Browser loadEnd " + pages_.Url("/portal.html")), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << "URLs are logged without their query";
}

TEST_F(ControlTest, APageThatFailsPostsItsErrorUnlessItWasAbortedByANewNavigation) {
    TestService untrusted(TestService::Https, TestService::Certificate::Untrusted);
    untrusted.On("GET", "*", Reply::Text("<title>never</title>"));
    pages_.Add("/missing.html", "<title>gone</title>", 404);
    pages_.Add("/next.html", "<title>next</title>");
    auto hold = std::make_shared<testsupport::Gate>();
    Reply slow = Reply::Text("<title>slow</title>");
    slow.hold = hold;
    service_.On("GET", "/slow.html", slow);
    const uint16_t closedPort = testsupport::RefusingPort();
    struct Case {
        std::string url;
        bool loadError;
    };
    const Case cases[] = {
        {pages_.Url("/missing.html"), false},  // a 404 is a page
        {"https://127.0.0.1:" + std::to_string(closedPort) + "/", true},
        {untrusted.BaseUrl() + "page.html", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        owner_.Clear();
        auto control = MakeControl(c.url);
        ASSERT_TRUE(win32::testing::PumpUntil(
            [&] { return owner_.Count(WM_WEB_LOAD_END) + owner_.Count(WM_WEB_LOAD_ERROR) > 0; }));
        EXPECT_EQ(owner_.Count(WM_WEB_LOAD_ERROR), c.loadError ? 1u : 0u);
        EXPECT_EQ(owner_.Count(WM_WEB_LOAD_END), c.loadError ? 0u : 1u);
    }
    EXPECT_EQ(untrusted.RequestCount(), 0u) << "an untrusted certificate is refused";

    owner_.Clear();
    service_.ClearRequests();
    auto control = MakeControl(pages_.Url("/slow.html"));
    ASSERT_TRUE(service_.WaitForRequests(1));
    control->LoadURL(CefString(pages_.Url("/next.html")));
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
    hold->Release();
    EXPECT_EQ(owner_.Count(WM_WEB_LOAD_ERROR), 0u) << "the aborted load (-3) is not reported";
    EXPECT_EQ(owner_.Last(WM_WEB_LOAD_END)->url, pages_.WideUrl("/next.html"));
}

TEST_F(ControlTest, PagesOpenNoWindowsAndGoOnlyToWebAddresses) {
    pages_.Add("/hello.html", "<title>hi</title>");
    pages_.Add(
        "/opener.html",
        "<script>window.open('/hello.html');</script><a href=\"/hello.html\" target=\"_blank\">new</a>");
    auto control = MakeControl(pages_.Url("/opener.html"));
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
    const std::vector<int> before = cef::testing::OpenBrowserIds();
    cef::testing::ClickLink(control->GetBrowserIdentifier(), pages_.WideUrl("/hello.html"),
                            WOD_NEW_FOREGROUND_TAB);
    EXPECT_EQ(cef::testing::OpenBrowserIds(), before);
    EXPECT_EQ(pages_.Hits("/hello.html"), 0u);

    for (const wchar_t* address : {L"file:///etc/passwd", L"javascript:alert(1)", L"orsen://join?num=1"}) {
        control->LoadURL(CefString(address));
        ASSERT_TRUE(cef::testing::RunOn(TID_UI, [] {}));
        EXPECT_EQ(control->GetURL().ToString(), pages_.Url("/opener.html")) << CefString(address).ToString();
    }
    control->RunJs(CefString(L"location.href = 'file:///etc/hosts'"));
    ASSERT_TRUE(cef::testing::RunOn(TID_RENDERER, [] {}));
    ASSERT_TRUE(cef::testing::RunOn(TID_UI, [] {}));
    EXPECT_EQ(control->GetURL().ToString(), pages_.Url("/opener.html"));
    const std::string log = browsertest::BrowserHome::LogText();
    EXPECT_NE(log.find("Browser refused a navigation to file:///etc/passwd"), std::string::npos);
    EXPECT_NE(log.find("Browser refused a navigation to file:///etc/hosts"), std::string::npos);
}

TEST_F(ControlTest, RunJsReachesThePageAndTheLogKeepsOnlyTheFunctionsName) {
    pages_.AddRecorder("/im.html", {"Login"});
    auto control = MakeControl(pages_.Url("/im.html"));
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
    control->RunJs(CefString(L"Login('13800000000','pa55-w0rd')"));
    const int id = control->GetBrowserIdentifier();
    ASSERT_TRUE(win32::testing::PumpUntil([&] { return !browsertest::RecordedCalls(id, "Login").empty(); }));
    Json::Value args = browsertest::RecordedCalls(id, "Login")[0];
    EXPECT_EQ(args[0].asString(), "13800000000");
    EXPECT_EQ(args[1].asString(), "pa55-w0rd");
    // The record of the call (the page's own console lines are its business).
    const std::string log = browsertest::BrowserHome::LogText();
    const size_t at = log.rfind(" runjs : ");
    ASSERT_NE(at, std::string::npos);
    const std::string record =
        log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
    EXPECT_NE(record.find("webkit url : " + pages_.Url("/im.html") + " runjs : Login"), std::string::npos)
        << record;
    EXPECT_EQ(record.substr(record.size() - 5), "Login") << record;
}

TEST_F(ControlTest, APageAlertIsTheClientsOneMessageBoxAndAConfirmationTheRuntimesOwn) {
    win32::testing::ResetMessageBoxes();
    pages_.Add("/ask.html", "<script>alert('\u4F1A\u8BAE\u5DF2\u7ED3\u675F'); confirm('leave?');</script>");
    auto control = MakeControl(pages_.Url("/ask.html"));
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
    auto boxes = win32::testing::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"会议已结束");
    EXPECT_EQ(boxes[0].caption, L"提示");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(boxes[1].caption.rfind(L"JavaScript Confirm - ", 0), 0u);
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL);
}

TEST_F(ControlTest, TheBrowserWindowFollowsTheControlLessTheDpiInset) {
    struct Case {
        UINT dpi;
        int inset;
    };
    for (const Case& c : {Case{96, 1}, Case{144, 1}, Case{192, 2}}) {
        SCOPED_TRACE(c.dpi);
        win32::testing::SetScreen(1920, 1080, c.dpi);
        owner_.Clear();
        auto control = MakeControl("about:blank");
        control->SetPos(RECT{10, 20, 810, 620});
        HWND window = control->GetBrowser()->GetHost()->GetWindowHandle();
        RECT rc;
        ASSERT_TRUE(GetWindowRect(window, &rc));
        EXPECT_EQ(rc.left, 10);
        EXPECT_EQ(rc.top, 20);
        EXPECT_EQ(rc.right - rc.left, 800 - c.inset);
        EXPECT_EQ(rc.bottom - rc.top, 600 - c.inset);
        EXPECT_EQ(GetParent(window), owner_.Handle());
        control->SetVisible(false);
        EXPECT_FALSE(IsWindowVisible(window));
        control->SetVisible(true);
        EXPECT_TRUE(IsWindowVisible(window));
    }
    CCEFWebkitUI bare(owner_.Handle());
    bare.SetVisible(false);  // no browser yet: only the control
    EXPECT_FALSE(bare.IsVisible());
    EXPECT_EQ(bare.GetClass(), std::wstring(L"CEFWebkitUI"));
    EXPECT_EQ(bare.GetInterface(L"WKEWebkit"), &bare);
    EXPECT_EQ(bare.GetInterface(L"wkewebkit"), nullptr);
}

TEST_F(ControlTest, ClosingFromTheWindowThreadRunsOnTheRuntimesThreadThenPostsClosingAndClosed) {
    auto control = MakeControl("about:blank");
    const int id = control->GetBrowserIdentifier();
    {
        UiThreadHold hold;
        control.reset();  // the owner's layout goes
        win32::testing::PumpPending();
        EXPECT_EQ(owner_.Count(WM_WEB_BROWSER_CLOSING), 0u)
            << "the runtime's thread has not run the close yet";
    }
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_BROWSER_CLOSED, 2));
    std::vector<UINT> order;
    for (const auto& message : owner_.Messages())
        if (message.message == WM_WEB_BROWSER_CLOSING || message.message == WM_WEB_BROWSER_CLOSED)
            order.push_back(message.message);
    EXPECT_EQ(order,
              (std::vector<UINT>{WM_WEB_BROWSER_CLOSING, WM_WEB_BROWSER_CLOSED, WM_WEB_BROWSER_CLOSED}));
    EXPECT_EQ(owner_.Last(WM_WEB_BROWSER_CLOSING)->wParam, static_cast<WPARAM>(id));
    // The runtime forgets the browser on its own thread right after the closed notice.
    EXPECT_TRUE(win32::testing::PumpUntil([&] { return !cef::testing::FindBrowser(id); }));
}

TEST_F(ControlTest, AControlGoneBeforeItsBrowserCameClosesTheBrowserOnArrival) {
    const std::vector<int> before = cef::testing::OpenBrowserIds();
    {
        CCEFWebkitUI control(owner_.Handle());
        control.CreateBrowser(L"about:blank");
    }
    ASSERT_TRUE(owner_.WaitFor(WM_WEB_BROWSER_CLOSED, 2));
    ASSERT_TRUE(cef::testing::RunOn(TID_UI, [] {}));
    EXPECT_EQ(cef::testing::OpenBrowserIds(), before);
}

}  // namespace
