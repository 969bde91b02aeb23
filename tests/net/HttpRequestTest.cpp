// The request layer against the test service: what goes on the wire, and what each kind of
// reply or failure gives the callback and Request.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <regex>
#include <set>

#include "HttpTestSupport.h"
#include "core/Language.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "support/TestService.h"

namespace nettest {
namespace {

using testsupport::Cut;
using testsupport::Gate;
using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::TestService;

// The tests send through the request layer to services of their own and compare the recorded
// request, or the arguments of the callback, with what is expected. Callbacks arrive on other
// threads and are gathered by Completions; a test waits for their number, and for all requests to
// be idle where it must show that nothing more follows. Trace rows come in through a plain
// function and therefore collect in a global list behind a mutex. The outcome table sends each
// case twice, through the asynchronous call and through the blocking Request, which must agree.
struct TraceRow {
    std::int64_t startTime;
    int type;
    std::wstring requestId;
    std::wstring url;
    int code;
    std::wstring message;
};

// Guards g_trace, since the sink can run on a request's thread while the test reads the list.
std::mutex g_traceMutex;
std::vector<TraceRow> g_trace;

void RecordTrace(std::int64_t startTime, int type, const std::wstring& requestId, const std::wstring& url,
                 int code, const std::wstring& message) {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    g_trace.push_back({startTime, type, requestId, url, code, message});
}

// Reads and empties the list in one step under the lock, so a row that arrives meanwhile is kept
// for the next call and not lost.
std::vector<TraceRow> TakeTrace() {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    return std::exchange(g_trace, {});
}

using RequestTest = RequestLayerTest;

TEST_F(RequestTest, SendsTheClientHeadersInOrderWithAChunkedCompactBody) {
    TestService service(TestService::Https);
    service.On("POST", "*", Reply::Json(R"({"Code":0})"));
    net::SetRequestTraceSink(&RecordTrace);
    // Throws away rows of earlier requests, so that the single row expected below is this
    // request's.
    TakeTrace();

    Json::Value body;
    body["Name"] = "张三";
    body["List"].append(1);
    body["List"].append(2);
    Completions completions;
    PostAsynJson(service.WideBaseUrl(), L"v22/config/getConfig?x=1", L"token-123", body,
                 completions.Callback(), 1700000000000);
    ASSERT_TRUE(completions.WaitFor(1));
    // The wait above covers the callback only. With all requests idle, the trace row is there
    // whichever of the two comes first.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
    EXPECT_NE(completions.All()[0].thread, std::this_thread::get_id());

    ASSERT_EQ(service.RequestCount(), 1u);
    RecordedRequest request = service.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v22/config/getConfig?x=1");
    EXPECT_TRUE(request.chunked);
    EXPECT_FALSE(request.HasHeader("Content-Length"));
    EXPECT_EQ(request.body, JsonToString(body));
    EXPECT_EQ(request.body.find('\n'), std::string::npos);

    // Host and Connection are left out, so their place does not matter; the seven others must come
    // in exactly this order.
    std::vector<std::string> ours;
    for (const auto& name : request.HeaderNames())
        if (name != "Host" && name != "Connection")
            ours.push_back(name);
    EXPECT_EQ(ours, (std::vector<std::string>{"Transfer-Encoding", "Content-Type", "AppId", "User-Agent",
                                              "Lang", "RID", "v-token"}));
    EXPECT_EQ(request.Header("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(request.Header("AppId"), "52220657");
    EXPECT_EQ(request.Header("v-token"), "token-123");
    EXPECT_EQ(request.Header("User-Agent"), GetUserAgent());
    EXPECT_EQ(request.Header("Lang"), GetLanguage());
    std::string rid = request.Header("RID");
    // With an empty GUID the pattern below would accept an id that ends at the underscore.
    ASSERT_FALSE(GetMachineGuid().empty());
    EXPECT_TRUE(std::regex_match(rid, std::regex(R"(\d{13}_)" + GetMachineGuid()))) << rid;

    auto trace = TakeTrace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].startTime, 1700000000000);
    EXPECT_EQ(trace[0].type, 0);
    // Widening byte by byte is exact here, because the id matched above is plain ASCII.
    EXPECT_EQ(trace[0].requestId, std::wstring(rid.begin(), rid.end()));
    EXPECT_EQ(trace[0].url, service.WideBaseUrl() + L"v22/config/getConfig?x=1");
    EXPECT_EQ(trace[0].code, 200);
    EXPECT_EQ(trace[0].message, L"");
}

TEST_F(RequestTest, JoinsBaseAndPathAsTheyAreAndSendsGivenIdsAndNullBodies) {
    TestService service(TestService::Https);
    service.On("POST", "*", Reply::Json(R"({"Code":0})"));

    // Request returns only after its reply, so this is the first recorded request. The base
    // address already ends in a slash and the path begins with one; both are kept, which gives the
    // double slash checked below.
    Request(service.WideBaseUrl(), L"/CollectLog/QualityFeedback", L"", Json::Value(), 0);
    HttpRunnable runnable;
    runnable.baseUrl = service.WideBaseUrl();
    runnable.path = L"given";
    runnable.requestId = L"my-request-id";
    Completions completions;
    runnable.callback = completions.Callback();
    PostAsyn(runnable);
    ASSERT_TRUE(completions.WaitFor(1));

    auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "//CollectLog/QualityFeedback");
    // A null value is written as the JSON word null, not as an empty body.
    EXPECT_EQ(requests[0].body, "null");
    EXPECT_FALSE(requests[0].HasHeader("v-token"));
    EXPECT_EQ(requests[1].Header("RID"), "my-request-id");
}

// The token is left out silently: the request still goes out and succeeds, and the RID header
// shows that the other headers are not dropped with it.
TEST_F(RequestTest, NeverSendsTheTokenOverPlainHttp) {
    TestService service;
    service.On("POST", "*", Reply::Json(R"({"Code":0})"));
    auto calls =
        PostAndWait(service.WideBaseUrl(), L"CollectLog/QualityFeedback", L"secret-token", Json::Value());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 200);
    ASSERT_EQ(service.RequestCount(), 1u);
    EXPECT_FALSE(service.Requests()[0].HasHeader("v-token"));
    EXPECT_TRUE(service.Requests()[0].HasHeader("RID"));
}

