// Loads as a client hears them: real GETs against the test service, with its statuses,
// network and certificate errors, redirects, inner frames, replaced navigations, popups,
// authentication, and the close of a browser with its DevTools.

#include "platform/cef/CefFixture.h"
#include "support/TcpListener.h"

namespace {

using ceftest::RecordingClient;
using testsupport::PagesEndpoint;
using testsupport::Reply;
using testsupport::TestService;

// Gives the tail of an expected event, with its leading space, so it is appended straight to the
// address: Status(404) is " 404", and a network error such as ERR_ABORTED gives its negative
// number the same way.
std::string Status(int code) {
    return " " + std::to_string(code);
}

// Each test gets its own service and pages. A test body may leave early on a failed ASSERT, so
// browsers are noted in open_ as soon as they exist and closed in TearDown, which the test
// framework runs even then.
class CefPagesTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so service_ is still up while its browsers close.
    // They close in the order they were noted.
    void TearDown() override {
        for (auto& [client, browser] : open_)
            ceftest::CloseAndWait(client, browser);
    }

    // Returns without waiting for the load, so the caller waits on the client's log. A null
    // browser is handed back and not noted, which spares TearDown a null entry.
    CefRefPtr<CefBrowser> Open(CefRefPtr<RecordingClient> client, const std::string& url) {
        CefRefPtr<CefBrowser> browser = ceftest::OpenBrowser(client, url);
        if (browser)
            open_.emplace_back(client, browser);
        return browser;
    }

    // Has to be declared before pages_, which is built from it and, destroyed in the reverse
    // order, also goes first.
    TestService service_;
    PagesEndpoint pages_{service_};
    // The client is kept beside its browser because CloseAndWait needs both. A browser that did
    // not come through Open must be added here by hand.
    std::vector<std::pair<CefRefPtr<RecordingClient>, CefRefPtr<CefBrowser>>> open_;
};

TEST_F(CefPagesTest, APageLoadsWithTheRuntimesHeadersAndEndsWithItsStatus) {
    pages_.Add("/hello.html", "<html><head><title>Hello &amp; welcome</title></head><body>hi</body></html>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    const std::string url = pages_.Url("/hello.html");
    CefRefPtr<CefBrowser> browser = Open(client, url);
    // Part of an event is enough for WaitFor. The full text, status included, is compared below.
    ASSERT_TRUE(client->log.WaitFor("loadend"));
    // The whole log is compared, so an extra event, a missing one or a changed order fails. The
    // title is expected with its entity decoded, "&amp;" having become "&", and before the load
    // ends.
    std::vector<std::string> events = client->log.Events();
    std::vector<std::string> expected = {"created " + std::to_string(browser->GetIdentifier()),
                                         "browse " + url, "loadstart " + url, "title Hello & welcome",
                                         "loadend " + url + Status(200)};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), url);
    // Stops the test unless there was exactly one request, since the next line takes the first
    // without looking.
    ASSERT_EQ(service_.RequestCount(), 1u);
    auto request = service_.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("User-Agent"), "HalvoTest/1.0");
    EXPECT_EQ(request.Header("Accept-Language"), "zh-CN");
}

