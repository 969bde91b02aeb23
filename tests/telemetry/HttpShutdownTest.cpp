// Shutting the HTTP client down with requests running and queued: every accepted request
// completes exactly once, and Shutdown returns only after the last completion. A client
// that was shut down stays down, so this program has the one test.

#include <gtest/gtest.h>

#include <array>

#include "Completions.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "telemetry/HttpClientManager.h"
#include "winbase/Utf8.h"

namespace telemetry_test {
namespace {

using testsupport::Reply;
using testsupport::TestService;

TEST(HttpShutdown, RunningRequestsAreCancelledAndQueuedOnesFailOnTheCallersThread) {
    TestService service(TestService::Https);
    auto gate = std::make_shared<testsupport::Gate>();
    Reply held = Reply::Text("late");
    held.hold = gate;
    service.On("GET", "/held", held);
    HL::CHttpClientManager& client = HL::CHttpClientManager::Instance();
    ASSERT_TRUE(client.Startup(winbase::Utf8ToWide(testsupport::TestCertificates::Get().caFile)));

    std::array<Completion, 7> completions;
    for (Completion& completion : completions)
        ASSERT_NE(HL::HttpPost(service.WideBaseUrl() + L"held", L"", "", completion.Callback()), 0u);
    ASSERT_TRUE(service.WaitForRequests(HL::CHttpClientManager::kMaxRunning));

    client.Shutdown();
    for (size_t k = 0; k < completions.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(completions[k].calls(), 1);
        EXPECT_EQ(completions[k].body(), std::nullopt);
        bool queued = k >= HL::CHttpClientManager::kMaxRunning;
        EXPECT_EQ(completions[k].thread() == std::this_thread::get_id(), queued);
    }
    EXPECT_EQ(service.RequestCount(), HL::CHttpClientManager::kMaxRunning);

    EXPECT_EQ(HL::HttpPost(service.WideBaseUrl() + L"held", L"", "",
                           [](const char*, int) { ADD_FAILURE() << "a refused request completed"; }),
              0u);
    EXPECT_FALSE(client.Startup(L""));
    client.Shutdown();
    gate->Release();
}

}  // namespace
}  // namespace telemetry_test
