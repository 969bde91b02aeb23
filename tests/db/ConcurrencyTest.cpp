// Eight threads writing through one store at once: nothing is lost, and the transactions of
// one thread never swallow or refuse another thread's work.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/StoreFixture.h"

namespace {

using ConcurrencyTest = dbtest::StoreTest;

TEST_F(ConcurrencyTest, EightWritersLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    auto fail = [&](bool ok) {
        if (!ok)
            ++failures;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kRounds; ++i) {
                const std::string tag = std::to_string(t) + "-" + std::to_string(i);
                // Every thread writes chat lines of the same seconds.
                fail(store->updateChatMsg(1000 + i, "from " + tag, "", "line " + tag));
                if (t % 2 == 0) {
                    store->saveTraceTimeOut(int64_t{t} * 100000 + i, 0, L"id", L"url", 200, L"", 1000);
                    DownloadRecord record;
                    record.FileID = "file " + tag;
                    record.Status = 0;
                    fail(store->saveDownLoadFile(record, "u1"));
                    fail(store->updateDownloadStatus(record.FileID, 2));
                } else {
                    // A data point of its own, deleted again in a transaction.
                    const int64_t second = int64_t{t} * 100000 + i;
                    store->updateDataPoint("MainFrame", "Null", "Click", second, "", 0);
                    Json::Value batch(Json::arrayValue);
                    batch.append(Json::Value(Json::objectValue));
                    batch[0]["EnevtTime"] = static_cast<Json::Int64>(second);
                    fail(store->deleteDataPoints(batch));
                    // Replacing the proxy row: delete and insert in a transaction of its own.
                    fail(store->SaveHttpProxy(1, "host " + tag, "80", "user", "pass " + tag));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(0, failures.load());
    std::vector<ChatMsg> lines;
    store->getChatMsgs(lines);
    EXPECT_EQ(size_t{kThreads * kRounds}, lines.size());
    EXPECT_EQ(kThreads / 2 * kRounds, store->getTraceTimeOutCount());
    std::vector<DownloadRecord> downloads;
    store->getDownLoadFileByUserid(downloads, "u1");
    ASSERT_EQ(size_t{kThreads / 2 * kRounds}, downloads.size());
    for (const DownloadRecord& record : downloads)
        EXPECT_EQ(2, record.Status) << record.FileID;
    EXPECT_TRUE(store->getDataPoints().empty());
    int enabled = 0;
    std::string host, port, user, password;
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ("pass " + host.substr(5), password);
    EXPECT_EQ(std::vector<std::string>{"1"}, dbtest::QueryTexts(*RawMain(), "SELECT Id FROM HttpProxy"));
}

}  // namespace
