// Windows: creation, destruction, the default procedure, per-window values and relations.

#include "win32/Window.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "win32/Activation.h"
#include "win32/Error.h"
#include "win32/Message.h"
#include "win32/RemoteWindows.h"
#include "win32/Thread.h"
#include "win32/WindowPlacement.h"
#include "win32/detail/Activation.h"
#include "win32/detail/Classes.h"
#include "win32/detail/Records.h"
#include "win32/detail/ScreenModel.h"
#include "win32/detail/ThreadQueue.h"
#include "win32/detail/WindowTable.h"
#include "win32/internal/Encoding.h"

using namespace win32::detail;

namespace {

// Last error of GetWindowLongPtrW and SetWindowLongPtrW when the index matches none of their
// cases.
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// CW_USEDEFAULT: an overlapped window gets the work area's corner and three quarters of
// its size; popup and child windows get 0, as on the real system.
RECT CreationRect(DWORD style, int x, int y, int width, int height) {
    // WS_OVERLAPPED is zero, so an overlapped window is recognised by the absence of the other two
    // style bits.
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    const RECT work = PrimaryWorkArea();
    // A default x overrides y as well, whatever y holds; a default y on its own leaves x as given.
    // Width and height pair up the same way below.
    if (x == CW_USEDEFAULT) {
        x = overlapped ? work.left : 0;
        y = overlapped ? work.top : 0;
    } else if (y == CW_USEDEFAULT) {
        y = overlapped ? work.top : 0;
    }
    if (width == CW_USEDEFAULT) {
        // With a work area of 1920 by 1080 a default size comes to 1440 by 810. Multiplying before
        // dividing keeps the integer rounding to less than one pixel.
        width = overlapped ? (work.right - work.left) * 3 / 4 : 0;
        height = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    } else if (height == CW_USEDEFAULT) {
        height = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    }
    // Negative sizes become 0, so right is never left of left and bottom never above top.
    width = std::max(width, 0);
    height = std::max(height, 0);
    return RECT{x, y, x + width, y + height};
}

// Packs x into the low word and y into the high word, 16 bits each. A negative coordinate survives
// as two's complement: (-8, 30) becomes 0x001EFFF8, and a receiver reading the low word as a
// signed short gets -8 back.
LPARAM PackPoint(LONG x, LONG y) {
    return MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// Pre-order list of the window and its descendants on the same thread; marks them destroying.
void CollectSubtreeLocked(Window& window, std::vector<std::shared_ptr<Window>>& out) {
    Table& table = TheTable();
    window.destroying = true;
    // Copies the table's shared pointer, so the record outlives its removal from the table while
    // the caller still walks the list. at() throws for an unknown handle, so the caller must have
    // found the window under the same lock.
    out.push_back(table.windows.at(window.handle));
    for (HWND child : window.children) {
        Window* record = FindLocked(child);
        // A child that belongs to another thread is left out together with everything below it,
        // because DestroyWindow may only run on the thread that created the window.
        if (record && record->threadId == window.threadId)
            CollectSubtreeLocked(*record, out);
    }
}

// Lists descendants in pre-order without the window itself and, unlike CollectSubtreeLocked,
// across threads and without marking anything. If A has children B and C, and B has child D, the
// result is B, D, C.
void CollectDescendantsLocked(const Window& window, std::vector<HWND>& out) {
    for (HWND child : window.children) {
        out.push_back(child);
        if (Window* record = FindLocked(child))
            CollectDescendantsLocked(*record, out);
    }
}

// From here on a post to the window fails; what was posted before stays for its last drain.
void ClosePosts(Window& window) {
    // This flag is changed under the queue's mutex, not the table's, so the caller doesn't need to
    // hold the table lock.
    std::lock_guard<std::mutex> lock(window.queue->mutex);
    window.acceptsPosts = false;
}

// Runs read on the window's record while the table lock is held and returns its result; an unknown
// handle sets the last error and yields fallback. The mutex isn't recursive, so read must not send
// messages or call a function that locks the table, and it should return values rather than
// references into the record.
template <typename Result, typename Read>
Result ReadWindow(HWND handle, Result fallback, Read read) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return fallback;
    }
    return read(*window);
}

}  // namespace

