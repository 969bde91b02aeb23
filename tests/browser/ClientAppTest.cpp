// The application object the runtime starts with: the command line it shapes from the
// stored proxy (and a page that really goes through that proxy, its challenge answered from
// the same row), and the page object `app` registered with the one bridge it holds.

#include "browser/BrowserFixture.h"
#include "browser/CEFWebkitUI.h"
#include "browser/CefClientApp.h"
#include "support/TestProxy.h"

namespace {

// The home without a running runtime: each test starts the one it needs.
class ClientHome : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<testsupport::ScratchHome>();
        ASSERT_TRUE(dbhelper::GetInstance().initDB());
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
    }
    void TearDown() override {
        dbhelper::GetInstance().CloseDB();
        home_.reset();
    }

private:
    std::unique_ptr<testsupport::ScratchHome> home_;
};

const auto* const kHome = ::testing::AddGlobalTestEnvironment(new ClientHome);

using browsertest::OwnerWindow;

class ClientAppTest : public ::testing::Test {
protected:
    void SetUp() override { dbhelper::GetInstance().DeleteHttpProxy(); }
    void TearDown() override {
        StopBrowserRuntime();
        dbhelper::GetInstance().DeleteHttpProxy();
    }
};

TEST_F(ClientAppTest, TheStoredProxyDecidesTheCommandLine) {
    struct Case {
        bool stored;
        int enabled;
        const char* port;
        const char* proxyServer;  // nullptr: "no-proxy-server" instead
    };
    const Case cases[] = {
        {true, 1, "8080", "10.0.0.1:8080"},
        {true, 1, "", "10.0.0.1:"},
        {true, 0, "8080", nullptr},
        {false, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + c.port);
        dbhelper::GetInstance().DeleteHttpProxy();
        if (c.stored)
            dbhelper::GetInstance().SaveHttpProxy(c.enabled, "10.0.0.1", c.port, "alice", "s3cret");
        CefRefPtr<CCefClientApp> app = new CCefClientApp;
        CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
        app->OnBeforeCommandLineProcessing(CefString(), line);
        EXPECT_EQ(line->GetSwitchValue(CefString("touch-events")).ToString(), "1");
        EXPECT_EQ(line->HasSwitch(CefString("no-proxy-server")), c.proxyServer == nullptr);
        EXPECT_EQ(line->HasSwitch(CefString("proxy-server")), c.proxyServer != nullptr);
        if (c.proxyServer) {
            EXPECT_EQ(line->GetSwitchValue(CefString("proxy-server")).ToString(), c.proxyServer);
        }
        EXPECT_EQ(line->GetCommandLineString().ToString().find("s3cret"), std::string::npos);
    }
}

TEST_F(ClientAppTest, PagesGoThroughTheStoredProxyWhichIsAnsweredWithTheStoredCredentials) {
    testsupport::TestProxy proxy("alice", "s3cret");
    testsupport::TestService service(testsupport::TestService::Https);
    testsupport::TestService plain;
    testsupport::PagesEndpoint securePages(service);
    testsupport::PagesEndpoint plainPages(plain);
    securePages.Add("/secure.html", "<title>s</title>");
    plainPages.Add("/plain.html", "<title>p</title>");
    dbhelper::GetInstance().SaveHttpProxy(1, "127.0.0.1", std::to_string(proxy.Port()), "alice", "s3cret");
    StartBrowserRuntime(GetModuleHandleW(nullptr));
    EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue(CefString("proxy-server")).ToString(),
              "127.0.0.1:" + std::to_string(proxy.Port()));

    for (const std::string& url : {securePages.Url("/secure.html"), plainPages.Url("/plain.html")}) {
        SCOPED_TRACE(url);
        OwnerWindow owner;
        DuiLib::CCEFWebkitUI control(owner.Handle());
        control.CreateBrowser(std::wstring(url.begin(), url.end()));
        ASSERT_TRUE(win32::testing::PumpUntil(
            [&] { return owner.Count(WM_WEB_LOAD_END) + owner.Count(WM_WEB_LOAD_ERROR) > 0; }));
        EXPECT_EQ(owner.Count(WM_WEB_LOAD_END), 1u);
        EXPECT_EQ(owner.Last(WM_WEB_LOAD_END)->url, std::wstring(url.begin(), url.end()));
    }
    std::vector<testsupport::TestProxy::Record> records = proxy.Requests();
    ASSERT_GE(records.size(), 4u) << "each asked first, then answered";
    EXPECT_FALSE(records[0].admitted);
    EXPECT_TRUE(records[1].admitted);
    EXPECT_EQ(records[1].head.method, "CONNECT");
    EXPECT_EQ(service.RequestCount(), 1u);
    EXPECT_EQ(plain.RequestCount(), 1u);
}

TEST_F(ClientAppTest, AProxyChallengeTheStoredRowCannotAnswerFailsTheLoad) {
    testsupport::TestProxy proxy("alice", "s3cret");
    testsupport::TestService service(testsupport::TestService::Https);
    testsupport::PagesEndpoint pages(service);
    pages.Add("/secure.html", "<title>s</title>");
    dbhelper::GetInstance().SaveHttpProxy(1, "127.0.0.1", std::to_string(proxy.Port()), "", "");
    StartBrowserRuntime(GetModuleHandleW(nullptr));
    OwnerWindow owner;
    DuiLib::CCEFWebkitUI control(owner.Handle());
    control.CreateBrowser(pages.WideUrl("/secure.html"));
    ASSERT_TRUE(owner.WaitFor(WM_WEB_LOAD_ERROR));
    EXPECT_EQ(service.RequestCount(), 0u);
}

TEST_F(ClientAppTest, TheAppObjectKeepsReachingItsBridgeAfterTheApplicationLetGoOfIt) {
    testsupport::TestService service;
    testsupport::PagesEndpoint pages(service);
    for (const char* path : {"/a.html", "/b.html", "/c.html"})
        pages.Add(path, "<script>console.log(typeof app);</script>");
    CefRefPtr<CCefClientApp> app = new CCefClientApp;
    const CCEFV8HandlerEx* bridge = app->GetBridge().get();
    CefSettings settings;
    settings.multi_threaded_message_loop = 1;
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app.get(), nullptr));
    {
        OwnerWindow owner;
        DuiLib::CCEFWebkitUI control(owner.Handle());
        control.CreateBrowser(pages.WideUrl("/a.html"));
        ASSERT_TRUE(owner.WaitFor(WM_WEB_LOAD_END));
        EXPECT_TRUE(app->GetBridge()) << "held until a context goes";
        control.LoadURL(pages.Url("/b.html"));
        ASSERT_TRUE(owner.WaitFor(WM_WEB_LOAD_END, 2));
        EXPECT_FALSE(app->GetBridge()) << "the first release let go of it";
        control.LoadURL(pages.Url("/c.html"));
        ASSERT_TRUE(owner.WaitFor(WM_WEB_LOAD_END, 3));
        EXPECT_TRUE(cef::testing::ExtensionHoldsHandler(bridge));
        std::vector<std::wstring> lines = cef::testing::ConsoleTexts(control.GetBrowserIdentifier());
        EXPECT_EQ(lines, (std::vector<std::wstring>{L"object", L"object", L"object"}));
    }
    CefShutdown();
}

}  // namespace
