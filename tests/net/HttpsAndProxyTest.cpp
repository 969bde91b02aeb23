// Certificate verification of HTTPS requests, and requests through the user's proxy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "HttpTestSupport.h"
#include "core/Settings.h"
#include "support/TestProxy.h"
#include "support/TestService.h"

namespace nettest {
namespace {

using testsupport::Reply;
using testsupport::TestProxy;
using testsupport::TestService;

using HttpsTest = RequestLayerTest;

// Sends requests through the real request layer to local test servers and a local proxy, then
// compares two views of the outcome: the status given to the callback and the requests the server
// or proxy counted. Together they tell a failed connection from an answer with an error status.
// PostAndWait returns after the worker threads are idle, so these reads do not race with a
// request. The TLS context and the proxy source are shared by the whole process; a test may change
// them freely because the fixture sets them again before the next one.
TEST_F(HttpsTest, OnlyAServerWithAValidCertificateForItsHostIsAccepted) {
    const struct {
        const char* name;
        TestService::Certificate certificate;
        std::string host;
        int status;
    } cases[] = {
        {"test CA, by address", TestService::Certificate::Trusted, "127.0.0.1", 200},
        {"test CA, by name", TestService::Certificate::Trusted, "localhost", 200},
        {"wrong host name", TestService::Certificate::WrongHost, "127.0.0.1", 500},
        {"untrusted CA", TestService::Certificate::Untrusted, "127.0.0.1", 500},
    };
    // A refused certificate yields status 500 although the service saw no request, so this 500 is
    // the layer's own code for a failed connection, not a server's answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestService service(TestService::Https, c.certificate);
        service.On("POST", "*", Reply::Json(R"({"Code":0})"));
        auto calls = PostAndWait(service.WideBaseUrl(c.host), L"v22/tls", L"token", Json::Value());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].status, c.status);
        EXPECT_EQ(service.RequestCount(), c.status == 200 ? 1u : 0u);
        if (c.status != 200) {
            EXPECT_EQ(calls[0].message, kNetworkText);
        }
    }
}

TEST_F(HttpsTest, WithoutAVerifyingContextHttpsFailsAndHttpStillWorks) {
    TestService secure(TestService::Https);
    secure.On("POST", "*", Reply::Json(R"({"Code":0})"));
    TestService plain;
    plain.On("POST", "*", Reply::Json(R"({"Code":0})"));

    // The system roots alone do not know the test CA.
    ASSERT_TRUE(net::InstallClientTlsContext(""));
    EXPECT_EQ(PostAndWait(secure.WideBaseUrl(), L"x", L"", Json::Value()).at(0).status, 500);

    // A failed install does not keep the previous context: it leaves a null one, and the HTTPS
    // requests below must fail on it instead of going out unverified.
    EXPECT_FALSE(net::InstallClientTlsContext(home_.Path() + "/no-such-ca.pem"));
    EXPECT_TRUE(net::ClientTlsContext().isNull());
    auto calls = PostAndWait(secure.WideBaseUrl(), L"x", L"", Json::Value());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 500);
    EXPECT_EQ(calls[0].message, kNetworkText);
    EXPECT_TRUE(Request(secure.WideBaseUrl(), L"x", L"", Json::Value(), 0).isNull());
    // Counts over the three HTTPS attempts above: one with the system roots, two with the null
    // context. None got past the handshake.
    EXPECT_EQ(secure.RequestCount(), 0u);

    EXPECT_EQ(PostAndWait(plain.WideBaseUrl(), L"x", L"", Json::Value()).at(0).status, 200);
}

