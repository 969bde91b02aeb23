// The test service itself: what later backend tests rely on it to record and to do.
#include <gtest/gtest.h>

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/StreamCopier.h>

#include <future>
#include <memory>
#include <string>

#include "support/TestCertificates.h"
#include "support/TestProxy.h"
#include "support/TestService.h"

namespace {

using testsupport::Cut;
using testsupport::Gate;
using testsupport::Reply;
using testsupport::TestProxy;
using testsupport::TestService;

// The status stays 0 and the body empty until a reply has been read, which is what a caller keeps
// when Post throws.
struct Answer {
    int status = 0;
    std::string body;
};

// Sends one request and blocks until the whole reply is read. Connection and protocol errors leave
// as Poco exceptions, which several tests expect.
Answer Post(Poco::Net::HTTPClientSession& session, const std::string& target, const std::string& body,
            bool chunked) {
    Poco::Net::HTTPRequest request("POST", target, "HTTP/1.1");
    // Set ahead of the framing header, because the first test checks that the service keeps the
    // headers in the order they were sent.
    request.set("X-First", "1");
    request.set("X-Second", "2");
    if (chunked)
        request.setChunkedTransferEncoding(true);
    else
        request.setContentLength(static_cast<std::streamsize>(body.size()));
    session.sendRequest(request) << body;
    Poco::Net::HTTPResponse response;
    Answer answer;
    // The body is read to its end, so a keep-alive session is ready for another request.
    Poco::StreamCopier::copyToString(session.receiveResponse(response), answer.body);
    answer.status = response.getStatus();
    return answer;
}

// Strict verification against the test CA file makes the handshake fail for a certificate that
// does not check out, instead of letting the request through.
Poco::Net::Context::Ptr TrustingTestCa() {
    return new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "",
                                  testsupport::TestCertificates::Get().caFile,
                                  Poco::Net::Context::VERIFY_STRICT);
}

TEST(TestServiceTest, RecordsEachRequestAsItArrivedAndAnswersByRoute) {
    TestService service;
    // The wildcard is registered first and also matches "/api/special", yet the exact route must
    // answer there with 418. The order of registration therefore does not decide.
    service.On("POST", "/api/*", Reply::Json(R"({"Code":0})"));
    service.On("POST", "/api/special", Reply::Status(418, "Teapot"));

    Poco::Net::HTTPClientSession session("127.0.0.1", service.Port());
    session.setKeepAlive(true);
    Answer first = Post(session, "/api/echo?x=1&y=2", R"({"a":1})", true);
    Answer second = Post(session, "/api/special", "plain", false);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, R"({"Code":0})");
    EXPECT_EQ(second.status, 418);

    Poco::Net::HTTPClientSession other("127.0.0.1", service.Port());
    // No route matches this path, so the service answers 404. The request is still recorded, which
    // makes three in all.
    EXPECT_EQ(Post(other, "/nowhere", "", false).status, 404);

    auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/echo");
    // The target is split at the question mark: "/api/echo?x=1&y=2" gives the path "/api/echo" and
    // this query, without the mark.
    EXPECT_EQ(requests[0].query, "x=1&y=2");
    EXPECT_TRUE(requests[0].chunked);
    EXPECT_EQ(requests[0].body, R"({"a":1})");
    auto names = requests[0].HeaderNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "X-First");
    EXPECT_EQ(names[1], "X-Second");
    EXPECT_EQ(names[2], "Transfer-Encoding");
    EXPECT_FALSE(requests[1].chunked);
    EXPECT_EQ(requests[1].body, "plain");
    // Looked up in lower case to show that header names match in any case. The value is the five
    // bytes of "plain".
    EXPECT_EQ(requests[1].Header("content-length"), "5");
    EXPECT_FALSE(requests[1].secure);
}

TEST(TestServiceTest, HttpsServesTheTestCaCertificateOnly) {
    TestService trusted(TestService::Https);
    trusted.On("*", "*", Reply::Json("{}"));
    Poco::Net::HTTPSClientSession session("127.0.0.1", trusted.Port(), TrustingTestCa());
    EXPECT_EQ(Post(session, "/", "{}", true).status, 200);
    EXPECT_TRUE(trusted.Requests().at(0).secure);

    // Both certificates must fail in the TLS handshake. The client throws before any HTTP is sent,
    // so the service has no request to count.
    for (auto certificate : {TestService::Certificate::WrongHost, TestService::Certificate::Untrusted}) {
        TestService refused(TestService::Https, certificate);
        Poco::Net::HTTPSClientSession bad("127.0.0.1", refused.Port(), TrustingTestCa());
        EXPECT_THROW(Post(bad, "/", "{}", true), Poco::Net::SSLException);
        EXPECT_EQ(refused.RequestCount(), 0u);
    }
}

