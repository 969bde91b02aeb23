#pragma once
// Internal to the win32 stand-in: the process-wide window table. A window record belongs
// to the thread that created it; handles come from a counter and are never reused. One
// mutex guards the table and every record's state fields; nothing calls a window
// procedure while holding it. The atomics of a record may be read without it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/Types.h"

namespace win32::detail {

class ThreadQueue;

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::atomic<WNDPROC> proc{nullptr};
    std::atomic<bool> alive{true};         // false once destroyed: IsWindow fails from then on
    std::atomic<WPARAM> lastCloseCode{0};  // wParam of the last WM_CLOSE it received
    // Guarded by the queue's mutex. Cleared as WM_NCDESTROY begins: a post that comes later
    // fails (its sender keeps what it owns) instead of landing after the window's last look
    // at its queue, where nobody would ever free what it carries.
    bool acceptsPosts = true;

    // Guarded by the table's mutex.
    std::shared_ptr<const WindowClass> windowClass;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // child windows
    HWND owner = nullptr;        // top-level windows
    std::vector<HWND> children;  // front of the Z order first
    RECT rect;                   // in the parent's client coordinates; screen for top-level windows
    RECT restoreRect;            // the normal placement while minimised or maximised
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool messageOnly = false;
    bool destroying = false;
    bool ownerDisabledByModal = false;  // a modal run on this window disabled its owner
};

struct Table {
    std::mutex mutex;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // Z order, front first; message-only windows are not in it
    std::vector<std::shared_ptr<const WindowClass>> classes;
    HWND active = nullptr;  // the active (and foreground) top-level window
    HWND focus = nullptr;
    uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
    bool foregroundLocked = false;
};

Table& TheTable();

// With the table's mutex held.
Window* FindLocked(HWND handle);                          // a live window, or null
std::vector<HWND>* SiblingsLocked(const Window& window);  // its Z-order list; null for message-only
HWND RootLocked(HWND handle);                             // the top-level ancestor
bool IsSelfOrDescendantLocked(HWND candidate, HWND ancestor);
void PlaceInZOrderLocked(Window& window, HWND insertAfter);
void BringToFrontLocked(Window& window);  // with the windows it owns in front of it
RECT ScreenRectLocked(const Window& window);
HWND NewHandleLocked();

// A live window by handle (from any thread), or null. Look-ups are cached per thread.
std::shared_ptr<Window> Resolve(HWND handle);
// The same without touching the record's reference count (the hot path of posting and
// dispatching): the pointer stays valid until the calling thread's next look-up.
Window* ResolveCached(HWND handle);

// Calls the window's procedure (or DefWindowProcW); notes the close code of WM_CLOSE.
// The record is not touched once the procedure runs, so it may go away meanwhile.
LRESULT CallProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers a notification the stand-in generates: a direct call on the window's own
// thread, a send that nobody waits for on another thread (so no thread blocks on one that
// is not pumping).
void Notify(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// Takes a destroyed window out of the table (after WM_NCDESTROY).
void Forget(const std::shared_ptr<Window>& window);

// At a thread's end: its windows vanish without messages, as the system cleans them up.
void ForgetThreadWindows(DWORD threadId);

}  // namespace win32::detail