TEST_F(CefPagesTest, AServersAnswerIsAPageAndWhatNeverArrivesIsALoadError) {
    // The certificate is chosen when a service is made, so each kind of certificate needs a
    // service of its own.
    TestService untrusted(TestService::Https, TestService::Certificate::Untrusted);
    TestService wrongHost(TestService::Https, TestService::Certificate::WrongHost);
    TestService secure(TestService::Https);
    PagesEndpoint securePages(secure);
    securePages.Add("/secure.html", "<title>s</title>");
    // Both servers have a page ready at /x, so a load that got past the certificate would end with
    // "loadend" and not pass for some other failure.
    for (TestService* server : {&untrusted, &wrongHost})
        server->On("GET", "/x", Reply::Text("<title>never</title>"));
    pages_.Add("/missing.html", "<title>not here</title>", 404);
    // Two hops with different redirect codes: /r1 leads to /r2, which leads to /hello.html. The
    // case below expects the end to name /hello.html, the address finally reached.
    pages_.Redirect("/r1", "/r2");
    pages_.Redirect("/r2", "/hello.html", 307);
    pages_.Add("/hello.html", "<title>hi</title>");
    pages_.Redirect("/loop", "/loop");
    pages_.Redirect("/to-file", "file:///etc/passwd");
    const uint16_t closedPort = testsupport::RefusingPort();
    struct Case {
        std::string url;
        std::string end;  // the last event
    };
    // A load that ends names the address it arrived at, while a failed one names the address first
    // asked for: the file redirect is reported under /to-file, not under the file address. A 404
    // counts as a page that loaded, because the server did answer.
    const Case cases[] = {
        {securePages.Url("/secure.html"), "loadend " + securePages.Url("/secure.html") + Status(200)},
        {pages_.Url("/missing.html"), "loadend " + pages_.Url("/missing.html") + Status(404)},
        {pages_.Url("/r1"), "loadend " + pages_.Url("/hello.html") + Status(200)},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/",
         "loaderror http://127.0.0.1:" + std::to_string(closedPort) + "/" + Status(ERR_CONNECTION_REFUSED)},
        {untrusted.BaseUrl() + "x",
         "loaderror " + untrusted.BaseUrl() + "x" + Status(ERR_CERT_AUTHORITY_INVALID)},
        {wrongHost.BaseUrl() + "x",
         "loaderror " + wrongHost.BaseUrl() + "x" + Status(ERR_CERT_COMMON_NAME_INVALID)},
        {pages_.Url("/loop"), "loaderror " + pages_.Url("/loop") + Status(ERR_TOO_MANY_REDIRECTS)},
        {pages_.Url("/to-file"), "loaderror " + pages_.Url("/to-file") + Status(ERR_UNSAFE_REDIRECT)},
        {"ftp://127.0.0.1/file", "loaderror ftp://127.0.0.1/file" + Status(ERR_UNKNOWN_URL_SCHEME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh client for each case keeps the earlier cases' events out of the log, so the last
        // event belongs to this address.
        CefRefPtr<RecordingClient> client = new RecordingClient;
        Open(client, c.url);
        ASSERT_TRUE(client->log.WaitFor(c.end.substr(0, c.end.find(' '))));
        EXPECT_EQ(client->log.Events().back(), c.end);
    }
    // The handshake fails before any HTTP is sent, so the servers must have counted nothing,
    // although both pages were asked for.
    EXPECT_EQ(untrusted.RequestCount() + wrongHost.RequestCount(), 0u)
        << "no request on an unverified connection";
}

TEST_F(CefPagesTest, ANewNavigationAbortsTheFetchInProgressAndARefusedOneChangesNothing) {
    // The gate keeps the slow reply back until Release, so the test and not the clock decides that
    // the first load is still unfinished when the second begins.
    auto hold = std::make_shared<testsupport::Gate>();
    Reply slow = Reply::Text("<title>slow</title>");
    slow.hold = hold;
    service_.On("GET", "/slow.html", slow);
    pages_.Add("/fast.html", "<title>fast</title>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    client->refusedPrefixes = {"http://refused.invalid/"};
    CefRefPtr<CefBrowser> browser = Open(client, pages_.Url("/slow.html"));
    // Without this wait the second LoadURL could come before the first request was sent, and no
    // fetch in progress would be there to abort.
    ASSERT_TRUE(service_.WaitForRequests(1));
    browser->GetMainFrame()->LoadURL(CefString(pages_.Url("/fast.html")));
    // Only the fast page can end here, since the slow reply is still held.
    ASSERT_TRUE(client->log.WaitFor("loadend"));
    hold->Release();
    // Looked up without waiting: the abort has to be in the log by the time the new page ends.
    // There must be no "loadstart" for the slow page, as none of its reply had arrived.
    EXPECT_TRUE(client->log.Has("loaderror " + pages_.Url("/slow.html") + Status(ERR_ABORTED)));
    EXPECT_FALSE(client->log.Has("loadstart " + pages_.Url("/slow.html")));

    browser->GetMainFrame()->LoadURL(CefString("http://refused.invalid/page"));
    // The address is needed here, because the log already holds the slow page's "loaderror" and
    // the bare word would match that at once.
    ASSERT_TRUE(client->log.WaitFor("loaderror http://refused.invalid/page"));
    EXPECT_EQ(client->log.Events().back(), "loaderror http://refused.invalid/page" + Status(ERR_ABORTED));
    // A refused navigation reports ERR_ABORTED like a replaced one, but the frame keeps the page
    // it had.
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), pages_.Url("/fast.html"));
}

