// The proxy page of the login window, run through the start-up loop against the test
// service's CONNECT proxy with Basic authentication: the switch and its inputs, the test
// through the tunnel (success, wrong password, no password, proxy down, an untrusted target),
// saving (password stored protected, loaded back at the next start) and its limits.

#include "db/StoreFixture.h"
#include "support/TestProxy.h"
#include "ui/LoginWindowFixture.h"
#include "ui/login/LoginPages.h"

namespace {

using testsupport::Reply;
using testsupport::TestProxy;
using testsupport::TestService;
using uitest::EditOf;
using uitest::LoginFormOf;
using uitest::Retype;
using uitest::UiWindow;
using namespace std::chrono_literals;

// Fills in the proxy page of a running login window and compares three places afterwards: the
// page's message, the requests seen by the test proxy and the test service, and the row in the
// database. With the switch on, saving first runs the same health check as the check button, and
// the row is written only when that succeeds. With the switch off, saving skips the check. The
// check ends in the message loop, so its outcome is awaited, while refusals of the input itself
// show at once.
class LoginProxyTest : public uitest::LoginWindowTest {
protected:
    // The switch comes before the inputs, which are disabled while it is off. Retype() replaces
    // any text already there, so the page need not be empty.
    static void FillProxyPage(UiWindow& login, uint16_t port, const std::wstring& user,
                              const std::wstring& password) {
        UI_DO(login.Click(L"btn_setting"));
        UI_DO(login.Select(L"chk_proxy"));
        Retype(login, L"edit_proxy_server_name", L"127.0.0.1");
        Retype(login, L"edit_proxy_port", std::to_wstring(port));
        Retype(login, L"edit_proxy_username", user);
        Retype(login, L"edit_proxy_password", password);
    }
    // Presses `button` and waits for the test's text on the proxy page.
    bool Outcome(UiWindow& login, const wchar_t* button, const std::wstring& text) {
        if (!login.Click(button))
            return false;
        // The page changes during the click itself, before any message is pumped. The wait below
        // relies on this: it cannot mistake the page before the test for the page after it.
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGGING_IN);
        EXPECT_FALSE(login.IsControlVisible(L"btn_cancle_login")) << "a proxy test cannot be cancelled";
        // Both conditions are needed. The label may still hold the same text from the test before,
        // as with two wrong passwords in a row, so the text alone would not prove that this test
        // has ended.
        return PumpUntil([&] {
            return LoginFormOf(login)->GetCurrentPage() != PAGE_LOGGING_IN &&
                   login.Text(L"label_proxy_ErrorMsg") == text;
        });
    }
    // Holds the password twice: as the store returns it, and as the column really contains it.
    // enabled starts at -1, which neither state of the switch uses.
    struct StoredProxy {
        bool found = false;
        int enabled = -1;
        std::string host, port, user, password, passwordColumn;
    };
    // Reads the row through the store and then the password column through a direct connection,
    // which goes past the store's own handling of the password. Without a row, found is false and
    // passwordColumn is empty.
    StoredProxy ReadStoredProxy() {
        StoredProxy row;
        auto store = OpenStore();
        row.found = store->GetHttpProxy(row.enabled, row.host, row.port, row.user, row.password);
        auto raw = dbtest::RawOpen(store->mainDatabasePath(), hidden::DatabaseKey());
        auto column = dbtest::QueryTexts(*raw, "SELECT Password FROM HttpProxy");
        row.passwordColumn = column.empty() ? "" : column[0];
        return row;
    }
};

// Host and port are typed while the switch is on and must survive switching it off, both in the
// saved row and in the engine's setting.
TEST_F(LoginProxyTest, TheSwitchEnablesTheInputsAndASwitchedOffProxyIsSavedAtOnce) {
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_setting"));
        EXPECT_FALSE(login.IsSelected(L"chk_proxy"));
        EXPECT_FALSE(login.IsControlEnabled(L"edit_proxy_server_name"));
        EXPECT_FALSE(login.IsControlVisible(L"btn_check_proxy"));
        UI_DO(login.Select(L"chk_proxy"));
        for (const wchar_t* edit : {L"edit_proxy_server_name", L"edit_proxy_port", L"edit_proxy_username",
                                    L"edit_proxy_password"}) {
            EXPECT_TRUE(login.IsControlEnabled(edit)) << uitest::Narrow(edit);
            EXPECT_EQ(login.Control(edit)->GetBkColor(), 0xFFFFFFFFu) << uitest::Narrow(edit);
        }
        EXPECT_TRUE(login.IsControlVisible(L"btn_check_proxy"));
        UI_DO(login.Type(L"edit_proxy_server_name", L"127.0.0.1"));
        UI_DO(login.Type(L"edit_proxy_port", L"3128"));
        UI_DO(login.Select(L"chk_proxy", false));
        EXPECT_FALSE(login.IsControlEnabled(L"edit_proxy_port"));
        EXPECT_EQ(login.Control(L"edit_proxy_port")->GetBkColor(), 0xFFF8F9FAu);
        EXPECT_FALSE(login.IsControlVisible(L"btn_check_proxy"));

        UI_DO(login.Click(L"save_proxy_set"));
        // Checked without pumping: with the switch off there is no test to wait for, and the page
        // is left during the click.
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_LOGIN);
        EXPECT_TRUE(login.IsControlVisible(L"label_proxy_ErrorMsg"));
        EXPECT_EQ(login.Text(L"label_proxy_ErrorMsg"), L"代理保存成功.");
        // The engine takes host and port whether the switch is on or off.
        EXPECT_EQ(HLVSDK::testing::ConfiguredProxy(), L"127.0.0.1:3128");
    });
    StoredProxy row = ReadStoredProxy();
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.enabled, 0);
    EXPECT_EQ(row.host, "127.0.0.1");
    EXPECT_EQ(row.port, "3128");
}