// Builds the record privately, enters it into the table under the lock, then releases the lock and
// runs the creation messages in order: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, and finally the
// showing. The window procedure may call back into this API at each step, even to destroy the
// window, so the outcome is checked again before a handle is returned.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto window = std::make_shared<Window>();
    // The window belongs to the thread that creates it; its queue and thread id are fixed here.
    window->queue = CurrentQueueShared();
    window->threadId = GetCurrentThreadId();
    window->messageOnly = parent == HWND_MESSAGE;
    // Created hidden; shown once WM_CREATE succeeded.
    window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->exStyle = exStyle;
    window->title = windowName ? windowName : L"";
    window->instance = instance;
    // For a child window the menu argument carries the control id instead of a menu.
    window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->rect = CreationRect(style, x, y, width, height);
    window->restoreRect = window->rect;

    Table& table = TheTable();
    {
        // Failures inside this block return before the record enters the table, so they leave
        // nothing to undo.
        std::lock_guard<std::mutex> lock(table.mutex);
        auto windowClass = FindClassLocked(className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        window->windowClass = windowClass;
        // The record gets its own copy of the class procedure, which SetWindowLongPtrW can later
        // replace for this window alone.
        window->proc.store(windowClass->proc, std::memory_order_release);
        if (parent && !window->messageOnly) {
            if (!FindLocked(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A child hangs below the given parent itself. Other windows are owned by the parent's
            // root, so naming a button inside a dialog as parent makes the dialog the owner.
            if (style & WS_CHILD)
                window->parent = parent;
            else
                window->owner = RootLocked(parent);
        } else if ((style & WS_CHILD) && !window->messageOnly) {
            // A child needs a parent, unless it is message-only.
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        window->handle = NewHandleLocked();
        table.windows.emplace(window->handle, window);
        // New child windows go behind their siblings, new top-level windows in front.
        if (window->parent)
            FindLocked(window->parent)->children.push_back(window->handle);
        else
            PlaceInZOrderLocked(*window, HWND_TOP);
    }

    // The local shared pointer keeps the record valid through the calls below, even if a handler
    // destroys the window and it leaves the table.
    const HWND handle = window->handle;
    CREATESTRUCTW create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    // Position and size come from the resolved rectangle, so a handler sees real numbers in place
    // of CW_USEDEFAULT.
    create.x = window->rect.left;
    create.y = window->rect.top;
    create.cx = window->rect.right - window->rect.left;
    create.cy = window->rect.bottom - window->rect.top;
    // Handlers get the style as requested, including the visible and minimize or maximize bits
    // that the record doesn't carry yet.
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;

    // A zero result refuses the window. WM_CREATE was never sent, so there is no WM_DESTROY
    // either, just WM_NCDESTROY before the record is dropped.
    if (!CallProcedure(*window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        ClosePosts(*window);
        CallProcedure(*window, WM_NCDESTROY, 0, 0);
        Forget(window);
        return nullptr;
    }
    // From here the window counts as created, so a refusal with -1 takes the full DestroyWindow
    // path with both destruction messages.
    if (CallProcedure(*window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window and still returned success.
    if (!window->alive.load())
        return nullptr;
    CallProcedure(*window, WM_SIZE, SIZE_RESTORED, PackPoint(create.cx, create.cy));
    CallProcedure(*window, WM_MOVE, 0, PackPoint(create.x, create.y));
    if ((style & WS_VISIBLE) && !window->messageOnly) {
        // Maximize wins when both state bits are requested.
        int command = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                      : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                              : SW_SHOW;
        ShowWindow(handle, command);
    }
    // The size, move and show messages ran handlers too, so the window may be gone by now.
    return window->alive.load() ? handle : nullptr;
}

// Takes down a window with its owned windows and its descendants on the same thread. Owned windows
// go first, then activation and focus move away, then the messages go out. Handlers run between
// these stages without the table lock, so the state is looked up again after them. Only the
// creating thread may call this.
BOOL DestroyWindow(HWND handle) {
    std::shared_ptr<Window> window = Resolve(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Table& table = TheTable();
    std::vector<HWND> owned;
    HWND ownerToEnable = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // A handler that destroys the window again while it is already being destroyed lands here
        // and gets success, which stops the recursion.
        if (window->destroying)
            return TRUE;
        window->destroying = true;
        // Handles are gathered under the lock and destroyed after it is released, since destroying
        // them runs handlers and changes this very list.
        for (HWND candidate : table.topLevel) {
            Window* other = FindLocked(candidate);
            if (other && other->owner == handle && other->threadId == window->threadId && !other->destroying)
                owned.push_back(candidate);
        }
        if (window->ownerDisabledByModal) {
            // Clearing the flag while taking the owner makes sure that it is enabled just once.
            ownerToEnable = window->owner;
            window->ownerDisabledByModal = false;
        }
    }
    for (HWND other : owned)
        DestroyWindow(other);
    // A modal run's owner comes back before activation looks for a new home.
    if (ownerToEnable)
        EnableWindow(ownerToEnable, TRUE);
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // The visible bit goes before activation is passed on, so the dying window already counts
        // as hidden when a new active window is sought.
        window->style &= ~WS_VISIBLE;
    }
    PassActivationOn(handle);
    bool focusInside = false;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // The focus may sit on a child deep inside the window, so the whole ancestry is tested.
        // SetFocus follows outside the lock because it can run handlers.
        focusInside = table.focus && IsSelfOrDescendantLocked(table.focus, handle);
    }
    if (focusInside)
        SetFocus(nullptr);

    std::vector<std::shared_ptr<Window>> subtree;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // Handlers run by the steps above may have destroyed a parent of this window, which takes
        // this window along. CollectSubtreeLocked also relies on the handle still being in the
        // table.
        if (!FindLocked(handle))
            return TRUE;
        CollectSubtreeLocked(*window, subtree);
    }
    // WM_DESTROY travels from the top down, while children still exist; WM_NCDESTROY then travels
    // from the bottom up. For parent P with child C the order is P destroy, C destroy, C
    // ncdestroy, P ncdestroy.
    for (auto& record : subtree) {
        RemoveWindowTimers(*record);
        if (record->alive.load())
            CallProcedure(*record, WM_DESTROY, 0, 0);
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        // A handler may have finished off this record through a nested destruction; skipping it
        // prevents a second WM_NCDESTROY.
        if (!(*it)->alive.load())
            continue;
        ClosePosts(**it);
        CallProcedure(**it, WM_NCDESTROY, 0, 0);
        // Dropped after its last message, so the handle could still be looked up during
        // WM_NCDESTROY.
        Forget(*it);
    }
    return TRUE;
}

// Supplies the behaviour a window procedure gets by passing a message on. Cases that touch the
// record lock the table briefly and release it before sending anything, because the handlers lock
// it again.
LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Table& table = TheTable();
    switch (message) {
        case WM_NCCREATE:
        case WM_NCACTIVATE:
            // CreateWindowExW treats a zero answer to WM_NCCREATE as a refusal, so a procedure
            // that passes the message on needs TRUE here.
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(handle);
            return 0;
        case WM_SETTEXT: {
            std::lock_guard<std::mutex> lock(table.mutex);
            Window* window = FindLocked(handle);
            if (!window)
                return FALSE;
            // A null text clears the title.
            window->title = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            return TRUE;
        }
        case WM_GETTEXT: {
            // The title is copied out first, so the caller's buffer is written without the table
            // lock held.
            std::wstring title = ReadWindow(handle, std::wstring(), [](Window& w) { return w.title; });
            return win32::internal::CopyTruncated(title, reinterpret_cast<LPWSTR>(lParam),
                                                  static_cast<int>(wParam));
        }
        case WM_GETTEXTLENGTH:
            return ReadWindow(handle, LRESULT(0),
                              [](Window& w) { return static_cast<LRESULT>(w.title.size()); });
        // Turns one position change into the separate WM_MOVE and WM_SIZE messages. A procedure
        // that handles this message without passing it on therefore doesn't get those two from
        // here.
        case WM_WINDOWPOSCHANGED: {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!position)
                return 0;
            RECT rect{};
            DWORD style = 0;
            {
                std::lock_guard<std::mutex> lock(table.mutex);
                Window* window = FindLocked(handle);
                if (!window)
                    return 0;
                // Taken as a snapshot, because the sends below may run handlers that move or
                // destroy the window.
                rect = window->rect;
                style = window->style;
            }
            if (!(position->flags & SWP_NOMOVE))
                SendMessageW(handle, WM_MOVE, 0, PackPoint(rect.left, rect.top));
            if (!(position->flags & SWP_NOSIZE)) {
                // Minimized is tested first, so a window with both bits set reports
                // SIZE_MINIMIZED.
                WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                              : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                      : SIZE_RESTORED;
                RECT client{};
                GetClientRect(handle, &client);
                SendMessageW(handle, WM_SIZE, kind, PackPoint(client.right, client.bottom));
            }
            return 0;
        }
        case WM_ACTIVATE:
            // The low word holds the activation state; the high word is ignored. A window that
            // becomes active takes the focus unless it is minimized.
            if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(handle))
                SetFocus(handle);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system and must be masked off:
            // 0xF032 becomes 0xF030, which is SC_MAXIMIZE.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    ShowWindow(handle, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(handle, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(handle, SW_RESTORE);
                    break;
                case SC_CLOSE:
                    // Closing goes through WM_CLOSE instead of straight to DestroyWindow, so the
                    // window's own procedure can ask the user or decline.
                    SendMessageW(handle, WM_CLOSE, 0, 0);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETICON: {
            std::lock_guard<std::mutex> lock(table.mutex);
            Window* window = FindLocked(handle);
            if (!window)
                return 0;
            // Anything other than ICON_BIG uses the small slot. The replaced icon is returned, not
            // destroyed, so it stays the caller's concern.
            HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            return ReadWindow(handle, LRESULT(0), [&](Window& w) {
                return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w.bigIcon : w.smallIcon);
            });
        default:
            return 0;
    }
}

