// Usage data points and slow-request traces: batches for the upload, deleting exactly what
// was uploaded, closing page stays, the two-day purge.

#include <gtest/gtest.h>

#include "db/StoreFixture.h"

namespace {

using UsageTest = dbtest::StoreTest;

// Data points are stamped in seconds, but traces in milliseconds: the trace tests write the same
// moment as 1714550400000.
constexpr int64_t kBase = 1714550400;  // seconds

// The points lie one second apart because the store keeps a single point per second; with equal
// times all but the first would be dropped.
void AddPoints(dbhelper& store, int count, int64_t first = kBase) {
    for (int i = 0; i < count; ++i)
        store.updateDataPoint("MainFrame", "Null", "Click", first + i, "im-1", 0);
}

TEST_F(UsageTest, DataPointsComeInBatchesOfAtMostOneHundred) {
    // The sizes sit around the limit of 100: no rows give no batch at all, 101 give 100 and 1, and
    // 200 give two full batches with no empty one after them.
    struct Case {
        int rows;
        std::vector<unsigned> sizes;
    } cases[] = {{0, {}}, {99, {99}}, {100, {100}}, {101, {100, 1}}, {200, {100, 100}}};
    int64_t first = kBase;
    for (const Case& c : cases) {
        // Clears the rows of the previous case. The list is fetched once before the loop, so
        // deleting a batch does not disturb the iteration.
        for (const Json::Value& batch : store->getDataPoints())
            ASSERT_TRUE(store->deleteDataPoints(batch));
        AddPoints(*store, c.rows, first);
        // Moves past the seconds already used, so that no two cases share a time.
        first += c.rows;
        std::vector<unsigned> sizes;
        for (const Json::Value& batch : store->getDataPoints()) {
            ASSERT_TRUE(batch.isArray());
            sizes.push_back(batch.size());
        }
        EXPECT_EQ(c.sizes, sizes) << c.rows << " rows";
    }
}

TEST_F(UsageTest, DataPointObjectCarriesItsRowAndOneSecondKeepsOnePoint) {
    store->updateDataPoint("LoginForm", "Login", "ResetPwd", kBase, "", 7);
    store->updateDataPoint("MainFrame", "Null", "Exit", kBase, "im-1", 0);  // same second: dropped
    const auto batches = store->getDataPoints();
    ASSERT_EQ(1u, batches.size());
    ASSERT_EQ(1u, batches[0].size());
    // The surviving point must be the first one stored: a second point in the same second is
    // discarded and does not replace it.
    const Json::Value& point = batches[0][0];
    EXPECT_EQ("LoginForm", point["Page"].asString());
    EXPECT_EQ("Login", point["Control"].asString());
    EXPECT_EQ("ResetPwd", point["EnevtType"].asString());
    EXPECT_EQ(kBase, point["EnevtTime"].asInt64());
    EXPECT_EQ(7, point["StaySeconds"].asInt());
    EXPECT_EQ("", point["UserId"].asString());
}

TEST_F(UsageTest, DeletingABatchLeavesRowsAddedSinceAndOtherBatches) {
    AddPoints(*store, 150);
    const auto batches = store->getDataPoints();
    ASSERT_EQ(2u, batches.size());
    store->updateDataPoint("Main", "Null", "Startup", kBase + 1000, "", 0);  // during the upload

    // 150 points make batches of 100 and 50, and the first covers kBase to kBase + 99. Deleting it
    // leaves 50 old points and the new one, 51 in all, starting at kBase + 100 with Startup last
    // at index 50.
    ASSERT_TRUE(store->deleteDataPoints(batches[0]));
    auto left = store->getDataPoints();
    ASSERT_EQ(1u, left.size());
    ASSERT_EQ(51u, left[0].size());
    EXPECT_EQ(kBase + 100, left[0][0]["EnevtTime"].asInt64());
    EXPECT_EQ("Startup", left[0][50]["EnevtType"].asString());
    // An empty batch has nothing to delete and counts as success.
    EXPECT_TRUE(store->deleteDataPoints(Json::Value(Json::arrayValue)));
}

TEST_F(UsageTest, StayTimeClosesTheOldestOpenPageStayOnly) {
    // Older than the others and also at 0 seconds, so age and a zero stay alone do not make a
    // point an open page stay.
    store->updateDataPoint("MainFrame", "Click", "Button", kBase, "", 0);  // not a page stay
    store->updateDataPoint("MainFrame", "SchedulePage", "Show", kBase + 10, "", 0);
    store->updateDataPoint("MainFrame", "MeetingPage", "Show", kBase + 20, "", 0);
    store->updateDataPoint("MainFrame", "ContactPage", "Show", kBase + 30, "", 5);  // closed already

    auto staysOf = [&] {
        std::vector<int> stays;
        // The batches are kept in a local because the loop runs over a reference to the first one,
        // which would dangle if the list were a temporary.
        const auto batches = store->getDataPoints();
        for (const Json::Value& point : batches.at(0))
            stays.push_back(point["StaySeconds"].asInt());
        return stays;
    };
    // Two stays are open, from +10 and +20. The older one gets 25 - 10 = 15, and the newer keeps 0
    // although it had begun too.
    store->updateStayTime(kBase + 25);
    EXPECT_EQ((std::vector<int>{0, 15, 0, 5}), staysOf());
    store->updateStayTime(kBase + 20);  // elapsed 0: the stay stays open
    EXPECT_EQ((std::vector<int>{0, 15, 0, 5}), staysOf());
    // The stay from +20 was still open, so it now gets 60 - 20 = 40.
    store->updateStayTime(kBase + 60);
    EXPECT_EQ((std::vector<int>{0, 15, 40, 5}), staysOf());
}

TEST_F(UsageTest, TraceTextsOfTwoByteCharactersReadBackWhole) {
    // Address and message mix ASCII with Chinese characters, so a conversion that took one
    // character for one byte would cut or garble them.
    store->saveTraceTimeOut(1714550400123, 4, L"1714550400123_ABCD", L"https://app.example/页面/会议", 404,
                            L"网络错误：超时", 2500);
    store->saveTraceTimeOut(1714550400123, 0, L"dup", L"dup", 0, L"dup", 1);  // same millisecond: dropped
    EXPECT_EQ(1, store->getTraceTimeOutCount());
    std::vector<QualityTraceRecord> traces;
    store->getTraceTimeOuts(traces);
    ASSERT_EQ(1u, traces.size());
    EXPECT_EQ(1714550400123, traces[0].TimeStamp);
    EXPECT_EQ(4, traces[0].Type);
    EXPECT_EQ(L"1714550400123_ABCD", traces[0].RequestId);
    EXPECT_EQ(L"https://app.example/页面/会议", traces[0].RequestUrl);
    EXPECT_EQ(404, traces[0].Code);
    EXPECT_EQ(L"网络错误：超时", traces[0].Message);
    EXPECT_EQ(2500, traces[0].UseTime);
}

TEST_F(UsageTest, UploadedTracesAreDeletedByKeyAndLaterOnesStay) {
    // More rows than one delete statement binds.
    for (int i = 0; i < 1201; ++i)
        store->saveTraceTimeOut(1714550400000 + i, 0, L"id", L"url", 200, L"", 1000);
    std::vector<QualityTraceRecord> uploaded;
    store->getTraceTimeOuts(uploaded);
    ASSERT_EQ(1201u, uploaded.size());
    // Stored during the upload, one of them for a request that started before the others.
    store->saveTraceTimeOut(1714550399999, 0, L"early", L"url", 200, L"", 5000);
    store->saveTraceTimeOut(1714550500000, 0, L"late", L"url", 200, L"", 1000);

    // The early row is one millisecond older than the first uploaded one, so deleting everything
    // up to the newest uploaded time would take it as well. Deleting by each record's own
    // TimeStamp spares it.
    ASSERT_TRUE(store->deleteTraceTimeOuts(uploaded));
    std::vector<QualityTraceRecord> left;
    store->getTraceTimeOuts(left);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(L"early", left[0].RequestId);
    EXPECT_EQ(L"late", left[1].RequestId);
}

TEST_F(UsageTest, PurgeRemovesTracesTwoDaysOldOrOlder) {
    const int64_t now = 1714550400000;
    // 172800 seconds are 172800000 milliseconds, which puts the limit at 1714377600000. A trace at
    // exactly that time goes, and one a millisecond younger stays.
    const int64_t twoDays = 172800LL * 1000;
    store->saveTraceTimeOut(now - twoDays - 1, 0, L"older", L"", 0, L"", 0);
    store->saveTraceTimeOut(now - twoDays, 0, L"exactly", L"", 0, L"", 0);
    store->saveTraceTimeOut(now - twoDays + 1, 0, L"younger", L"", 0, L"", 0);
    store->saveTraceTimeOut(now, 0, L"now", L"", 0, L"", 0);
    // The current time is passed in, so the result does not depend on the machine's clock.
    store->purgeTraceTimeOuts(now);
    std::vector<QualityTraceRecord> left;
    store->getTraceTimeOuts(left);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(L"younger", left[0].RequestId);
    EXPECT_EQ(L"now", left[1].RequestId);
}

}  // namespace
