// Cross-thread post-to-dispatch throughput of the win32 stand-in, beside a plain
// mutex + condition-variable queue doing the same work: one thread posts a batch, the
// receiving thread takes and dispatches each message to a procedure. The two sides run in
// turn, a batch each, over several repetitions (each side going first in every other one),
// so that a change in the machine's load falls on both alike. Reports the median time per
// batch of each side and the median over the repetitions of baseline/stand-in, the
// stand-in's throughput as a share of the baseline's, with the smallest and largest.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "win32/Win32.h"

namespace {

constexpr int kBatch = 20000;
constexpr int kRepetitions = 51;
constexpr UINT kWork = WM_USER + 1;

int g_dispatched = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWork) {
        benchmark::DoNotOptimize(lParam);
        ++g_dispatched;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void StandInBatch(HWND window) {
    g_dispatched = 0;
    std::thread poster([window] {
        for (int i = 0; i < kBatch; ++i)
            PostMessageW(window, kWork, 0, i);
    });
    MSG msg;
    while (g_dispatched < kBatch && GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    poster.join();
}

// The baseline: the least a cross-thread queue with a dispatch call can do.
struct PlainMessage {
    void (*handler)(intptr_t);
    intptr_t payload;
};

struct PlainQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<PlainMessage> messages;

    void Post(PlainMessage message) {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(message);
        ready.notify_one();
    }

    PlainMessage Take() {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return !messages.empty(); });
        PlainMessage message = messages.front();
        messages.pop_front();
        return message;
    }
};

void PlainHandler(intptr_t payload) {
    benchmark::DoNotOptimize(payload);
    ++g_dispatched;
}

void BaselineBatch(PlainQueue& queue) {
    g_dispatched = 0;
    std::thread poster([&queue] {
        for (int i = 0; i < kBatch; ++i)
            queue.Post(PlainMessage{&PlainHandler, i});
    });
    while (g_dispatched < kBatch) {
        PlainMessage message = queue.Take();
        message.handler(message.payload);
    }
    poster.join();
}

template <typename Batch>
double MillisecondsOf(Batch batch) {
    auto start = std::chrono::steady_clock::now();
    batch();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void StandInBesideMutexConditionQueue(benchmark::State& state) {
    WNDCLASSEXW windowClass;
    windowClass.lpszClassName = L"BenchWnd";
    windowClass.lpfnWndProc = &CountingProc;
    RegisterClassExW(&windowClass);
    HWND window =
        CreateWindowExW(0, L"BenchWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    PlainQueue queue;
    std::vector<double> standIn, baseline, ratios;
    for (auto _ : state) {
        // One unmeasured batch of each first: threads, queues and caches warmed alike.
        StandInBatch(window);
        BaselineBatch(queue);
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            double standInMs = 0;
            double baselineMs = 0;
            if (repetition % 2 == 0) {
                standInMs = MillisecondsOf([&] { StandInBatch(window); });
                baselineMs = MillisecondsOf([&] { BaselineBatch(queue); });
            } else {
                baselineMs = MillisecondsOf([&] { BaselineBatch(queue); });
                standInMs = MillisecondsOf([&] { StandInBatch(window); });
            }
            standIn.push_back(standInMs);
            baseline.push_back(baselineMs);
            ratios.push_back(baselineMs / standInMs);
        }
    }
    DestroyWindow(window);
    state.counters["stand_in_ms"] = Median(standIn);
    state.counters["baseline_ms"] = Median(baseline);
    state.counters["ratio_baseline_over_stand_in"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["batch"] = kBatch;
}

}  // namespace

BENCHMARK(StandInBesideMutexConditionQueue)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
