// How the engine reaches its main thread: a hidden window of its own, created by InitSDK on the
// thread that calls it; every result and event is queued here and one posted message runs one
// queued task, so tasks run in posting order inside whatever loop the thread runs (modal ones
// included). Also the engine's other windows: the meeting windows and the settings dialog.

#include <spdlog/spdlog.h>

#include <exception>

#include "meetingsdk/EngineState.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"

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

bool RegisterOnce(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    if (GetClassInfoExW(nullptr, className, &existing))
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    return RegisterClassExW(&windowClass) != 0 || GetClassInfoExW(nullptr, className, &existing);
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
    if (!RegisterOnce(kDeliveryClass, DeliveryProc))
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

HWND CreateEngineWindow(const wchar_t* className, const wchar_t* title, HWND owner, bool child) {
    if (!RegisterOnce(className, DefWindowProcW))
        return nullptr;
    DWORD style = child ? (WS_CHILD | WS_VISIBLE) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    int x = child ? 0 : 160, y = child ? 660 : 90, width = 1280, height = child ? 60 : 720;
    return CreateWindowExW(0, className, title, style, x, y, width, height, owner, nullptr, nullptr, nullptr);
}

void DestroyEngineWindow(HWND window) {
    DestroyWindow(window);
}

void PlaceEngineWindow(HWND window, int left, int top, bool show) {
    SetWindowPos(window, nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace HLVSDK::detail
