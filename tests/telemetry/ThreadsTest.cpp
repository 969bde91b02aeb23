// Every export called from eight threads at once (the program the ThreadSanitizer build
// runs): starts, basic info and all six events; and QueltExit while the threads still report.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Markers.h"
#include "TelemetryFixture.h"

namespace telemetry_test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 24;

using Threads = TelemetryFixture;

void ReportOnce(QueltLibrary& library, int thread, int round) {
    std::string code = "t" + std::to_string(thread) + "-" + std::to_string(round);
    const char* c = code.c_str();
    switch (round % 6) {
        case 0:
            library.Ping(c, "n", "1", "ok");
            break;
        case 1:
            library.Dns(c, "n", "1", "ok");
            break;
        case 2:
            library.Trace(c, "n", "1", "ok");
            break;
        case 3:
            library.ShortProcess(c, "n", round % 2 ? "2" : "1", "s", "", "");
            break;
        case 4:
            library.LongProcess(c, "n", "1", "i", "v", "s", "", "");
            break;
        default:
            library.Exception(c, "n", "i", "v", "", "");
            break;
    }
}

TEST_F(Threads, EightThreadsCallEveryExportAtOnce) {
    auto library = Load();
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            EXPECT_EQ(library->Init("biz-threads"), 0);
            ++started;
            for (int round = 0; round < kRounds; ++round) {
                std::string id = std::to_string(t);
                library->SetBasicInfo(("client-" + id).c_str(), ("staff-" + id).c_str(), "name", "app", "1",
                                      "c");
                ReportOnce(*library, t, round);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(telemetry.WaitForReports(kThreads * kRounds));
    library->Exit();

    EXPECT_EQ(telemetry.SwitchQueries().size(), 1u);
    std::set<std::string> codes;
    for (const testsupport::RecordedRequest& post : telemetry.Reports()) {
        Json::Value record = Parse(post.body);
        codes.insert(record["eventCode"].asString());
        // The basic info of one SetBasicInfo call, never a mix of two.
        std::string staff = record["staffId"].asString();
        ASSERT_EQ(staff.rfind("staff-", 0), 0u) << post.body;
        EXPECT_EQ(record["clientId"], Md5Hex("client-" + staff.substr(6))) << post.body;
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kThreads * kRounds));
}

TEST_F(Threads, ExitWhileEightThreadsReport) {
    auto library = Load();
    ASSERT_EQ(library->Init("biz-exit"), 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; !stop; ++round)
                ReportOnce(*library, t, round);
        });
    }
    ASSERT_TRUE(telemetry.WaitForReports(kThreads));
    library->Exit();
    size_t afterExit = telemetry.Reports().size();
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(afterExit, static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace telemetry_test
