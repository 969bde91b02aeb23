// The whole program's start, from exec to the moment the login window is shown (its log line
// "LoginForm shown", seen through inotify as it is written), beside the exec of a trivial
// program to its exit, one of each in turn, 10 times in one run, against a test service that
// answers every request. Every start uses the same home, as a user's second and later starts
// do (one start before the timed ones creates the databases). Reports the medians of both
// and the difference (goal: the program's start below 150 ms).

#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LogWatch.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

namespace {

constexpr int kRuns = 10;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts the program and returns the time to its login window (a negative value when it
// never came); the program is then asked to quit and waited for.
double StartToLoginWindow(const std::filesystem::path& logs) {
    testsupport::LogWatch watch(logs);
    const auto start = Clock::now();
    testsupport::ChildProcess program(ORSEN_PROGRAM, {});
    const bool shown = watch.WaitFor("LoginForm shown", std::chrono::seconds(20));
    const auto end = Clock::now();
    program.Kill(SIGTERM);
    program.Wait(std::chrono::seconds(20));
    return shown ? Milliseconds(end - start) : -1;
}

double TrivialExec() {
    const auto start = Clock::now();
    testsupport::ChildProcess trivial(TRIVIAL_PROGRAM, {});
    trivial.Wait();
    return Milliseconds(Clock::now() - start);
}

void ProgramStartBesideTrivialExec(benchmark::State& state) {
    testsupport::ScratchHome home;
    testsupport::TestService service(testsupport::TestService::Https);
    service.On("POST", "*", testsupport::Reply::Json(R"({"Code":0,"Data":{}})"));
    const std::filesystem::path folder = home.Data() / "OrsenTest";
    std::filesystem::create_directories(folder);
    const std::string host = "127.0.0.1:" + std::to_string(service.Port());
    std::ofstream(folder / "settings.ini")
        << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
        << "\nLogServiceHost = " << host
        << "\n[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
    const std::filesystem::path logs = folder / "logs";
    if (StartToLoginWindow(logs) < 0) {
        state.SkipWithError("the program never showed its login window");
        return;
    }
    std::vector<double> program;
    std::vector<double> trivial;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            trivial.push_back(TrivialExec());
            double shown = StartToLoginWindow(logs);
            if (shown < 0) {
                state.SkipWithError("the program never showed its login window");
                return;
            }
            program.push_back(shown);
        }
    }
    state.counters["program_start_ms_median"] = Median(program);
    state.counters["trivial_exec_ms_median"] = Median(trivial);
    state.counters["difference_ms"] = Median(program) - Median(trivial);
    state.counters["program_start_ms_min"] = *std::min_element(program.begin(), program.end());
    state.counters["program_start_ms_max"] = *std::max_element(program.begin(), program.end());
}

}  // namespace

BENCHMARK(ProgramStartBesideTrivialExec)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
