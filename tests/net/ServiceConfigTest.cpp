// The start-up of the HTTP side against the test service: the configuration request and what
// its reply switches, the purge of old trace rows, and the hooks that route every request
// through the user's proxy and into the trace.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>

#include "core/GlobalData.h"
#include "core/TimeHelpers.h"
#include "net/ClientServicesHome.h"
#include "net/HttpHelper.h"
#include "net/HttpRequest.h"
#include "support/TestProxy.h"
#include "support/TestService.h"

namespace {

using testsupport::Reply;
using testsupport::TestService;

// gtest takes ownership of the environment and sets it up before the first test. Binding the
// pointer to a constant lets the registration run during static initialization, ahead of main.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

// The three settings as one value, so that one comparison covers them together. gtest uses the
// stream operator below to print both sides when they differ.
struct Configuration {
    bool enableTrace;
    uint64_t traceInterval;
    int fraudDetect;
    bool operator==(const Configuration& o) const {
        return enableTrace == o.enableTrace && traceInterval == o.traceInterval &&
               fraudDetect == o.fraudDetect;
    }
};

std::ostream& operator<<(std::ostream& out, const Configuration& c) {
    return out << "{" << c.enableTrace << ", " << c.traceInterval << ", " << c.fraudDetect << "}";
}

Configuration Current() {
    Configuration c{};
    GetTraceSettings(c.enableTrace, c.traceInterval);
    c.fraudDetect = gdata::GlobalData::getInstance().getFraudDetect();
    return c;
}

// Goes through the same reply handler that the tests examine, then checks that the values arrived.
// A failed assertion here leaves only this function; the caller goes on.
void Reset(const Configuration& c) {
    Json::Value reply;
    reply["Code"] = 0;
    reply["Data"]["EnableTrace"] = c.enableTrace;
    reply["Data"]["TraceInterval"] = Json::UInt64(c.traceInterval);
    reply["Data"]["FraudDetect"] = c.fraudDetect;
    OnGetConfigReply(200, reply, L"");
    ASSERT_EQ(Current(), c);
}

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

class ServiceConfigTest : public ::testing::Test {
protected:
    void SetUp() override { nettest::ClearStore(); }
    void TearDown() override {
        // A configuration reply that came in after the reset would overwrite it and leak into the
        // next test, so the requests have to finish first.
        ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
        Reset({false, 1000, 0});
    }
};

// Members apply one by one and nothing is rolled back. With TraceInterval -5 the trace flag is
// already true when the interval is rejected, so the interval stays 1000 and FraudDetect stays 0
// although the reply holds a good 3. With EnableTrace "yes" the first member fails and all three
// keep their old values.
TEST_F(ServiceConfigTest, ReplyMembersAreTakenInOrderUntilOneHasTheWrongType) {
    const Configuration before{false, 1000, 0};
    struct Case {
        int status;
        const char* reply;
        Configuration after;
    } cases[] = {
        {200,
         R"({"Code":0,"Data":{"EnableTrace":true,"TraceInterval":250,"FraudDetect":3,"Other":"x"}})",
         {true, 250, 3}},
        {200, R"({"Code":0,"Data":{"EnableTrace":true}})", {true, 0, 0}},  // missing members read as 0
        {200,
         R"({"Code":0,"Data":{"EnableTrace":true,"TraceInterval":-5,"FraudDetect":3}})",
         {true, 1000, 0}},
        {200,
         R"({"Code":0,"Data":{"EnableTrace":true,"TraceInterval":9,"FraudDetect":"all"}})",
         {true, 9, 0}},
        {200, R"({"Code":0,"Data":{"EnableTrace":"yes","TraceInterval":9,"FraudDetect":3}})", before},
        {200, R"({"Code":0,"Data":"none"})", before},
        {200, R"({"Code":7,"Data":{"EnableTrace":true,"TraceInterval":9,"FraudDetect":3}})", before},
        {200, R"({"Code":"0","Data":{"EnableTrace":true,"TraceInterval":9,"FraudDetect":3}})", before},
        {404, "null", before},
        {504, "null", before},
    };
    for (const Case& c : cases) {
        // Each case starts from the same state, so what one reply changed can't pass for the
        // effect of the next.
        Reset(before);
        OnGetConfigReply(c.status, Parse(c.reply), c.status == 200 ? L"" : L"failed");
        EXPECT_EQ(Current(), c.after) << c.status << " " << c.reply;
    }
}

TEST_F(ServiceConfigTest, StartUpPurgesOldTracesAndFetchesTheConfiguration) {
    TestService api(TestService::Https);
    TestService log;
    api.On("POST", "/v22/config/getConfig",
           Reply::Json(
               R"({"Code":0,"Message":"","Data":{"EnableTrace":true,"TraceInterval":0,"FraudDetect":2}})"));
    // The replies and endpoints have to be in place before initHttpHelper, which sends the
    // configuration request.
    nettest::PointEndpointsAt({{"ApiHost", api.Port()}, {"LogHost", log.Port()}});

    const int64_t now = NowEpochMs();
    dbhelper& store = dbhelper::GetInstance();
    // 172800000 ms is 48 hours, so this row is one minute past two days old, while the next is one
    // hour old. Only the first may be purged.
    store.saveTraceTimeOut(now - 172800000 - 60000, 0, L"old", L"https://a/", 200, L"", 3000);
    store.saveTraceTimeOut(now - 3600000, 0, L"recent", L"https://a/", 200, L"", 3000);

    initHttpHelper();
    ASSERT_TRUE(api.WaitForRequests(1));
    // The service counts a request on arrival, before the client has handled the reply. Waiting
    // for idle requests makes sure the reply has been applied.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    EXPECT_EQ(Current(), (Configuration{true, 0, 2}));

    const testsupport::RecordedRequest sent = api.Requests().at(0);
    EXPECT_TRUE(sent.secure);
    // A request without parameters still has a body: the JSON text of a null value.
    EXPECT_EQ(sent.body, "null");
    EXPECT_FALSE(sent.HasHeader("v-token"));

    // The configuration request itself is never traced; the trace now takes every request.
    std::vector<QualityTraceRecord> rows = nettest::StoredTraces();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].RequestId, L"recent");

    api.On("POST", "/v22/traced", Reply::Json(R"({"Code":0})"));
    PostAsynJson(api.WideBaseUrl(), L"v22/traced?x=1", L"", Json::Value(), nullptr, NowEpochMs());
    // The count runs from the start of the service, so the second request is the traced one.
    ASSERT_TRUE(api.WaitForRequests(2));
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    rows = nettest::StoredTraces();
    ASSERT_EQ(rows.size(), 2u);
    // The query string is not stored: "v22/traced?x=1" is recorded as "v22/traced".
    EXPECT_EQ(rows[1].RequestUrl, api.WideBaseUrl() + L"v22/traced");
    EXPECT_EQ(rows[1].Code, 200);
}

TEST_F(ServiceConfigTest, RequestsGoThroughTheStoredProxy) {
    TestService api(TestService::Https);
    testsupport::TestProxy proxy("alice", "s3cret");
    api.On("POST", "/v22/config/getConfig", Reply::Json(R"({"Code":1})"));
    nettest::PointEndpointsAt({{"ApiHost", api.Port()}});
    // Stored before the start-up, so that the very first request already has to take the proxy.
    ASSERT_TRUE(dbhelper::GetInstance().SaveHttpProxy(1, "127.0.0.1", std::to_string(proxy.Port()), "alice",
                                                      "s3cret"));

    initHttpHelper();
    ASSERT_TRUE(api.WaitForRequests(1));
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    // One request at the service and one at the proxy show that the configuration request did not
    // go directly.
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_TRUE(proxy.Requests()[0].admitted);
    EXPECT_EQ(Current(), (Configuration{false, 1000, 0}));  // Code 1 changes nothing
}

}  // namespace