TEST_F(CefPagesTest, InnerFramesLoadBeforeTheirPageEndsAndAFailingOneReportsItsError) {
    pages_.Add("/inner.html", "<title>inner</title>");
    // The markup varies on purpose: a relative address in double quotes, a frame inside a comment
    // that must not be fetched, and upper-case tags with single quotes. Nothing is registered at
    // /gone.html, so the service answers it with 404.
    pages_.Add("/outer.html",
               "<title>outer</title><iframe src=\"inner.html\" name=\"a\"></iframe>"
               "<!-- <iframe src=\"commented.html\"></iframe> -->"
               "<IFRAME SRC='/gone.html'></IFRAME>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Open(client, pages_.Url("/outer.html"));
    // Names the outer page in full, because the inner frames write "loadend" events to the same
    // log and would satisfy a shorter text.
    const std::string outerEnd = "loadend " + pages_.Url("/outer.html") + Status(200);
    ASSERT_TRUE(client->log.WaitFor(outerEnd));
    std::vector<std::string> events = client->log.Events();
    EXPECT_EQ(events.back(), outerEnd) << "the page ends after its frames";
    EXPECT_TRUE(client->log.Has("loadend " + pages_.Url("/inner.html") + Status(200)));
    EXPECT_TRUE(client->log.Has("loadend " + pages_.Url("/gone.html") + Status(404)));
    EXPECT_EQ(pages_.Hits("/commented.html"), 0u);
    // The main frame and two inner ones. The frame whose page was missing still counts, the
    // commented one does not.
    EXPECT_EQ(browser->GetFrameCount(), 3u);
}

TEST_F(CefPagesTest, APopupTheClientBlocksNeverOpensAndOneItAllowsIsABrowserOfItsOwn) {
    pages_.Add("/opener.html", "<script>window.open('/hello.html', 'w');</script>");
    pages_.Add("/hello.html", "<title>hi</title>");
    // This client keeps its default, which blocks popups; the second one below switches that off.
    CefRefPtr<RecordingClient> client = new RecordingClient;
    Open(client, pages_.Url("/opener.html"));
    ASSERT_TRUE(client->log.WaitFor("popup " + pages_.Url("/hello.html")));
    // The opener still has to finish its own load after its popup was blocked, and only then is
    // the count of hits looked at.
    ASSERT_TRUE(client->log.WaitFor("loadend"));
    EXPECT_EQ(pages_.Hits("/hello.html"), 0u);

    CefRefPtr<RecordingClient> allowing = new RecordingClient;
    allowing->blockPopups = false;
    Open(allowing, pages_.Url("/opener.html"));
    // The count starts at 0 and the opener is this client's browser 0, so 1 is the popup. Both
    // browsers report to the same client.
    CefRefPtr<CefBrowser> popup = allowing->WaitForBrowser(1);
    ASSERT_TRUE(popup);
    // The popup did not come through Open, so it is noted by hand for TearDown to close.
    open_.emplace_back(allowing, popup);
    EXPECT_TRUE(popup->IsPopup());
    // The address tells the popup's end from the opener's, which goes to the same log.
    EXPECT_TRUE(allowing->log.WaitFor("loadend " + pages_.Url("/hello.html")));
}

TEST_F(CefPagesTest, AServersChallengeWaitsForTheClientsAnswer) {
    // Every request is judged by its own header: the right credentials get the page, anything else
    // gets the 401 with its challenge. The realm "staff" set here is the last word of the
    // challenge event expected below.
    service_.On("GET", "/private.html", [](const testsupport::RecordedRequest& request) {
        if (request.Header("Authorization") == "Basic YWxpY2U6czNjcmV0")  // alice:s3cret
            return Reply::Text("<title>in</title>");
        Reply reply = Reply::Text("<title>who are you</title>", 401);
        reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"staff\"");
        return reply;
    });
    const std::string url = pages_.Url("/private.html");
    const std::string challenge = "auth server 127.0.0.1 " + std::to_string(service_.Port()) + " staff";

    // Without credentials the client declines, and the body that came with the 401 is then loaded
    // as an ordinary page that ends with that status.
    CefRefPtr<RecordingClient> refusing = new RecordingClient;
    Open(refusing, url);
    ASSERT_TRUE(refusing->log.WaitFor("loadend"));
    EXPECT_TRUE(refusing->log.Has(challenge));
    EXPECT_EQ(refusing->log.Events().back(), "loadend " + url + Status(401));

    CefRefPtr<RecordingClient> answering = new RecordingClient;
    // Set before the browser opens, as the challenge may come at any moment after that. The one
    // ending expected is the 200; the 401 on the way must not be reported as an end of its own.
    answering->credentials = std::make_pair(std::string("alice"), std::string("s3cret"));
    Open(answering, url);
    ASSERT_TRUE(answering->log.WaitFor("loadend"));
    EXPECT_EQ(answering->log.Events().back(), "loadend " + url + Status(200));
}