TEST_F(HttpsTest, TheExtraCaFileComesFromTheSettings) {
    TestService secure(TestService::Https);
    secure.On("POST", "*", Reply::Json(R"({"Code":0})"));
    const std::string file = home_.Path() + "/settings.ini";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before Reload reads it.
    std::ofstream(file) << "[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
    setenv("HALVO_SETTINGS", file.c_str(), 1);
    settings::Reload();
    EXPECT_TRUE(net::InstallClientTlsContext());
    // The context is already installed, so the settings can go back to normal before the request;
    // later tests then do not see this file.
    unsetenv("HALVO_SETTINGS");
    settings::Reload();
    EXPECT_EQ(PostAndWait(secure.WideBaseUrl(), L"x", L"", Json::Value()).at(0).status, 200);
}

// Guards g_proxy, which the test changes between requests while the layer reads it through
// TestProxySettings, possibly on another thread.
std::mutex g_proxyMutex;
ProxySettings g_proxy;

ProxySettings TestProxySettings() {
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    return g_proxy;
}

void UseProxy(const ProxySettings& proxy) {
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    g_proxy = proxy;
}

using ProxyTest = RequestLayerTest;

TEST_F(ProxyTest, RequestsGoThroughTheProxyWithItsCredentials) {
    TestService secure(TestService::Https);
    secure.On("POST", "*", Reply::Json(R"({"Code":0})"));
    TestService plain;
    plain.On("POST", "*", Reply::Json(R"({"Code":0})"));
    TestProxy proxy("alice", "pa:ss");
    const std::wstring port = std::to_wstring(proxy.Port());
    net::SetProxySource(&TestProxySettings);

    // A wrong password gives 500 over HTTPS, where the tunnel is never opened, but 407 over HTTP,
    // where the proxy's refusal is itself the response. A port with trailing letters still works
    // through its leading digits.
    const struct {
        const char* name;
        ProxySettings settings;
        TestService* target;
        int status;
        std::size_t proxyRecords;
        bool admitted;
    } cases[] = {
        {"https tunnel", {true, L"127.0.0.1", port, L"alice", L"pa:ss"}, &secure, 200, 1, true},
        {"http forwarding", {true, L"127.0.0.1", port + L"xyz", L"alice", L"pa:ss"}, &plain, 200, 1, true},
        {"wrong password, https", {true, L"127.0.0.1", port, L"alice", L"guess"}, &secure, 500, 1, false},
        {"wrong password, http", {true, L"127.0.0.1", port, L"alice", L"guess"}, &plain, 407, 1, false},
        {"user without password", {true, L"127.0.0.1", port, L"alice", L""}, &secure, 500, 1, false},
        {"port that is no number",
         {true, L"127.0.0.1", L"proxy", L"alice", L"pa:ss"},
         &secure,
         500,
         0,
         false},
        {"disabled", {false, L"127.0.0.1", port, L"alice", L"pa:ss"}, &secure, 200, 0, false},
    };
    // The proxy's records pile up over the cases, so each case is measured from the count before
    // it: five after the fifth case, and still five at the end.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseProxy(c.settings);
        c.target->ClearRequests();
        auto calls = PostAndWait(c.target->WideBaseUrl(), L"v22/proxied", L"tok", Json::Value());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].status, c.status);
        EXPECT_EQ(c.target->RequestCount(), c.status == 200 ? 1u : 0u);

        auto records = proxy.Requests();
        ASSERT_EQ(records.size(), seen + c.proxyRecords);
        // Without a new record, back() would be the record of an earlier case.
        if (c.proxyRecords > 0) {
            EXPECT_EQ(records.back().admitted, c.admitted);
        }
        seen = records.size();
    }

    auto records = proxy.Requests();
    // The indexes follow the table: 0 is the HTTPS tunnel, 1 the forwarded HTTP request and 4 the
    // user without a password.
    EXPECT_EQ(records[0].head.method, "CONNECT");
    EXPECT_EQ(records[0].head.target, "127.0.0.1:" + std::to_string(secure.Port()));
    EXPECT_EQ(records[1].head.target, plain.BaseUrl() + "v22/proxied");
    // A user name without a password is not sent, nor an empty pair in its place.
    EXPECT_FALSE(records[4].head.HasHeader("Proxy-Authorization"));
}

}  // namespace
}  // namespace nettest
