// The screen model: monitors, work areas, DPI, the cursor.

#include "win32/Screen.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"
#include "win32/detail/ScreenModel.h"
#include "win32/detail/WindowTable.h"

namespace win32::detail {

namespace {

struct Monitor {
    HMONITOR handle = nullptr;
    MonitorLayout layout;
};

// Helpers that take a Model and end in "Locked" expect the caller to hold `mutex`, except while
// TheModel is still building it. The pointers and references they return point into `monitors`, so
// they must not be used after the lock is released.
struct Model {
    std::mutex mutex;
    std::vector<Monitor> monitors;
    // Runs on across replacements and is not reset, so a handle from an earlier monitor list
    // matches nothing later. The default monitor takes 0x20010; a single monitor set after it gets
    // 0x20012.
    uintptr_t nextHandle = 0x20010;
};

MonitorLayout DefaultMonitor() {
    MonitorLayout layout;
    layout.bounds = RECT{0, 0, 1920, 1080};
    layout.workArea = RECT{0, 0, 1920, 1040};
    layout.dpi = 96;
    layout.primary = true;
    return layout;
}

// Leaves at least one monitor and exactly one primary, which PrimaryLocked and the nearest search
// rely on. An empty list becomes the default monitor, a list without a primary promotes its first
// entry, and of several primaries the first wins: flags {false, true, true} end as {false, true,
// false}.
void ReplaceLocked(Model& model, std::vector<MonitorLayout> layouts) {
    if (layouts.empty())
        layouts.push_back(DefaultMonitor());
    if (std::none_of(layouts.begin(), layouts.end(),
                     [](const MonitorLayout& layout) { return layout.primary; }))
        layouts.front().primary = true;
    model.monitors.clear();
    bool primaryTaken = false;
    for (MonitorLayout& layout : layouts) {
        layout.primary = layout.primary && !primaryTaken;
        primaryTaken = primaryTaken || layout.primary;
        Monitor monitor;
        monitor.handle = reinterpret_cast<HMONITOR>(model.nextHandle);
        model.nextHandle += 2;
        monitor.layout = layout;
        model.monitors.push_back(monitor);
    }
}

// Never destroyed, like the window table.
Model& TheModel() {
    // The initialiser of a local static runs once even when several threads arrive together, and
    // nobody else can reach the new model yet, so ReplaceLocked needs no lock here.
    static Model* model = [] {
        auto* created = new Model;
        ReplaceLocked(*created, {});
        return created;
    }();
    return *model;
}

// The cursor is kept in atomics outside the model, so reading or moving it does not wait for the
// model's mutex.
std::atomic<LONG> g_cursorX{0};
// Per thread, so failures requested by one thread do not disturb GetMonitorInfoW on another.
thread_local int t_failingMonitorInfoCalls = 0;
std::atomic<LONG> g_cursorY{0};

const Monitor& PrimaryLocked(const Model& model) {
    for (const Monitor& monitor : model.monitors) {
        if (monitor.layout.primary)
            return monitor;
    }
    return model.monitors.front();
}

// Intersects the two rectangles: {0, 0, 100, 100} and {50, 50, 200, 200} share 50 x 50 = 2500.
// Both extents must be positive, because two negative ones would multiply to a false positive
// area.
int64_t OverlapArea(const RECT& a, const RECT& b) {
    const int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Squared length of the gap between the rectangles, where an axis on which they touch or overlap
// counts as 0. Gaps of 3 across and 4 down give 9 + 16 = 25. The square is enough for comparing,
// so no root is taken.
int64_t DistanceSquared(const RECT& a, const RECT& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// The monitor that overlaps `rect` most; otherwise by `flags`.
const Monitor* FromRectLocked(const Model& model, const RECT& rect, DWORD flags) {
    const Monitor* best = nullptr;
    int64_t bestArea = 0;
    for (const Monitor& monitor : model.monitors) {
        int64_t area = OverlapArea(rect, monitor.layout.bounds);
        // Strictly greater, so on equal overlap the earlier monitor in the list wins, and a
        // rectangle with no area matches none and falls through to `flags`. For monitors side by
        // side meeting at x = 1920, a rectangle from 1800 to 2100 has 120 columns on the left and
        // 180 on the right, so the right one is chosen.
        if (area > bestArea) {
            bestArea = area;
            best = &monitor;
        }
    }
    if (best)
        return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return &PrimaryLocked(model);
    if (flags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const Monitor& monitor : model.monitors) {
        int64_t distance = DistanceSquared(rect, monitor.layout.bounds);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &monitor;
        }
    }
    return best;
}

const Monitor* ByHandleLocked(const Model& model, HMONITOR handle) {
    for (const Monitor& monitor : model.monitors) {
        if (monitor.handle == handle)
            return &monitor;
    }
    return nullptr;
}

// A window's rectangle for monitor look-up: the normal placement while minimised.
bool WindowRectForMonitor(HWND handle, RECT* rect) {
    // Takes the window table's mutex, not the model's. It is released on return, before
    // MonitorFromWindow locks the model, so the two are not held together on this path.
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    Window* window = FindLocked(handle);
    if (!window)
        return false;
    // Only a minimised window without a parent uses its restore rectangle; a minimised child is
    // still judged by its current place on the screen.
    if ((window->style & WS_MINIMIZE) && !window->parent)
        *rect = window->restoreRect;
    else
        *rect = ScreenRectLocked(*window);
    return true;
}

}  // namespace

RECT PrimaryWorkArea() {
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    return PrimaryLocked(model).layout.workArea;
}

RECT WorkAreaNearest(const RECT& rect) {
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    // Dereferenced without a null check: the nearest search falls back to the closest monitor, and
    // ReplaceLocked keeps the list from being empty.
    return FromRectLocked(model, rect, MONITOR_DEFAULTTONEAREST)->layout.workArea;
}

void SetMonitors(const std::vector<MonitorLayout>& monitors) {
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    ReplaceLocked(model, monitors);
}

namespace {

struct DpiChangeTargets {
    HMONITOR monitor;
    std::vector<HWND> windows;
};

// EnumWindows callback; TRUE keeps the enumeration going. With the nearest flag, a window lying
// outside every monitor is still counted to the closest one.
BOOL CollectWindowOnMonitor(HWND window, LPARAM lParam) {
    auto* targets = reinterpret_cast<DpiChangeTargets*>(lParam);
    if (MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) == targets->monitor)
        targets->windows.push_back(window);
    return TRUE;
}

// Scales by `to` / `from`, rounding halves up for lengths of zero or more: 101 from 96 to 144 dpi
// is (14544 + 48) / 96 = 152. The product is formed in 64 bits so that it does not overflow a
// LONG. `from` must not be 0.
LONG ScaleLength(LONG length, UINT to, UINT from) {
    return static_cast<LONG>((int64_t(length) * to + from / 2) / from);
}

}  // namespace

// Stores the new DPI first and then tells the windows on that monitor, so a handler that asks for
// its DPI already gets the new value. An unknown handle or a DPI of 0 is refused; an unchanged DPI
// succeeds without any message.
bool ChangeMonitorDpi(HMONITOR handle, UINT dpi) {
    UINT old = 0;
    {
        // The lock covers only this block. The enumeration callback locks the same non-recursive
        // mutex through MonitorFromWindow, and message handlers may query the screen too, so
        // holding it any longer would deadlock.
        Model& model = TheModel();
        std::lock_guard<std::mutex> lock(model.mutex);
        auto monitor =
            std::find_if(model.monitors.begin(), model.monitors.end(),
                         [handle](const Monitor& candidate) { return candidate.handle == handle; });
        if (monitor == model.monitors.end() || dpi == 0)
            return false;
        old = monitor->layout.dpi;
        monitor->layout.dpi = dpi;
    }
    if (old == dpi)
        return true;
    // The windows on the monitor before any of them moves in answer.
    DpiChangeTargets targets{handle, {}};
    EnumWindows(CollectWindowOnMonitor, reinterpret_cast<LPARAM>(&targets));
    for (HWND window : targets.windows) {
        RECT rect;
        // A handler called earlier in this loop may have destroyed this window; it is then
        // skipped.
        if (!GetWindowRect(window, &rect))
            continue;
        // The suggestion keeps the top-left corner and scales the size to the new DPI.
        RECT suggested{rect.left, rect.top, rect.left + ScaleLength(rect.right - rect.left, dpi, old),
                       rect.top + ScaleLength(rect.bottom - rect.top, dpi, old)};
        // `suggested` is a local of this loop pass, so the message has to be sent and not posted:
        // the pointer is valid only until the handler returns.
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    return true;
}

// With a count of 2, the next two well-formed GetMonitorInfoW calls on this thread fail and the
// third is answered normally. A count of 0 cancels what is left.
void FailMonitorInfoCalls(int count) {
    t_failingMonitorInfoCalls = count;
}

POINT CursorPosition() {
    return POINT{g_cursorX.load(std::memory_order_relaxed), g_cursorY.load(std::memory_order_relaxed)};
}

}  // namespace win32::detail

using namespace win32::detail;

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect)
        return nullptr;
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    const Monitor* monitor = FromRectLocked(model, *rect, flags);
    return monitor ? monitor->handle : nullptr;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // A point has no area and would overlap nothing, so it is widened to one pixel. Right and
    // bottom edges are exclusive: x = 1920 belongs to the monitor that starts there, not to the
    // one that ends there.
    RECT rect{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&rect, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    RECT rect{};
    if (!WindowRectForMonitor(window, &rect)) {
        // For a handle that is not in the window table there is no rectangle to measure, so even
        // the nearest flag yields the primary monitor.
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        Model& model = TheModel();
        std::lock_guard<std::mutex> lock(model.mutex);
        return PrimaryLocked(model).handle;
    }
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR handle, MONITORINFO* info) {
    if (!info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    // Checked after the arguments, so a call with a null or undersized `info` does not use up a
    // requested failure.
    if (t_failingMonitorInfoCalls > 0) {
        --t_failingMonitorInfoCalls;
        return FALSE;
    }
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    const Monitor* monitor = ByHandleLocked(model, handle);
    if (!monitor)
        return FALSE;
    info->rcMonitor = monitor->layout.bounds;
    info->rcWork = monitor->layout.workArea;
    info->dwFlags = monitor->layout.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index) {
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    const RECT primary = PrimaryLocked(model).layout.bounds;
    // Grows from the primary bounds to the box around all monitors. With a second monitor at
    // {-1280, 0, 0, 1024} beside the default one, the left edge is -1280 and the width 3200.
    RECT virtualScreen = primary;
    for (const Monitor& monitor : model.monitors) {
        const RECT& bounds = monitor.layout.bounds;
        virtualScreen.left = std::min(virtualScreen.left, bounds.left);
        virtualScreen.top = std::min(virtualScreen.top, bounds.top);
        virtualScreen.right = std::max(virtualScreen.right, bounds.right);
        virtualScreen.bottom = std::max(virtualScreen.bottom, bounds.bottom);
    }
    switch (index) {
        case SM_CXSCREEN:
            return primary.right - primary.left;
        case SM_CYSCREEN:
            return primary.bottom - primary.top;
        case SM_XVIRTUALSCREEN:
            return virtualScreen.left;
        case SM_YVIRTUALSCREEN:
            return virtualScreen.top;
        case SM_CXVIRTUALSCREEN:
            return virtualScreen.right - virtualScreen.left;
        case SM_CYVIRTUALSCREEN:
            return virtualScreen.bottom - virtualScreen.top;
        case SM_CMONITORS:
            return static_cast<int>(model.monitors.size());
        default:
            return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
    if (action != SPI_GETWORKAREA || !param)
        return FALSE;
    *static_cast<RECT*>(param) = PrimaryWorkArea();
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    *point = CursorPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_cursorX.store(x, std::memory_order_relaxed);
    g_cursorY.store(y, std::memory_order_relaxed);
    return TRUE;
}

UINT GetDpiForSystem() {
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    return PrimaryLocked(model).layout.dpi;
}

UINT GetDpiForWindow(HWND window) {
    // IsWindow comes first because MonitorFromWindow would answer an unknown handle with the
    // primary monitor; here such a handle must give 0.
    HMONITOR monitor = IsWindow(window) ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr;
    UINT dpi = 0;
    UINT unused = 0;
    return monitor && GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi, &unused) == S_OK ? dpi : 0;
}

// The DPI type is ignored and both axes get the same value. On failure the outputs are left
// untouched.
HRESULT GetDpiForMonitor(HMONITOR handle, MONITOR_DPI_TYPE, UINT* dpiX, UINT* dpiY) {
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    Model& model = TheModel();
    std::lock_guard<std::mutex> lock(model.mutex);
    const Monitor* monitor = ByHandleLocked(model, handle);
    if (!monitor)
        return E_INVALIDARG;
    *dpiX = *dpiY = monitor->layout.dpi;
    return S_OK;
}

HDC GetDC(HWND) {
    // One token for the screen; the headless model draws nothing into it.
    return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x5DC0));
}

int ReleaseDC(HWND, HDC dc) {
    return dc ? 1 : 0;
}

int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            // These queries go through the public functions, which take the model's lock
            // themselves, so none may be held here. The device context is not consulted.
            return static_cast<int>(GetDpiForSystem());
        case HORZRES:
            return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES:
            return GetSystemMetrics(SM_CYSCREEN);
        default:
            return 0;
    }
}