// Lets a replacement procedure hand a message to the one it replaced, as returned by
// SetWindowLongPtrW. A null procedure yields 0.
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND handle) {
    if (!handle)
        return FALSE;
    if (Resolve(handle))
        return TRUE;
    // A handle unknown to the local table may still belong to the remote windows, if a provider is
    // set.
    auto remote = win32::GetRemoteWindows();
    return remote && remote->IsWindow(handle) ? TRUE : FALSE;
}

// Reads one value under the table lock. A result of 0 may be a real value, an unknown handle or an
// unknown index; the last error tells the failures apart but isn't cleared on success.
LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
    return ReadWindow(handle, LONG_PTR(0), [&](Window& window) -> LONG_PTR {
        switch (index) {
            case GWL_STYLE:
                // Passing through the signed LONG extends the sign, so a style with WS_POPUP
                // (0x80000000) comes back negative where LONG_PTR is 64 bits wide.
                return static_cast<LONG>(window.style);
            case GWL_EXSTYLE:
                return static_cast<LONG>(window.exStyle);
            case GWLP_WNDPROC:
                return reinterpret_cast<LONG_PTR>(window.proc.load());
            case GWLP_USERDATA:
                return window.userData;
            case GWLP_ID:
                return window.id;
            case GWLP_HINSTANCE:
                return reinterpret_cast<LONG_PTR>(window.instance);
            case GWLP_HWNDPARENT:
                // A parent takes precedence over an owner.
                return reinterpret_cast<LONG_PTR>(window.parent ? window.parent : window.owner);
            default:
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
        }
    });
}