// One window goes through a working proxy, a wrong password, no password and no port, then saves
// the working values. Each step changes only the field it is about.
TEST_F(LoginProxyTest, TheProxyIsTestedThroughItsTunnelAndSavedOnlyWhenItWorks) {
    TestProxy proxy("alice", "s3cret");
    RunProgram([&](UiWindow& login) {
        FillProxyPage(login, proxy.Port(), L"alice", L"s3cret");
        ASSERT_TRUE(Outcome(login, L"btn_check_proxy", L"代理检测成功!"));
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_PROXY);
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_EQ(proxy.Requests()[0].head.method, "CONNECT");
        // The tunnel must lead to the service from the settings, so success shows that the service
        // was reached and not just the proxy.
        EXPECT_EQ(proxy.Requests()[0].head.target, "127.0.0.1:" + std::to_string(service_.Port()));
        EXPECT_TRUE(proxy.Requests()[0].admitted);

        Retype(login, L"edit_proxy_password", L"guess");
        ASSERT_TRUE(Outcome(login, L"btn_check_proxy", L"代理认证失败: 用户名或密码错误!"));
        // Saving runs the check too, so the same wrong password gives the same message and the
        // page is not left.
        ASSERT_TRUE(Outcome(login, L"save_proxy_set", L"代理认证失败: 用户名或密码错误!"));
        EXPECT_FALSE(ReadStoredProxy().found) << "a failed test stores nothing";

        // A user name without a password sends no credentials at all.
        Retype(login, L"edit_proxy_password", L"");
        ASSERT_TRUE(Outcome(login, L"btn_check_proxy", L"代理认证失败: 用户名或密码错误!"));
        EXPECT_FALSE(proxy.Requests().back().head.HasHeader("Proxy-Authorization"));

        // Without a port the health check goes straight to the service.
        const size_t tunnels = proxy.Requests().size();
        Retype(login, L"edit_proxy_port", L"");
        ASSERT_TRUE(Outcome(login, L"btn_check_proxy", L"代理检测成功!"));
        EXPECT_EQ(proxy.Requests().size(), tunnels);

        Retype(login, L"edit_proxy_port", std::to_wstring(proxy.Port()));
        Retype(login, L"edit_proxy_password", L"s3cret");
        UI_DO(login.Click(L"save_proxy_set"));
        // A successful save ends on the login page, whereas a successful check stays on the proxy
        // page.
        ASSERT_TRUE(PumpUntil([&] { return LoginFormOf(login)->GetCurrentPage() == PAGE_LOGIN; }));
        EXPECT_EQ(login.Text(L"label_proxy_ErrorMsg"), L"代理保存成功.");
        EXPECT_EQ(HLVSDK::testing::ConfiguredProxy(), L"127.0.0.1:" + std::to_wstring(proxy.Port()));
    });
    std::string healthChecks;
    for (const auto& request : service_.Requests())
        if (request.path == "/healthcheck")
            healthChecks += request.method + " ";
    // Six tests ran, but only three reached the service: the first check, the one without a port
    // and the final save. The three with bad or missing credentials ended at the proxy.
    EXPECT_EQ(healthChecks, "GET GET GET ");
    EXPECT_EQ(LogText().find("s3cret"), std::string::npos) << "the proxy password is never logged";

    StoredProxy row = ReadStoredProxy();
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.enabled, 1);
    EXPECT_EQ(row.port, std::to_string(proxy.Port()));
    EXPECT_EQ(row.user, "alice");
    EXPECT_EQ(row.password, "s3cret");
    EXPECT_FALSE(row.passwordColumn.empty());
    EXPECT_EQ(row.passwordColumn.find("s3cret"), std::string::npos) << "not in the clear in the database";

    // The next start loads the page back.
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_setting"));
        EXPECT_TRUE(login.IsSelected(L"chk_proxy"));
        EXPECT_TRUE(login.IsControlEnabled(L"edit_proxy_server_name"));
        EXPECT_TRUE(login.IsControlVisible(L"btn_check_proxy"));
        EXPECT_EQ(login.Text(L"edit_proxy_server_name"), L"127.0.0.1");
        EXPECT_EQ(login.Text(L"edit_proxy_port"), std::to_wstring(proxy.Port()));
        EXPECT_EQ(login.Text(L"edit_proxy_username"), L"alice");
        EXPECT_EQ(login.Text(L"edit_proxy_password"), L"s3cret");
    });
}

