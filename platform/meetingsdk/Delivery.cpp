// How the engine reaches its main thread: a hidden window of its own, created by InitSDK on the
// thread that calls it; every result and event is queued here and one posted message runs one
// queued task, so tasks run in posting order inside whatever loop the thread runs (modal ones
// included).

#include <spdlog/spdlog.h>

#include <exception>

#include "meetingsdk/EngineState.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"

namespace HLVSDK::detail {
namespace {

constexpr UINT kRunTask = WM_APP + 0x3E1;
constexpr const wchar_t* kDeliveryClass = L"HLVSDKDeliveryWindow";

std::mutex queueMutex;
std::deque<std::function<void()>> tasks;
HWND deliveryWindow = nullptr;

void RunOneTask() {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (tasks.empty())
            return;
        task = std::move(tasks.front());
        tasks.pop_front();
    }
    try {
        task();
    } catch (const std::exception& error) {
        spdlog::error("meeting engine: an event handler threw: {}", error.what());
    } catch (...) {
        spdlog::error("meeting engine: an event handler threw");
    }
}

LRESULT CALLBACK DeliveryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunTask) {
        RunOneTask();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void Engine::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!deliveryWindow)
        return;
    tasks.push_back(std::move(task));
    if (!PostMessageW(deliveryWindow, kRunTask, 0, 0))
        tasks.pop_back();
}

bool StartDelivery() {
    if (!RegisterEngineClass(kDeliveryClass, DeliveryProc))
        return false;
    HWND window =
        CreateWindowExW(0, kDeliveryClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    std::lock_guard<std::mutex> lock(queueMutex);
    deliveryWindow = window;
    return true;
}

void StopDelivery() {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        window = deliveryWindow;
        deliveryWindow = nullptr;
        tasks.clear();
    }
    if (window)
        DestroyWindow(window);
}

}  // namespace HLVSDK::detail