// Swaps one value under the table lock and returns the old one. It just stores: no message is
// sent, and changing the style bits here neither shows nor moves the window.
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
        case GWL_STYLE:
            previous = static_cast<LONG>(window->style);
            window->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(window->exStyle);
            window->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_WNDPROC:
            // The procedure is atomic, so the old pointer is fetched and the new one published in
            // one step. The caller keeps the old one to chain to through CallWindowProcW.
            previous = reinterpret_cast<LONG_PTR>(
                window->proc.exchange(reinterpret_cast<WNDPROC>(value), std::memory_order_acq_rel));
            break;
        case GWLP_USERDATA:
            previous = window->userData;
            window->userData = value;
            break;
        case GWLP_ID:
            previous = window->id;
            window->id = value;
            break;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(window->instance);
            window->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_HWNDPARENT: {
            previous = reinterpret_cast<LONG_PTR>(window->owner);
            // Changes the owner, not the parent, and has no effect on a window that has a parent.
            // An unknown handle or the window itself clears the owner; a child handle is raised to
            // its root, as in CreateWindowExW.
            auto owner = reinterpret_cast<HWND>(value);
            if (!window->parent)
                window->owner = owner && FindLocked(owner) && owner != handle ? RootLocked(owner) : nullptr;
            break;
        }
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
    return previous;
}