// A line break from the session (token, request id) or in the address would end a header and
// begin one the client never wrote: such a request fails once and never reaches the wire.
TEST_F(RequestTest, NoLineBreakReachesTheWire) {
    TestService service(TestService::Https);
    service.On("POST", "*", Reply::Json(R"({"Code":0})"));
    struct Case {
        const char* what;
        std::wstring path;
        std::wstring token;
        std::wstring requestId;
    };
    // One row for each place where the caller's text enters the request. The bare LF row shows
    // that looking for CR and LF as a pair is not enough.
    const Case cases[] = {
        {"token", L"p", L"t\r\nX-Evil: 1", L""},
        {"token with a bare LF", L"p", L"t\nX-Evil: 1", L""},
        {"request id", L"p", L"", L"id\r\nX-Evil: 1"},
        {"query", L"p?q=1\r\nX-Evil: 1", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRunnable runnable;
        runnable.baseUrl = service.WideBaseUrl();
        runnable.path = c.path;
        runnable.token = c.token;
        runnable.requestId = c.requestId;
        Completions completions;
        runnable.callback = completions.Callback();
        PostAsyn(runnable);
        ASSERT_TRUE(completions.WaitFor(1));
        // A second callback could still follow the first; only when all is idle does a count of 1
        // prove that there was none.
        ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
        ASSERT_EQ(completions.All().size(), 1u);
        EXPECT_EQ(completions.All()[0].status, 500);
        EXPECT_EQ(completions.All()[0].message, kNetworkText);
    }
    EXPECT_EQ(service.RequestCount(), 0u);

    // The same request without the break goes out.
    ASSERT_EQ(PostAndWait(service.WideBaseUrl(), L"p", L"t", Json::Value()).at(0).status, 200);
    EXPECT_EQ(service.RequestCount(), 1u);
}

// The last two members have defaults, so a row names them only when it differs.
struct OutcomeCase {
    const char* name;
    Reply reply;
    int status;
    std::wstring message;
    bool refused = false;                      // nothing listens at the address
    std::chrono::milliseconds timeout{60000};  // the layer's time-out for this case
};

TEST_F(RequestTest, EachOutcomeGivesOneCallbackWithItsStatusAndMessage) {
    Reply held = Reply::Json(R"({"Code":0})");
    // Not released until both calls of its row are over, so the reply cannot arrive within the 300
    // ms that row allows.
    held.hold = std::make_shared<Gate>();
    Reply resetBeforeReply = Reply::Json(R"({"Code":0})");
    resetBeforeReply.cut = Cut::ResetBeforeReply;
    Reply cutBody = Reply::Json(R"({"Code":0,"Data":"a longer payload"})");
    cutBody.cut = Cut::CloseMidBody;

    // A 200 whose body is not a JSON object turns into 500: [1,2] parses, but is an array. 504 has
    // two sources that only the text tells apart: sent by the server it gives the gateway text,
    // made by the layer after a reset or time-out it gives the busy text.
    const std::vector<OutcomeCase> cases = {
        // First, so that the cases after it read with the reader this one stopped.
        {"nested past the reader's limit", Reply::Json(std::string(100000, '[')), 500, kNetworkText},
        {"object with a failing Code", Reply::Json(R"({"Code":4005,"Message":"m"})"), 200, L""},
        {"object with comments", Reply::Json("/* c */ {\"Code\":0} // e"), 200, L""},
        {"HTML page", Reply::Text("<html>gateway</html>"), 500, kNetworkText},
        {"empty body", Reply::Json(""), 500, kNetworkText},
        {"bare null", Reply::Json("null"), 500, kNetworkText},
        {"array", Reply::Json("[1,2]"), 500, kNetworkText},
        {"502", Reply::Status(502), 502, kGatewayText},
        {"504", Reply::Json(R"({"Code":0})", 504), 504, kGatewayText},
        {"404", Reply::Status(404), 404, L"Not Found"},
        {"404 with its own reason", Reply::Status(404, "未找到"), 404, L"未找到"},
        {"500 from the server", Reply::Status(500), 500, L"Internal Server Error"},
        {"reset before the reply", resetBeforeReply, 504, kBusyText},
        {"connection cut in the body", cutBody, 500, kNetworkText},
        {"time-out", held, 504, kBusyText, false, std::chrono::milliseconds(300)},
        {"refused connection", Reply::Status(200), 500, kNetworkText, true},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_unique<TestService>();
        service->On("POST", "*", c.reply);
        // Taken while the service exists. The refused case then destroys it and connects to an
        // address where nothing listens any more.
        std::wstring base = service->WideBaseUrl();
        if (c.refused)
            service.reset();
        // Set for each row, so that the short time-out of one row does not carry over to the next.
        net::SetRequestTimeout(c.timeout);

        auto calls = PostAndWait(base, L"v22/case", L"", Json::Value());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].status, c.status);
        EXPECT_EQ(calls[0].message, c.message);
        // The reply is an object on success and null on failure, never something in between. A
        // body sent with an error status, as in the 504 row, does not reach the callback.
        EXPECT_EQ(calls[0].reply.isObject(), c.status == 200);
        EXPECT_EQ(calls[0].reply.isNull(), c.status != 200);

        // Request returns no status, so a null result is all its caller has to recognise a failure
        // by.
        Json::Value result = Request(base, L"v22/case", L"", Json::Value(), 0);
        EXPECT_EQ(result.isMember("Code"), c.status == 200);
        EXPECT_EQ(result.isNull(), c.status != 200);
        // Lets the handlers still waiting at the gate finish before the service is destroyed at
        // the end of this pass.
        if (c.reply.hold)
            c.reply.hold->Release();
    }
}

