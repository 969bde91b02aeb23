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
// 24 rounds are four passes through the six events of ReportOnce, so each thread sends each event
// four times and eight threads send 192 reports.
constexpr int kRounds = 24;

using Threads = TelemetryFixture;

// Reports one event whose code is `prefix`, "t<thread>-<round>".
void ReportOnce(QueltLibrary& library, int thread, int round, const std::string& prefix = std::string()) {
    // Thread 3 in round 7 reports "t3-7", or "late-t3-7" with a prefix. No two calls in a test run
    // share thread and round, so the codes can be counted as a set.
    std::string code = prefix + "t" + std::to_string(thread) + "-" + std::to_string(round);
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
            // All eight threads start the library, and each start must return 0. The single switch
            // query expected below shows that the repeated starts share one query.
            EXPECT_EQ(library->Init("biz-threads"), 0);
            ++started;
            for (int round = 0; round < kRounds; ++round) {
                std::string id = std::to_string(t);
                // Client and staff carry the same thread number, so a record built from two
                // different calls can be recognised by its numbers.
                library->SetBasicInfo(("client-" + id).c_str(), ("staff-" + id).c_str(), "name", "app", "1",
                                      "c");
                ReportOnce(*library, t, round);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // All reports must be in before Exit, so the counts below do not depend on what Exit does with
    // reports still waiting.
    ASSERT_TRUE(telemetry.WaitForReports(kThreads * kRounds));
    library->Exit();

    EXPECT_EQ(telemetry.SwitchQueries().size(), 1u);
    std::set<std::string> codes;
    for (const testsupport::RecordedRequest& post : telemetry.Reports()) {
        Json::Value record = Parse(post.body);
        codes.insert(record["eventCode"].asString());
        // The basic info of one SetBasicInfo call, never a mix of two.
        std::string staff = record["staffId"].asString();
        // rfind with position 0 matches only at the start of the string. The assertion also guards
        // the substr(6) below, which skips the six characters of "staff-".
        ASSERT_EQ(staff.rfind("staff-", 0), 0u) << post.body;
        // Records carry the client id as an MD5 digest, so "staff-3" must come with
        // Md5Hex("client-3").
        EXPECT_EQ(record["clientId"], Md5Hex("client-" + staff.substr(6))) << post.body;
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kThreads * kRounds));
}

TEST_F(Threads, ExitWhileEightThreadsReportAndNothingIsSentAfterIt) {
    auto library = Load();
    ASSERT_EQ(library->Init("biz-exit"), 0);
    std::atomic<bool> exited{false};
    std::atomic<bool> stop{false};
    std::atomic<int> afterExit{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; !stop; ++round) {
                // The flag is read before the call, so a code marked late belongs to a call that
                // began after Exit returned. A call that overlaps Exit keeps its plain code and
                // may or may not be sent.
                bool late = exited;
                ReportOnce(*library, t, round, late ? "late-" : "");
                afterExit += late ? 1 : 0;
            }
        });
    }
    // Eight reports are enough to prove that sending works, and the threads keep reporting while
    // Exit runs.
    ASSERT_TRUE(telemetry.WaitForReports(kThreads));
    library->Exit();
    exited = true;
    // At least 192 calls made after Exit must return before the threads are told to stop.
    ASSERT_TRUE(WaitUntil([&] { return afterExit >= kThreads * kRounds; }));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    // A copy of the library that still runs: once its report is in, whatever the stopped
    // copy had sent would be in too.
    auto witness = Load();
    ASSERT_EQ(witness->Init("biz-witness"), 0);
    witness->Ping("witness", "n", "1", "ok");
    auto arrived = [&](const std::string& code) {
        for (const testsupport::RecordedRequest& post : telemetry.Reports())
            if (Parse(post.body)["eventCode"].asString() == code)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return arrived("witness"); }));
    witness->Exit();

    size_t beforeExit = 0;
    for (const testsupport::RecordedRequest& post : telemetry.Reports()) {
        std::string code = Parse(post.body)["eventCode"].asString();
        EXPECT_NE(code.rfind("late-", 0), 0u) << "sent after QueltExit: " << code;
        beforeExit += code.rfind("t", 0) == 0 ? 1 : 0;
    }
    // Only a lower bound can be checked, since the number of reports sent before Exit took hold
    // varies from run to run.
    EXPECT_GE(beforeExit, static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace telemetry_test
