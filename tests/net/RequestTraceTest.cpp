// The slow-request trace against the log server of the test service and the real store:
// which requests are stored, when a batch goes out, and which rows an answer deletes.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "core/TimeHelpers.h"
#include "net/ClientServicesHome.h"
#include "net/HttpHelper.h"
#include "net/HttpRequest.h"
#include "support/TestService.h"

namespace {

using testsupport::Reply;
using testsupport::TestService;

// Drives the slow-request trace from a reported timing to its upload and clean-up. Each report
// that meets the configured threshold becomes a row in the store; once ten rows are there, a
// report posts the stored rows to the log server, and an accepted answer deletes the rows that
// were sent. The fixture points the log endpoint at a local TestService and sets the threshold to
// 1000 ms. Uploads run in the background, so tests wait for the request to arrive and then for the
// request layer to be idle before they look at the store.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

constexpr char kFeedbackPath[] = "//CollectLog/QualityFeedback";

// Hands the settings to the handler of the configuration reply, as if the service had answered
// 200. The interval is the threshold in milliseconds.
void ConfigureTrace(bool enable, int interval) {
    Json::Value reply;
    reply["Code"] = 0;
    reply["Data"]["EnableTrace"] = enable;
    reply["Data"]["TraceInterval"] = interval;
    OnGetConfigReply(200, reply, L"");
}

class RequestTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::PointEndpointsAt({{"LogHost", log_.Port()}});
        nettest::ClearStore();
        ConfigureTrace(true, 1000);
        // A minute back, so the start and end times the tests derive from it, up to nine seconds
        // later, are in the past.
        base_ = NowEpochMs() - 60000;
    }
    void TearDown() override {
        // An upload still running would be talking to log_, which is destroyed with the fixture,
        // so it has to finish first.
        ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
        ConfigureTrace(false, 1000);
        gdata::GlobalData::getInstance().resetSession();
    }

    // A request that started at base + n ms and took `elapsed` ms.
    void Report(int n, int64_t elapsed = 5000, const std::wstring& url = L"https://api.test/v22/x") {
        const int64_t start = base_ + n;
        // The end time is passed before the start. The number n goes into both the start time and
        // the request id, so a stored row can be traced to its report.
        ReportRequestQualityAt(start + elapsed, start, 0, L"rid-" + std::to_wstring(n), url, 200, L"");
    }
    void ReportRows(int first, int count) {
        for (int n = first; n < first + count; ++n)
            Report(n);
    }

    TestService log_;
    int64_t base_ = 0;
};

TEST_F(RequestTraceTest, OnlyMeasuredWorkOfAtLeastTheThresholdIsStored) {
    Report(1, 999);
    Report(2, 1000, L"https://api.test/v22/meeting/join?token=abc&id=7");
    Report(3, -1);                                                                // the clock stepped back
    ReportRequestQualityAt(base_ + 9000, 0, 0, L"rid", L"https://a/", 200, L"");  // not measured
    ReportRequestQualityAt(base_ + 9000, base_ + 4, 3, L"", L"", 12, L"");        // a meeting-engine login

    std::vector<QualityTraceRecord> rows = nettest::StoredTraces();
    // Two of the five reports qualify: 1000 ms exactly meets the threshold, and the last one took
    // 9000 - 4 = 8996 ms. The 999 ms report falls one short.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].TimeStamp, base_ + 2);
    EXPECT_EQ(rows[0].UseTime, 1000);
    EXPECT_EQ(rows[0].RequestId, L"rid-2");
    // The address is stored without its query, so the token in it does not reach the store or the
    // log server.
    EXPECT_EQ(rows[0].RequestUrl, L"https://api.test/v22/meeting/join");
    EXPECT_EQ(rows[0].Code, 200);
    EXPECT_EQ(rows[1].Type, 3);
    EXPECT_EQ(rows[1].Code, 12);
    EXPECT_EQ(rows[1].UseTime, 8996);

    // Switched off, or with the threshold at 0.
    ConfigureTrace(false, 0);
    Report(5);
    EXPECT_EQ(nettest::StoredTraces().size(), 2u);
    ConfigureTrace(true, 0);
    // Zero elapsed is at least a threshold of zero, so this report is stored and makes the third
    // row.
    Report(6, 0);
    EXPECT_EQ(nettest::StoredTraces().size(), 3u);
    EXPECT_EQ(log_.RequestCount(), 0u);
}