// A layer that took the callback's exception for a failed request and reported it to the same
// callback would count 2. Both paths, ok and bad, run with both kinds of exception, four
// combinations in all.
TEST_F(RequestTest, AThrowingCallbackIsCalledOnlyOnce) {
    TestService service;
    service.On("POST", "/ok", Reply::Json(R"({"Code":0,"Data":"text"})"));
    service.On("POST", "/bad", Reply::Status(404));

    for (const std::wstring path : {L"ok", L"bad"}) {
        for (bool standardException : {true, false}) {
            // Shared, so that copies of the callback all count in the same place.
            auto calls = std::make_shared<std::atomic<int>>(0);
            HttpCallback throwing = [calls, standardException](int, const Json::Value& reply,
                                                               const std::wstring&) {
                ++*calls;
                // Not derived from std::exception, so a handler for that type alone would let it
                // escape from the worker.
                if (!standardException)
                    throw 42;
                // For ok, Data is a string and asking it for a member throws here. For bad the
                // reply is null, where the lookup yields null and 0, so the next line throws
                // instead.
                reply["Data"]["Inner"].asInt();  // a type error, as a careless reader would make
                throw std::runtime_error("callback failed");
            };
            PostAsynJson(service.WideBaseUrl(), path, L"", Json::Value(), throwing, 0);
            ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
            EXPECT_EQ(calls->load(), 1);
        }
    }
}

