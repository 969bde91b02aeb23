// The cost of one QueltPingClientMsg on the caller's thread, beside a bare call that copies
// the same four strings. The library is loaded through dlopen as a host loads it, with
// reporting on; its service address has no listener, so posts queue behind the four running
// ones and nothing here waits for the network. QueltExit drops the queue after each run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "telemetry/QueltLibrary.h"
#include "telemetry/TestHome.h"

namespace {

const char* const kCode = "meeting.join";
const char* const kName = "join meeting";
const char* const kType = "1";
const char* const kResult = "success: 200 ms";

__attribute__((noinline)) void CopyArguments(const char* eventCode, const char* eventName,
                                             const char* eventType, const char* result) {
    std::string copies[] = {eventCode, eventName, eventType, result};
    benchmark::DoNotOptimize(copies);
}

void BM_BareCallCopyingTheStrings(benchmark::State& state) {
    for (auto _ : state)
        CopyArguments(kCode, kName, kType, kResult);
}
BENCHMARK(BM_BareCallCopyingTheStrings);

class Library : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        home_ = std::make_unique<telemetry_test::TestHome>();
        library_ = std::make_unique<telemetry_test::QueltLibrary>(
            home_->path() / "lib",
            "TelemetryHost = 127.0.0.1\nTelemetryPort = 1\nAccessToken = 0123456789abcdef\n");
        library_->Init("bench");
        library_->SetBasicInfo("client-1", "staff-1", "name", "OrsenTest", "3.13.2", "carrier");
    }
    void TearDown(const benchmark::State&) override {
        library_->Exit();
        library_.reset();
        home_.reset();
    }

protected:
    std::unique_ptr<telemetry_test::TestHome> home_;
    std::unique_ptr<telemetry_test::QueltLibrary> library_;
};

BENCHMARK_DEFINE_F(Library, BM_QueltPingClientMsg)(benchmark::State& state) {
    for (auto _ : state)
        library_->Ping(kCode, kName, kType, kResult);
}
// A bounded run: every call leaves a queued post until QueltExit.
BENCHMARK_REGISTER_F(Library, BM_QueltPingClientMsg)->Iterations(20000)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
