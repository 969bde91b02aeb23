// The library's asynchronous HTTP client on the WinINet stand-in, against the test service:
// what each kind of reply completes with, bodies with and without Content-Length, the 1 MiB
// reply limit, sliced uploads, and certificate checks. One client serves the whole program.

#include <gtest/gtest.h>

#include <string>

#include "Completions.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "telemetry/HttpBuffer.h"
#include "telemetry/HttpClientManager.h"
#include "winbase/Utf8.h"

namespace telemetry_test {
namespace {

using testsupport::Reply;
using testsupport::TestService;

// GoogleTest runs SetUp once before the first test. The client gets the test CA here, which is why
// the tests can use HTTPS services without further setup.
class ClientEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(HL::CHttpClientManager::Instance().Startup(
            winbase::Utf8ToWide(testsupport::TestCertificates::Get().caFile)));
    }
};
// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ClientEnvironment);

// Frames a body by hand as HTTP chunks: size in hex, the data, then a chunk of size 0 as the end.
// 5000 bytes in pieces of 1500 give three chunks of "5dc" and one of "1f4". The piece size must
// not be 0, or the loop would not advance.
std::string Chunked(const std::string& body, size_t piece) {
    std::string out;
    char size[16];
    for (size_t at = 0; at < body.size(); at += piece) {
        std::string part = body.substr(at, piece);
        std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

Reply ChunkedReply(const std::string& body) {
    Reply reply = Reply::Text(Chunked(body, 1500), 200, "application/octet-stream");
    reply.headers.emplace_back("Transfer-Encoding", "chunked");
    return reply;
}

Reply Cut(Reply reply, testsupport::Cut cut) {
    reply.cut = cut;
    return reply;
}

struct Outcome {
    const char* name;
    Reply reply;
    std::optional<std::string> body;  // nothing: the completion gets (nullptr, 0)
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

// A repeating alphabet rather than one repeated letter, so blocks that are lost, doubled or
// swapped usually change the content.
std::string Bytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t k = 0; k < count; ++k)
        bytes[k] = static_cast<char>('a' + k % 26);
    return bytes;
}

class Outcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(Outcomes, EachReplyCompletesOnceWithItsBodyOrWithNothing) {
    const Outcome& outcome = GetParam();
    TestService service(TestService::Https);
    // The route is a GET although the client function is called HttpPost: with an empty body the
    // request goes out as GET.
    service.On("GET", "/reply", outcome.reply);
    // The callback holds this object's address, so the object has to outlive the request.
    Completion completion;
    ASSERT_NE(HL::HttpPost(service.WideBaseUrl() + L"reply", L"", "", completion.Callback()), 0u);
    ASSERT_TRUE(completion.Wait());
    EXPECT_EQ(completion.body(), outcome.body);
    EXPECT_EQ(completion.failedLength(), 0);
    EXPECT_NE(completion.thread(), std::this_thread::get_id());
    EXPECT_EQ(completion.calls(), 1);
}

// An empty 200 reply completes with an empty body, while 204 completes with nothing. The limit is
// inclusive: exactly kMaxReplyBytes arrives, one byte more is dropped, whether the length is
// announced or found while reading chunks. The shortened reply announces 4000 bytes and sends
// 2000, and the partial body must not be passed on.
INSTANTIATE_TEST_SUITE_P(
    Replies, Outcomes,
    ::testing::Values(Outcome{"Ok", Reply::Text("hello"), std::string("hello")},
                      Outcome{"NoContent", Reply::Status(204), std::nullopt},
                      Outcome{"ServerError", Reply::Text("broken", 500), std::nullopt},
                      Outcome{"EmptyWithContentLength", Reply::Text(""), std::string()},
                      Outcome{"ChunkedGrowsPastItsFirstBlock", ChunkedReply(Bytes(5000)), Bytes(5000)},
                      Outcome{"ChunkedOfExactlyTheLimit", ChunkedReply(Bytes(HL::kMaxReplyBytes)),
                              Bytes(HL::kMaxReplyBytes)},
                      Outcome{"ChunkedOverTheLimit", ChunkedReply(Bytes(HL::kMaxReplyBytes + 1)),
                              std::nullopt},
                      Outcome{"LengthOverTheLimit", Reply::Text(Bytes(HL::kMaxReplyBytes + 1)), std::nullopt},
                      Outcome{"ShorterThanItsContentLength",
                              Cut(Reply::Text(Bytes(4000)), testsupport::Cut::CloseMidBody), std::nullopt},
                      Outcome{"ResetBeforeTheReply",
                              Cut(Reply::Text("x"), testsupport::Cut::ResetBeforeReply), std::nullopt}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return info.param.name; });

// A malformed or unsupported URL is still accepted as a request: it gets a nonzero id and one
// completion without a body. An empty URL returns 0 instead, and its callback must not run, so
// callers cannot wait for it.
TEST(HttpClient, RefusedUrlsFailAtOnceAndAnEmptyOneIsNotAccepted) {
    std::wstring longHost(257, L'h');
    for (const std::wstring& url : {std::wstring(L"ftp://127.0.0.1/file"), L"https://" + longHost + L"/x",
                                    std::wstring(L"not a url")}) {
        Completion completion;
        ASSERT_NE(HL::HttpPost(url, L"", "", completion.Callback()), 0u);
        ASSERT_TRUE(completion.Wait());
        EXPECT_EQ(completion.body(), std::nullopt);
        EXPECT_EQ(completion.calls(), 1);
    }
    EXPECT_EQ(HL::HttpPost(L"", L"", "",
                           [](const char*, int) { ADD_FAILURE() << "refused requests never complete"; }),
              0u);
}

TEST(HttpClient, APostBodyLargerThanOneSliceArrivesWhole) {
    TestService service(TestService::Https);
    service.On("POST", "/upload", Reply::Json(R"({"ok":true})"));
    // 2109497 bytes: two whole MiB and a rest of 12345, so the last part is a short one.
    std::string body = Bytes(2 * 1048576 + 12345);
    Completion defaultType;
    Completion ownHeaders;
    HL::HttpPost(service.WideBaseUrl() + L"upload", L"", body, defaultType.Callback());
    HL::HttpPost(service.WideBaseUrl() + L"upload", L"Content-Type: text/plain\r\nX-Extra: 1", "small",
                 ownHeaders.Callback());
    ASSERT_TRUE(defaultType.Wait());
    ASSERT_TRUE(ownHeaders.Wait());
    EXPECT_EQ(defaultType.body(), std::string(R"({"ok":true})"));
    EXPECT_EQ(ownHeaders.body(), std::string(R"({"ok":true})"));

    ASSERT_EQ(service.RequestCount(), 2u);
    // The two requests run at the same time and may arrive in either order, so they are told apart
    // by body, not by position. The caller's Content-Type takes the place of the default form
    // type.
    for (const testsupport::RecordedRequest& request : service.Requests()) {
        EXPECT_EQ(request.method, "POST");
        if (request.body == body) {
            EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
        } else {
            EXPECT_EQ(request.body, "small");
            EXPECT_EQ(request.Header("Content-Type"), "text/plain");
            EXPECT_EQ(request.Header("X-Extra"), "1");
        }
    }
}

TEST(HttpClient, PlainHttpNeedsNoCertificate) {
    TestService service(TestService::Http);
    service.On("GET", "/plain", Reply::Text("plain"));
    Completion completion;
    HL::HttpPost(service.WideBaseUrl() + L"plain?x=1", L"", "", completion.Callback());
    ASSERT_TRUE(completion.Wait());
    EXPECT_EQ(completion.body(), std::string("plain"));
    // The query plays no part in matching the route, but it must still reach the server.
    EXPECT_EQ(service.Requests()[0].query, "x=1");
}

TEST(HttpClient, ServersWithoutATrustedCertificateForTheirNameAreRefused) {
    for (TestService::Certificate certificate :
         {TestService::Certificate::Untrusted, TestService::Certificate::WrongHost}) {
        TestService service(TestService::Https, certificate);
        service.On("GET", "/secret", Reply::Text("secret"));
        Completion completion;
        HL::HttpPost(service.WideBaseUrl() + L"secret", L"", "", completion.Callback());
        ASSERT_TRUE(completion.Wait());
        EXPECT_EQ(completion.body(), std::nullopt);
        // Zero requests shows that the connection is given up during the TLS handshake, before the
        // path or headers are sent, and not just that the reply is discarded.
        EXPECT_EQ(service.RequestCount(), 0u);
    }
}

}  // namespace
}  // namespace telemetry_test
