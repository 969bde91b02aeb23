// The engine's own windows: the meeting window with its control panel and the second view,
// which live as long as the meeting, and the settings dialog. The meeting window keeps its
// control panel along its bottom edge, as wide as itself, whenever its size changes. While
// the UI hooker runs, the messages of the meeting window and the panel that tell where they
// are and whether they show are reported to the hooker's listener.

#include <spdlog/spdlog.h>

#include <cwchar>
#include <string>

#include "meetingsdk/EngineState.h"
#include "meetingsdk/WindowClasses.h"
#include "win32/Thread.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"

namespace HLVSDK::detail {
namespace {

constexpr int kMeetingLeft = 160;
constexpr int kMeetingTop = 90;
constexpr int kMeetingWidth = 1280;
constexpr int kMeetingHeight = 720;
constexpr int kPanelHeight = 60;
// Zero is also what GWLP_USERDATA holds before WM_NCCREATE, so messages arriving that early count
// as not hooked.
constexpr int kNotHooked = 0;

bool IsReportedMessage(UINT message) {
    switch (message) {
        case WM_CREATE:
        case WM_DESTROY:
        case WM_MOVE:
        case WM_SIZE:
        case WM_SHOWWINDOW:
        case WM_WINDOWPOSCHANGED:
            return true;
        default:
            return false;
    }
}

// The parameter is a pointer only while the message is being handled; the report comes later.
bool CarriesPointer(UINT message) {
    // For these two, lParam points to a CREATESTRUCTW or a WINDOWPOS. WM_MOVE and WM_SIZE pack
    // plain numbers into it, which stay valid in a later report.
    return message == WM_CREATE || message == WM_WINDOWPOSCHANGED;
}

// Searches the children by class name instead of reading `state.controlPanel`: the window
// procedure may run while this thread already holds the engine's mutex. Returns null while the
// panel does not exist yet, as during the meeting window's own creation.
HWND ControlPanelOf(HWND meetingWindow) {
    for (HWND child = GetWindow(meetingWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wcscmp(name, kControlPanelClass) == 0)
            return child;
    }
    return nullptr;
}

void KeepPanelAlongTheBottom(HWND meetingWindow) {
    HWND panel = ControlPanelOf(meetingWindow);
    RECT client;
    RECT panelRect;
    if (!panel || !GetClientRect(meetingWindow, &client) || !GetWindowRect(panel, &panelRect))
        return;
    // Only the difference is used, because GetWindowRect gives screen coordinates while the panel
    // is placed in client ones. A client area of 1264 by 681 with a panel 60 high puts it at top
    // 621, 1264 wide. A minimised window has an empty client area, giving top -60 and width 0, but
    // the height survives for the next WM_SIZE.
    const int height = panelRect.bottom - panelRect.top;
    SetWindowPos(panel, nullptr, 0, client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// GWLP_USERDATA holds the window's HookedWindowKind (kNotHooked for the other windows).
LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The creation parameter is the kind number itself cast to a pointer, so it must not be
        // dereferenced.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const int kind = static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (kind != kNotHooked && IsReportedMessage(message)) {
        MSG hooked;
        hooked.hwnd = window;
        hooked.message = message;
        hooked.wParam = wParam;
        // The pointer is replaced by 0 because the listener runs only after this message has been
        // handled.
        hooked.lParam = CarriesPointer(message) ? 0 : lParam;
        hooked.time = GetTickCount();
        ReportHookedMessage(kind, hooked);
    }
    if (message == WM_SIZE && kind == HOOKED_WINDOW_MEETING)
        KeepPanelAlongTheBottom(window);
    // DefWindowProcW must still see WM_WINDOWPOSCHANGED: it is what produces WM_MOVE and WM_SIZE,
    // and without WM_SIZE the panel would stop following.
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Create(const wchar_t* className, const wchar_t* title, DWORD style, RECT rect, HWND owner, int kind) {
    // The class is registered on first use; later windows of the same class find it in place.
    if (!RegisterEngineClass(className, EngineWindowProc))
        return nullptr;
    HWND window = CreateWindowExW(0, className, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, owner, nullptr, nullptr,
                                  reinterpret_cast<LPVOID>(static_cast<intptr_t>(kind)));
    if (!window)
        spdlog::error("meeting engine: cannot create its window of class {}",
                      std::string(className, className + std::wcslen(className)));
    return window;
}

}  // namespace

bool RegisterEngineClass(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    // An existing class is accepted without comparing its procedure, so each procedure needs a
    // class name of its own.
    if (GetClassInfoExW(nullptr, className, &existing))
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    // The second lookup covers another thread registering the same name between the first lookup
    // and this call.
    return RegisterClassExW(&windowClass) != 0 || GetClassInfoExW(nullptr, className, &existing);
}

void ReportHookedMessage(int kind, const MSG& message) {
    Engine& engine = Engine::Instance();
    // Read when the message arrives, not at delivery: a report queued before hooking stops still
    // reaches a listener that is still set.
    if (!engine.hooking.load())
        return;
    engine.Post([&engine, kind, message] {
        IUIHookerEvent* listener = nullptr;
        {
            std::lock_guard<std::mutex> lock(engine.mutex);
            listener = std::get<IUIHookerEvent*>(engine.state.listeners);
        }
        // Called after the lock is released, so the listener may call back into the engine.
        if (listener)
            listener->onUIActionNotify(kind, message);
    });
}

void CreateMeetingWindows(EngineState& state) {
    const RECT meeting{kMeetingLeft, kMeetingTop, kMeetingLeft + kMeetingWidth, kMeetingTop + kMeetingHeight};
    // Creation sends WM_CREATE before this assignment happens, so code handling that message
    // cannot rely on `state.meetingWindow`.
    state.meetingWindow = Create(kMeetingWindowClass, state.init.brandingName.c_str(),
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, meeting, nullptr, HOOKED_WINDOW_MEETING);
    // Relative to the meeting window's client area: top 660, bottom 720. The height of 60 set here
    // is the one KeepPanelAlongTheBottom preserves.
    const RECT panel{0, kMeetingHeight - kPanelHeight, kMeetingWidth, kMeetingHeight};
    state.controlPanel = state.meetingWindow ? Create(kControlPanelClass, L"", WS_CHILD | WS_VISIBLE, panel,
                                                      state.meetingWindow, HOOKED_WINDOW_CONTROL_PANEL)
                                             : nullptr;
    state.secondView =
        Create(kSecondViewClass, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, meeting, nullptr, kNotHooked);
}

void DestroyMeetingWindows(EngineState& state) {
    // The meeting window takes its control panel along.
    for (HWND* window : {&state.meetingWindow, &state.secondView}) {
        // Handles are checked and then nulled, so the function can run with no windows open or
        // twice in a row.
        if (*window)
            DestroyWindow(*window);
        *window = nullptr;
    }
    state.controlPanel = nullptr;
}

HWND CreateSettingsDialog(HWND owner) {
    // The dialog is owned, not a child, so the rectangle is in screen coordinates, and Windows
    // keeps it above its owner.
    return Create(kSettingsDialogClass, L"Settings", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  RECT{kMeetingLeft, kMeetingTop, kMeetingLeft + kMeetingWidth, kMeetingTop + kMeetingHeight},
                  owner, kNotHooked);
}

void DestroyEngineWindow(HWND window) {
    DestroyWindow(window);
}

void PlaceEngineWindow(HWND window, int left, int top, bool show) {
    // SWP_NOSIZE makes the zero width and height ignored. The position is applied when hiding as
    // well.
    SetWindowPos(window, nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace HLVSDK::detail
