// Cross-thread post-to-dispatch throughput of the win32 stand-in, beside a plain
// mutex + condition-variable queue doing the same work: one thread posts a batch, the
// receiving thread takes and dispatches each message to a procedure.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "win32/Win32.h"

namespace {

constexpr int kBatch = 20000;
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

void StandInPostToDispatch(benchmark::State& state) {
    WNDCLASSEXW windowClass;
    windowClass.lpszClassName = L"BenchWnd";
    windowClass.lpfnWndProc = &CountingProc;
    RegisterClassExW(&windowClass);
    HWND window =
        CreateWindowExW(0, L"BenchWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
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
    DestroyWindow(window);
    state.SetItemsProcessed(state.iterations() * kBatch);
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

void BaselineMutexConditionQueue(benchmark::State& state) {
    PlainQueue queue;
    for (auto _ : state) {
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
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(StandInPostToDispatch)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineMutexConditionQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
