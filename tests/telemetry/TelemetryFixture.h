/*
 * Gives each telemetry test a settings text and a loader that returns a new library object aimed
 * at the fixture's own server. A test loads a copy, calls its exports, and reads what arrived
 * through the endpoint object, decoding each body as JSON. Polling covers conditions that other
 * threads bring about.
 */
#pragma once
// A test's own telemetry service over HTTPS (test CA) and a fresh copy of the library whose
// settings point at it.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "QueltLibrary.h"
#include "TestHome.h"
#include "support/TelemetryEndpoint.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

namespace telemetry_test {

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

class TelemetryFixture : public ::testing::Test {
protected:
    // Port 0 stands for the running service's own port; any other value replaces it and leaves the
    // other settings alone.
    std::string Settings(unsigned port = 0) const {
        return "TelemetryHost = 127.0.0.1\nTelemetryPort = " + std::to_string(port ? port : service.Port()) +
               "\nAccessToken = " + kToken + "\nCaFile = " + testsupport::TestCertificates::Get().caFile +
               "\n";
    }

    std::unique_ptr<QueltLibrary> Load(const std::string& settings) {
        // The counter gives each load within a test its own path: lib0, then lib1.
        return std::make_unique<QueltLibrary>(home.path() / ("lib" + std::to_string(copies_++)), settings);
    }
    std::unique_ptr<QueltLibrary> Load() { return Load(Settings()); }

    static Json::Value Parse(const std::string& body) {
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        EXPECT_TRUE(reader->parse(body.data(), body.data() + body.size(), &root, &errors)) << errors << body;
        return root;
    }

    // Checks `done` until it holds or `timeout` passes.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            // The condition is tested before the deadline, so it runs at least once even with a
            // zero timeout.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Members are destroyed in reverse order, so the endpoint goes before the service it was built
    // on, and the home folder goes after both.
    TestHome home;
    testsupport::TestService service{testsupport::TestService::Https};
    testsupport::TelemetryEndpoint telemetry{service};

private:
    int copies_ = 0;
};

}  // namespace telemetry_test