// The cast drops whatever doesn't fit into a LONG, so pointers should be read through
// GetWindowLongPtrW.
LONG GetWindowLongW(HWND window, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Resolve(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text travels as WM_SETTEXT, so the window's procedure can intercept it; DefWindowProcW
    // does the actual storing.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    // The converted string has to live until the send returns, because the message carries just a
    // pointer to it.
    std::wstring wide = win32::internal::FromAnsi(win32::internal::Arg(text));
    return SetWindowTextW(window, wide.c_str());
}

int GetWindowTextW(HWND window, LPWSTR buffer, int count) {
    // Reads the stored title directly, without sending WM_GETTEXT, so a procedure's own answer to
    // that message isn't consulted.
    std::wstring title = ReadWindow(window, std::wstring(), [](Window& w) { return w.title; });
    return win32::internal::CopyTruncated(title, buffer, count);
}

int GetWindowTextA(HWND window, LPSTR buffer, int count) {
    std::wstring title = ReadWindow(window, std::wstring(), [](Window& w) { return w.title; });
    // Conversion comes before truncation, so count applies to the converted text, not to wide
    // characters.
    return win32::internal::CopyTruncated(win32::internal::ToAnsi(title), buffer, count);
}

int GetWindowTextLengthW(HWND window) {
    return ReadWindow(window, 0, [](Window& w) { return static_cast<int>(w.title.size()); });
}

HWND GetParent(HWND window) {
    return ReadWindow(window, HWND(nullptr), [](Window& w) {
        if (w.parent)
            return w.parent;
        // An owner counts as the parent for popups; an owned overlapped window reports none.
        // GetWindow with GW_OWNER gives the owner whatever the style.
        return (w.style & WS_POPUP) ? w.owner : nullptr;
    });
}

// Moves a window from one sibling list to another in a single locked step, so no other thread sees
// it in both or in neither. Null is returned on failure and also when there was no previous
// parent.
HWND SetParent(HWND child, HWND newParent) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(child);
    // Treated like a null parent: the window becomes top-level.
    if (newParent == HWND_MESSAGE)
        newParent = nullptr;
    Window* parent = newParent ? FindLocked(newParent) : nullptr;
    // Refusing the window itself or one of its descendants as the new parent keeps the tree free
    // of cycles, which the recursive walks depend on to end.
    if (!window || (newParent && (!parent || IsSelfOrDescendantLocked(newParent, child)))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = window->parent;
    // The old list must be looked up before parent and messageOnly change, since those describe
    // where the window is now.
    if (std::vector<HWND>* siblings = SiblingsLocked(*window))
        siblings->erase(std::remove(siblings->begin(), siblings->end(), child), siblings->end());
    window->parent = newParent;
    window->messageOnly = false;
    if (parent) {
        // A window has a parent or an owner, not both. It joins its new siblings at the back, as
        // new children do.
        window->owner = nullptr;
        parent->children.push_back(child);
    } else {
        PlaceInZOrderLocked(*window, HWND_TOP);
    }
    return previous;
}

HWND GetWindow(HWND handle, UINT relation) {
    // Sibling lists run from front to back, so next means further behind. Among A, B, C the next
    // of A is B, the previous of A is null, and the last is C.
    return ReadWindow(handle, HWND(nullptr), [&](Window& window) -> HWND {
        if (relation == GW_OWNER)
            return window.owner;
        if (relation == GW_CHILD)
            return window.children.empty() ? nullptr : window.children.front();
        std::vector<HWND>* siblings = SiblingsLocked(window);
        if (!siblings || siblings->empty())
            return nullptr;
        // A window absent from its list gives null for next and previous, while first and last
        // still answer from the list.
        auto self = std::find(siblings->begin(), siblings->end(), handle);
        switch (relation) {
            case GW_HWNDFIRST:
                return siblings->front();
            case GW_HWNDLAST:
                return siblings->back();
            case GW_HWNDNEXT:
                return self == siblings->end() || self + 1 == siblings->end() ? nullptr : *(self + 1);
            case GW_HWNDPREV:
                return self == siblings->end() || self == siblings->begin() ? nullptr : *(self - 1);
            default:
                return nullptr;
        }
    });
}

HWND GetAncestor(HWND handle, UINT kind) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(handle);
    if (!window)
        return nullptr;
    switch (kind) {
        case GA_PARENT:
            return window->parent;
        case GA_ROOT:
            return RootLocked(handle);
        case GA_ROOTOWNER: {
            Window* root = FindLocked(RootLocked(handle));
            // Climbs from owner to owner and stops at the last one that still exists. For a button
            // in dialog D owned by main window M, GA_ROOT gives D and GA_ROOTOWNER gives M.
            while (root && root->owner && FindLocked(root->owner))
                root = FindLocked(root->owner);
            return root ? root->handle : nullptr;
        }
        default:
            return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND window) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The helper also accepts the window itself, so equality is ruled out first.
    return window != parent && IsSelfOrDescendantLocked(window, parent) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
    DWORD thread = ReadWindow(handle, DWORD(0), [](Window& w) { return w.threadId; });
    // Windows in the local table live in this process, so its own id is the answer; an unknown
    // handle stores 0.
    if (processId)
        *processId = thread ? static_cast<DWORD>(getpid()) : 0;
    return thread;
}