TEST(TestServiceTest, HeldRepliesWaitForReleaseAndCutsBreakTheConnection) {
    TestService service;
    // The test and the reply share the gate, so releasing it here also frees the copy of the reply
    // that the service holds.
    auto gate = std::make_shared<Gate>();
    Reply held = Reply::Json(R"({"late":true})");
    held.hold = gate;
    service.On("POST", "/held", held);
    Reply halfBody = Reply::Json(R"({"Code":0,"Data":"0123456789"})");
    halfBody.cut = Cut::CloseMidBody;
    service.On("POST", "/half", halfBody);
    Reply reset = Reply::Json("{}");
    reset.cut = Cut::ResetBeforeReply;
    service.On("POST", "/reset", reset);

    // Post blocks while the reply is held, so it runs on its own thread and leaves this one free
    // to open the gate.
    auto pending = std::async(std::launch::async, [&] {
        Poco::Net::HTTPClientSession session("127.0.0.1", service.Port());
        return Post(session, "/held", "", false);
    });
    ASSERT_TRUE(service.WaitForRequests(1));
    // A wait of zero only polls. It means something because the request is known to have arrived:
    // the reply is missing due to the gate and not to a slow start.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    gate->Release();
    EXPECT_EQ(pending.get().body, R"({"late":true})");

    Poco::Net::HTTPClientSession half("127.0.0.1", service.Port());
    Answer cut;
    try {
        cut = Post(half, "/half", "", false);
    } catch (const Poco::Exception&) {
        // a client may also report the early end as an error
    }
    // Holds for both outcomes: a shortened body is smaller than the full one, and after an
    // exception the answer is still empty.
    EXPECT_LT(cut.body.size(), halfBody.body.size());

    Poco::Net::HTTPClientSession resetSession("127.0.0.1", service.Port());
    EXPECT_THROW(Post(resetSession, "/reset", "", false), Poco::Net::ConnectionResetException);
}

TEST(TestServiceTest, StopReleasesARequestThatIsStillHeld) {
    auto service = std::make_unique<TestService>();
    Reply held = Reply::Json("{}");
    held.hold = std::make_shared<Gate>();
    service->On("*", "*", held);
    // The port is captured by value because the service is destroyed while this thread is still
    // using it.
    auto pending = std::async(std::launch::async, [port = service->Port()] {
        Poco::Net::HTTPClientSession session("127.0.0.1", port);
        try {
            Post(session, "/", "", false);
            return false;
        } catch (const Poco::Exception&) {
            return true;
        }
    });
    // Without this wait the service could be gone before the request reached it, and the test
    // would pass without a held reply.
    ASSERT_TRUE(service->WaitForRequests(1));
    // Nobody releases the gate, so the destructor has to end the hold itself. The client then sees
    // a broken exchange and the future becomes true.
    service.reset();
    EXPECT_TRUE(pending.get());
}

TEST(TestServiceTest, ProxyTunnelsAndForwardsOnlyWithTheRightCredentials) {
    TestService plain;
    plain.On("*", "*", Reply::Json(R"({"via":"http"})"));
    TestService secure(TestService::Https);
    secure.On("*", "*", Reply::Json(R"({"via":"https"})"));
    TestProxy proxy("alice", "s3cret");

    Poco::Net::HTTPClientSession viaHttp("127.0.0.1", plain.Port());
    viaHttp.setProxy("127.0.0.1", proxy.Port());
    viaHttp.setProxyCredentials("alice", "s3cret");
    EXPECT_EQ(Post(viaHttp, "/p?q=1", R"({"x":1})", true).body, R"({"via":"http"})");
    ASSERT_EQ(plain.RequestCount(), 1u);
    // The service must see the plain path and query, as if the client had connected directly, and
    // the proxy credentials must not be passed on.
    EXPECT_EQ(plain.Requests()[0].target, "/p?q=1");
    EXPECT_EQ(plain.Requests()[0].body, R"({"x":1})");
    EXPECT_FALSE(plain.Requests()[0].HasHeader("Proxy-Authorization"));

    // For HTTPS the client first asks the proxy for a tunnel and then runs TLS through it, so the
    // certificate check is still made against the service.
    Poco::Net::HTTPSClientSession viaTunnel("127.0.0.1", secure.Port(), TrustingTestCa());
    viaTunnel.setProxy("127.0.0.1", proxy.Port());
    viaTunnel.setProxyCredentials("alice", "s3cret");
    EXPECT_EQ(Post(viaTunnel, "/", "{}", true).body, R"({"via":"https"})");

    Poco::Net::HTTPSClientSession wrong("127.0.0.1", secure.Port(), TrustingTestCa());
    wrong.setProxy("127.0.0.1", proxy.Port());
    wrong.setProxyCredentials("alice", "guess");
    // The proxy turns the tunnel down, so the failure is an HTTP error and not a TLS one.
    EXPECT_THROW(Post(wrong, "/", "{}", true), Poco::Net::HTTPException);

    auto records = proxy.Requests();
    // One record for each of the three sessions, in order. The refused attempt is recorded too,
    // but as not admitted.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].head.method, "POST");
    EXPECT_TRUE(records[0].admitted);
    EXPECT_EQ(records[1].head.method, "CONNECT");
    EXPECT_TRUE(records[1].admitted);
    EXPECT_FALSE(records[2].admitted);
    // Still one: the attempt with the wrong password did not get through to the service.
    EXPECT_EQ(secure.RequestCount(), 1u);
}

}  // namespace
