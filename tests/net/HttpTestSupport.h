#pragma once
// Shared pieces of the request-layer tests: a recorder of callbacks, and a fixture that gives
// every test its own home folder, the TLS context trusting the test CA, no proxy and no trace
// sink, and that waits for the layer's worker threads before the test ends.

#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpHooks.h"
#include "net/HttpRequest.h"
#include "net/TlsClientContext.h"
#include "support/TempHome.h"
#include "support/TestCertificates.h"

namespace nettest {

inline const std::wstring kNetworkText = L"网络异常,请检查网络";
inline const std::wstring kGatewayText = L"网络请求超时，请稍后重试";
inline const std::wstring kBusyText = L"系统繁忙，请稍后重试";

struct Completion {
    int status = 0;
    Json::Value reply;
    std::wstring message;
    std::thread::id thread;
};

// Records every call of the callbacks it hands out; safe to outlive the test's scope.
class Completions {
public:
    HttpCallback Callback() {
        auto state = state_;
        return [state](int status, const Json::Value& reply, const std::wstring& message) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->calls.push_back({status, reply, message, std::this_thread::get_id()});
            state->changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return state_->calls.size() >= count; });
    }
    std::vector<Completion> All() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->calls;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Completion> calls;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class RequestLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        net::SetProxySource(nullptr);
        net::SetRequestTraceSink(nullptr);
        net::SetRequestTimeout(std::chrono::seconds(60));
    }
    void TearDown() override {
        EXPECT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(60)));
        net::SetProxySource(nullptr);
        net::SetRequestTraceSink(nullptr);
        net::SetRequestTimeout(std::chrono::seconds(60));
    }

    // PostAsynJson, then waits until its worker thread is done.
    std::vector<Completion> PostAndWait(const std::wstring& base, const std::wstring& path,
                                        const std::wstring& token, const Json::Value& body) {
        Completions completions;
        PostAsynJson(base, path, token, body, completions.Callback(), 0);
        EXPECT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(60)));
        return completions.All();
    }

    testsupport::TempHome home_;
};

}  // namespace nettest
