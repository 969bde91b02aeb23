// The start-up upload of the stored usage data points against the log service of the test
// service and the real store: one request per stored batch, and only accepted batches go.

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "net/ClientServicesHome.h"
#include "net/DataPointUpload.h"
#include "net/HttpRequest.h"
#include "support/TestService.h"

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::TestService;

// Points are written to the process-wide store, sendDataPoint posts them in batches of at most
// 100, and the tests compare what the service recorded with what the store still holds. The upload
// returns only after its replies are dealt with, so both sides can be checked straight away. A
// point is recognised by its second, which is unique within one StorePoints call. The store
// outlives a test, so it is emptied before each one.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

constexpr char kUserOpLogPath[] = "/CollectLog/UserOpLog";
constexpr int64_t kFirstSecond = 1700000000;

class DataPointUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::PointEndpointsAt({{"LogServiceHost", service_.Port()}});
        nettest::ClearStore();
    }
    // The service is destroyed right after this, so no request may still be under way.
    void TearDown() override { ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20))); }

    // `count` data points, one a second from `first` on.
    static void StorePoints(int count, int64_t first = kFirstSecond) {
        for (int i = 0; i < count; ++i)
            dbhelper::GetInstance().updateDataPoint("Main", "Button" + std::to_string(i), "Click", first + i,
                                                    "13800138000", 0);
    }

    // A set makes the comparison independent of row and batch order. The key has to be spelled as
    // it is stored, because a missing member would read as 0.
    static std::set<int64_t> StoredSeconds() {
        std::set<int64_t> seconds;
        for (const Json::Value& batch : dbhelper::GetInstance().getDataPoints())
            for (const Json::Value& point : batch)
                seconds.insert(point["EnevtTime"].asInt64());
        return seconds;
    }

    static Json::Value Body(const RecordedRequest& request) {
        Json::Value body;
        EXPECT_TRUE(Json::Reader().parse(request.body, body));
        return body;
    }

    TestService service_{TestService::Https};
};

TEST_F(DataPointUploadTest, EveryStoredBatchIsSentAndAcceptedOnesAreDeleted) {
    service_.On("POST", kUserOpLogPath, Reply::Json(R"({"Code":0,"Message":""})"));
    // Values around the batch limit of 100: 200 points fill two batches and 201 need a third. With
    // nothing stored no request may go out, not even one with an empty array.
    struct Case {
        int points;
        size_t requests;
    } cases[] = {{0, 0}, {99, 1}, {100, 1}, {200, 2}, {201, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        service_.ClearRequests();
        StorePoints(c.points);
        sendDataPoint();
        EXPECT_EQ(service_.RequestCount(), c.requests);
        // Also what lets the next row start from an empty store.
        EXPECT_EQ(nettest::StoredDataPointCount(), 0u);

        size_t sent = 0;
        for (const RecordedRequest& request : service_.Requests()) {
            Json::Value batch = Body(request);
            ASSERT_TRUE(batch.isArray());
            EXPECT_FALSE(batch.empty());
            EXPECT_LE(batch.size(), 100u);
            EXPECT_FALSE(request.HasHeader("v-token"));
            sent += batch.size();
        }
        // Together with the limit per batch this shows that no point was lost or sent twice in a
        // way that changes the total.
        EXPECT_EQ(sent, static_cast<size_t>(c.points));
    }
    // The service still holds the requests of the last row. The members checked are the same for
    // each stored point, so it does not matter which one comes first.
    const Json::Value point = Body(service_.Requests().at(0))[0];
    EXPECT_EQ(point["Page"], "Main");
    EXPECT_EQ(point["EnevtType"], "Click");
    EXPECT_EQ(point["UserId"], "13800138000");
}

TEST_F(DataPointUploadTest, ARefusedBatchKeepsItsPoints) {
    // Four ways not to be accepted: another code, a failed status, a body that is not JSON, and a
    // Code of 0 given as text.
    for (Reply refusal : {Reply::Json(R"({"Code":5})"), Reply::Status(500), Reply::Text("busy"),
                          Reply::Json(R"({"Code":"0"})")}) {
        SCOPED_TRACE(refusal.status);
        nettest::ClearStore();
        service_.ClearRequests();
        std::atomic<int> calls{0};
        service_.On("POST", kUserOpLogPath, [&calls, refusal](const RecordedRequest&) {
            // Only the second request is refused. 250 points make three batches, so the count of 3
            // below also shows that the upload goes on after a refusal.
            return ++calls == 2 ? refusal : Reply::Json(R"({"Code":0})");
        });
        StorePoints(250);
        sendDataPoint();
        ASSERT_EQ(service_.RequestCount(), 3u);

        // The points of the second batch are exactly those left.
        std::set<int64_t> refused;
        for (const Json::Value& point : Body(service_.Requests().at(1)))
            refused.insert(point["EnevtTime"].asInt64());
        EXPECT_EQ(refused.size(), 100u);
        // Compares the points themselves, not just their number: deleting the wrong 100 would
        // leave the same count.
        EXPECT_EQ(StoredSeconds(), refused);
    }
}

TEST_F(DataPointUploadTest, APointRecordedDuringTheUploadSurvivesIt) {
    Reply held = Reply::Json(R"({"Code":0})");
    // The gate is shared, so releasing it through this variable also frees the copy handed to the
    // service.
    held.hold = std::make_shared<testsupport::Gate>();
    service_.On("POST", kUserOpLogPath, held);
    StorePoints(3);

    std::thread upload(sendDataPoint);
    // Once the request has arrived its batch has been read from the store, so the point added next
    // cannot be part of it.
    ASSERT_TRUE(service_.WaitForRequests(1));
    // The start-up data point, recorded while the upload waits for its answer.
    dbhelper::GetInstance().updateDataPoint("Main", "Null", "Startup", kFirstSecond + 3600, "", 0);
    // Must come before the join, since the upload is waiting for this reply.
    held.hold->Release();
    upload.join();

    // The three sent points are gone and the new one stays, so the upload deletes what it sent
    // rather than emptying the store.
    EXPECT_EQ(StoredSeconds(), std::set<int64_t>{kFirstSecond + 3600});
}

TEST_F(DataPointUploadTest, AnUnreachableServiceDeletesNothing) {
    StorePoints(5);
    // Stopped after the address was configured, so the upload tries the right place and gets no
    // answer.
    service_.Stop();
    sendDataPoint();
    EXPECT_EQ(nettest::StoredDataPointCount(), 5u);
}

}  // namespace