namespace {

// Walks a copy of the handles with no lock held, so the callback is free to create, destroy or
// query windows. Windows created meanwhile aren't visited.
BOOL EnumerateSnapshot(const std::vector<HWND>& handles, WNDENUMPROC callback, LPARAM lParam) {
    if (!callback)
        return FALSE;
    for (HWND handle : handles) {
        // A handle destroyed by an earlier callback is passed over. A false result from the
        // callback ends the walk.
        if (Resolve(handle) && !callback(handle, lParam))
            break;
    }
    return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    std::vector<HWND> snapshot;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        snapshot = TheTable().topLevel;
    }
    return EnumerateSnapshot(snapshot, callback, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
    // Without a parent the top-level windows are enumerated, not their descendants.
    if (!parent)
        return EnumWindows(callback, lParam);
    std::vector<HWND> snapshot;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        Window* window = FindLocked(parent);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Includes grandchildren and deeper levels, not just direct children.
        CollectDescendantsLocked(*window, snapshot);
    }
    return EnumerateSnapshot(snapshot, callback, lParam);
}

// Searches the local top-level windows from front to back and then the remote ones. A null class
// or title matches anything.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    {
        Table& table = TheTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        // An unknown class name can't match a local window, so the loop is skipped, but the remote
        // windows are still asked.
        std::shared_ptr<const WindowClass> wanted = className ? FindClassLocked(className) : nullptr;
        if (!className || wanted) {
            for (HWND handle : table.topLevel) {
                Window* window = FindLocked(handle);
                if (!window || window->destroying)
                    continue;
                // Class records are compared by identity, not by name.
                if (wanted && window->windowClass != wanted)
                    continue;
                if (windowName && window->title != windowName)
                    continue;
                return handle;
            }
        }
    }
    // Asked after the table lock is released, so a slow remote lookup doesn't hold up other
    // threads.
    auto remote = win32::GetRemoteWindows();
    return remote ? remote->Find(className, windowName) : nullptr;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    // Nothing is scheduled for painting; the result just tells whether the handle is valid, with
    // null accepted as well.
    return window == nullptr || Resolve(window) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    return Resolve(window) ? TRUE : FALSE;
}

namespace {

// Checks the handle and logs the call without drawing a caret. A null window is recorded too, as a
// call that names no particular window.
BOOL RecordCaret(HWND window, bool show) {
    if (window != nullptr && !Resolve(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    win32::detail::RecordCaretCall(win32::detail::CaretCall{window, show});
    return TRUE;
}

}  // namespace

BOOL HideCaret(HWND window) {
    return RecordCaret(window, false);
}

BOOL ShowCaret(HWND window) {
    return RecordCaret(window, true);
}