TEST_F(LoginProxyTest, AProxyThatIsDownAndATargetThatIsNotTrustedBothFail) {
    // The health check would answer "ok" here, so the certificate is the only reason for the test
    // to fail. The settings are written before the start, which makes this server the proxy test's
    // target.
    TestService untrusted(TestService::Https, TestService::Certificate::Untrusted);
    untrusted.On("GET", "/healthcheck", Reply::Text("ok", 200, "text/plain"));
    WriteSettings(untrusted.BaseUrl());
    TestProxy open;
    TestProxy down;
    // The port is read while the proxy still runs and used after it has stopped, so the address
    // was a real one and nobody listens there any more.
    const uint16_t downPort = down.Port();
    down.Stop();
    RunProgram([&](UiWindow& login) {
        FillProxyPage(login, downPort, L"", L"");
        ASSERT_TRUE(Outcome(login, L"btn_check_proxy", L"代理异常，请重新设置!"));

        Retype(login, L"edit_proxy_port", std::to_wstring(open.Port()));
        ASSERT_TRUE(Outcome(login, L"save_proxy_set", L"代理异常，请重新设置!"));
        ASSERT_EQ(open.Requests().size(), 1u);
        EXPECT_TRUE(open.Requests()[0].admitted) << "the tunnel opened; the target's certificate was refused";
    });
    // No request arrived: the refused certificate ended the connection before any HTTP was sent
    // through the tunnel.
    EXPECT_EQ(untrusted.RequestCount(), 0u);
    EXPECT_FALSE(ReadStoredProxy().found);
    EXPECT_NE(LogText().find("Proxy verification failed : "), std::string::npos);
}

// Both refusals come before any proxy test, so their texts are read directly after the click.
TEST_F(LoginProxyTest, EmptyOrOverlongHostsAreRefused) {
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_setting"));
        UI_DO(login.Select(L"chk_proxy"));
        UI_DO(login.Click(L"btn_check_proxy"));
        EXPECT_EQ(login.Text(L"label_proxy_ErrorMsg"), L"代理服务器为空!");
        EXPECT_EQ(LoginFormOf(login)->GetCurrentPage(), PAGE_PROXY) << "no test without a host";

        // Longer than the engine's proxy text: refused, with the switch off as well.
        UI_DO(login.Type(L"edit_proxy_server_name", std::wstring(255, L'h') + L".example"));
        UI_DO(login.Select(L"chk_proxy", false));
        UI_DO(login.Click(L"save_proxy_set"));
        EXPECT_EQ(login.Text(L"label_proxy_ErrorMsg"), L"代理保存失败.");
    });
    EXPECT_FALSE(ReadStoredProxy().found);
    // The refused host was not handed to the engine either.
    EXPECT_EQ(HLVSDK::testing::ConfiguredProxy(), L"");
}

TEST_F(LoginProxyTest, AProxyTestThatEndsAfterItsWindowClosedIsDropped) {
    // Holds back the service's answer until Release(), which keeps the proxy test running for as
    // long as the window needs to close.
    auto gate = std::make_shared<testsupport::Gate>();
    Reply held = Reply::Text("ok", 200, "text/plain");
    held.hold = gate;
    service_.On("GET", "/healthcheck", held);
    RunProgram([&](UiWindow& login) {
        UI_DO(login.Click(L"btn_setting"));
        UI_DO(login.Select(L"chk_proxy"));
        // No port is entered, so the health check goes straight to the service and no test proxy
        // is needed.
        UI_DO(login.Type(L"edit_proxy_server_name", L"127.0.0.1"));
        UI_DO(login.Click(L"save_proxy_set"));
        // Waits until the request has arrived. Closing earlier could end the window before the
        // test was under way, and nothing would be left to drop.
        ASSERT_TRUE(PumpUntil([&] {
            for (const auto& request : service_.Requests())
                if (request.path == "/healthcheck")
                    return true;
            return false;
        }));
        UI_DO(login.Click(L"btn_close"));
        ASSERT_TRUE(PumpUntil([&] { return !login.IsOpen(); }));
        // Released only after the window has closed, so the result is certain to come too late for
        // it.
        gate->Release();
        // The result still arrives through the message loop, so pumping goes on without the window
        // until the log shows that it was dropped. Only then does the missing row mean something.
        ASSERT_TRUE(PumpUntil([&] {
            return LogText().find("proxy test result dropped: the login window is closed") !=
                   std::string::npos;
        }));
    });
    EXPECT_FALSE(ReadStoredProxy().found) << "a test that ended after its window saves nothing";
}

}  // namespace