TEST_F(RequestTraceTest, TheTenthRowSendsTheBatchAndAnAcceptedOneIsDeleted) {
    log_.On("POST", kFeedbackPath, Reply::Json(R"({"Code":0,"Message":"","Data":null})"));
    LoginUserInfo user;
    // With a session token present, the missing v-token header below shows that it was withheld
    // and not merely absent.
    user.Token = L"session-token";
    gdata::GlobalData::getInstance().setLoginInfo(user);

    ReportRows(0, 9);
    // Lets any upload finish first, so the zero count is not just a request still on its way.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    EXPECT_EQ(log_.RequestCount(), 0u);

    Report(9);
    ASSERT_TRUE(log_.WaitForRequests(1));
    // The first wait covers the arrival of the request only; the rows are deleted after its answer
    // has been handled.
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    EXPECT_TRUE(nettest::StoredTraces().empty());

    const testsupport::RecordedRequest sent = log_.Requests().at(0);
    EXPECT_EQ(sent.target, kFeedbackPath);
    EXPECT_FALSE(sent.HasHeader("v-token"));  // the log server is plain http
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(sent.body, body));
    ASSERT_EQ(body["List"].size(), 10u);
    const Json::Value& first = body["List"][0];
    EXPECT_EQ(first["Type"], 0);
    EXPECT_EQ(first["TimeStamp"].asInt64(), base_);
    EXPECT_EQ(first["RequestId"], "rid-0");
    EXPECT_EQ(first["RequestUrl"], "https://api.test/v22/x");
    EXPECT_EQ(first["Code"], 200);
    EXPECT_EQ(first["Message"], "");
    EXPECT_EQ(first["UseTime"].asInt64(), 5000);
}

TEST_F(RequestTraceTest, ARefusedBatchKeepsItsRowsForTheNext) {
    // Four ways not to accept: a non-zero Code, an HTTP error, a Code that is the text "0" and not
    // a number, and a body that is no JSON.
    for (Reply refusal : {Reply::Json(R"({"Code":1,"Message":"busy"})"), Reply::Status(503),
                          Reply::Json(R"({"Code":"0"})"), Reply::Text("<html>")}) {
        log_.On("POST", kFeedbackPath, refusal);
        log_.ClearRequests();
        // Starts each refusal from an empty store; with rows left over, the first report would
        // already send a batch.
        nettest::ClearStore();
        ReportRows(0, 10);
        ASSERT_TRUE(log_.WaitForRequests(1));
        ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
        EXPECT_EQ(nettest::StoredTraces().size(), 10u) << refusal.status << " " << refusal.body;
    }
    // Each later slow request sends all of them again.
    log_.On("POST", kFeedbackPath, Reply::Json(R"({"Code":0})"));
    log_.ClearRequests();
    // Ten rows are left from the last refusal, so this eleventh one triggers an upload at once,
    // and its acceptance empties the store.
    Report(10);
    ASSERT_TRUE(log_.WaitForRequests(1));
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
    EXPECT_TRUE(nettest::StoredTraces().empty());
}

TEST_F(RequestTraceTest, RowsStoredDuringAnUploadSurviveIt) {
    Reply held = Reply::Json(R"({"Code":0})");
    // The service keeps its answer back until the gate is released. The gate is shared, so
    // releasing it through this copy also frees the one given to log_.
    held.hold = std::make_shared<testsupport::Gate>();
    log_.On("POST", kFeedbackPath, held);

    ReportRows(0, 10);
    // Once the request has arrived its batch is fixed at rows 0 to 9, so the reports that follow
    // cannot be part of it.
    ASSERT_TRUE(log_.WaitForRequests(1));
    ReportRows(10, 12);  // more than a batch, but one upload is already in flight
    held.hold->Release();
    ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));

    // Twelve rows are waiting when the upload ends, yet its end does not start another.
    EXPECT_EQ(log_.RequestCount(), 1u);
    std::vector<QualityTraceRecord> rows = nettest::StoredTraces();
    ASSERT_EQ(rows.size(), 12u);
    // Only the rows that were sent are deleted; the first one left is number 10, the earliest
    // stored during the upload.
    EXPECT_EQ(rows.front().TimeStamp, base_ + 10);
}

}  // namespace