TEST_F(RequestTest, AnEmptyCallbackStillSendsTheRequest) {
    TestService service;
    service.On("POST", "*", Reply::Json(R"({"Code":0})"));
    PostAsynJson(service.WideBaseUrl(), L"fire-and-forget", L"", Json::Value(), HttpCallback(), 0);
    // With no callback to wait for, idle requests are the only sign that this one is over.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
    EXPECT_EQ(service.RequestCount(), 1u);
}

TEST_F(RequestTest, FiftyConcurrentRequestsEachCompleteOnceWithTheirOwnReply) {
    constexpr int kRequests = 50;
    TestService service;
    auto gate = std::make_shared<Gate>();
    service.On("POST", "*", [gate](const RecordedRequest& request) {
        gate->Wait();  // every request is in flight at once before any is answered
        // Echoes the body as Data, so {"Index":7} comes back as {"Code":0,"Data":{"Index":7}} and
        // each callback can be matched to a request.
        return Reply::Json(R"({"Code":0,"Data":)" + request.body + "}");
    });

    Completions completions;
    for (int i = 0; i < kRequests; ++i) {
        Json::Value body;
        body["Index"] = i;
        PostAsynJson(service.WideBaseUrl(), L"v22/parallel", L"", body, completions.Callback(), 0);
    }
    // All 50 have to arrive before the gate opens; otherwise the requests could be answered one
    // after another and the test would prove nothing about concurrency.
    ASSERT_TRUE(service.WaitForRequests(kRequests));
    gate->Release();
    ASSERT_TRUE(completions.WaitFor(kRequests));
    // Gives a 51st callback the time to show up before the calls are counted.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));

    auto calls = completions.All();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kRequests));
    std::set<int> indexes;
    for (const auto& call : calls) {
        EXPECT_EQ(call.status, 200);
        indexes.insert(call.reply["Data"]["Index"].asInt());
    }
    // 50 different indexes in 50 calls mean that no reply was delivered twice or lost.
    EXPECT_EQ(indexes.size(), static_cast<std::size_t>(kRequests));
}

}  // namespace
}  // namespace nettest