TEST_F(CefPagesTest, ClosingABrowserClosesItsDevToolsAndReleasesItsPages) {
    pages_.Add("/hello.html", "<title>hi</title>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    // Opened without the fixture's Open because this test closes the browser itself, and TearDown
    // would close it a second time.
    CefRefPtr<CefBrowser> browser = ceftest::OpenBrowser(client, pages_.Url("/hello.html"));
    ASSERT_TRUE(client->log.WaitFor("loadend"));
    CefWindowInfo info;
    info.SetAsPopup(browser->GetHost()->GetWindowHandle(), CefString("DevTools"));
    // The same client is passed for the DevTools, so their events join this log and
    // WaitForBrowser(1) finds their browser.
    browser->GetHost()->ShowDevTools(info, client.get(), CefBrowserSettings(), CefPoint());
    CefRefPtr<CefBrowser> devTools = client->WaitForBrowser(1);
    ASSERT_TRUE(devTools);
    // The title event comes first, so that the window's text is read only after the title has been
    // reported.
    EXPECT_TRUE(client->log.WaitFor("title DevTools"));
    EXPECT_TRUE(browser->GetHost()->HasDevTools());
    wchar_t title[32] = {};
    GetWindowTextW(devTools->GetHost()->GetWindowHandle(), title, 32);
    EXPECT_EQ(std::wstring(title), L"DevTools");

    ceftest::EventLog& app = ceftest::RuntimeEnvironment::AppLog();
    // This log is shared by the tests of the process. It is emptied just before the close, so a
    // release found afterwards was not left over from earlier.
    app.Clear();
    ceftest::CloseAndWait(client, browser);
    // Not waited for: the DevTools must already be closed when CloseAndWait returns for their
    // browser. The context's release may come later, so that one is waited for.
    EXPECT_TRUE(client->log.Has("closed " + std::to_string(devTools->GetIdentifier())));
    EXPECT_TRUE(app.WaitFor("context released " + pages_.Url("/hello.html")));
    std::vector<int> open = cef::testing::OpenBrowserIds();
    EXPECT_EQ(std::count(open.begin(), open.end(), browser->GetIdentifier()), 0);
}

}  // namespace
