// The process-wide window table: look-ups, relations, Z order, and how procedures are called.

#include "win32/detail/WindowTable.h"

#include <algorithm>

#include "win32/Thread.h"
#include "win32/Window.h"
#include "win32/detail/ThreadQueue.h"

namespace win32::detail {

// The first caller creates the table, and C++ runs that initialisation once even when threads race
// for it. The contents still need the table's mutex.
Table& TheTable() {
    // Never destroyed: detached threads may post after static destructors ran.
    static Table* table = new Table;
    return *table;
}

// The mutex must be held, and the pointer is good only while it stays held, since another thread
// may erase the record afterwards. UnlinkLocked clears the alive flag under the same mutex, so a
// relaxed read is enough.
Window* FindLocked(HWND handle) {
    Table& table = TheTable();
    auto found = table.windows.find(handle);
    if (found == table.windows.end() || !found->second->alive.load(std::memory_order_relaxed))
        return nullptr;
    return found->second.get();
}

// Gives null for a message-only window and for a child whose parent is gone, so callers have to
// test the result.
std::vector<HWND>* SiblingsLocked(const Window& window) {
    if (window.messageOnly)
        return nullptr;
    if (!window.parent)
        return &TheTable().topLevel;
    Window* parent = FindLocked(window.parent);
    return parent ? &parent->children : nullptr;
}

// Stops at the last ancestor that can still be found; null comes back only when the handle itself
// is unknown.
HWND RootLocked(HWND handle) {
    Window* window = FindLocked(handle);
    while (window && window->parent) {
        Window* parent = FindLocked(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

// A window counts as its own descendant. The walk starts at the candidate and climbs, so its cost
// depends on depth, not on the number of windows.
bool IsSelfOrDescendantLocked(HWND candidate, HWND ancestor) {
    for (Window* window = FindLocked(candidate); window; window = FindLocked(window->parent)) {
        if (window->handle == ancestor)
            return true;
        if (!window->parent)
            break;
    }
    return false;
}

namespace {

bool IsTopmostLocked(HWND handle) {
    Window* window = FindLocked(handle);
    return window && (window->exStyle & WS_EX_TOPMOST);
}

// Index of the first sibling that is not topmost: topmost windows stay in front of the rest.
size_t BandEdgeLocked(const std::vector<HWND>& siblings, HWND except) {
    // Counting gives the index because the topmost windows form one unbroken run at the front: for
    // T1, T2, A, B the edge is 2.
    size_t edge = 0;
    for (HWND sibling : siblings) {
        if (sibling != except && IsTopmostLocked(sibling))
            ++edge;
    }
    return edge;
}

void EraseFrom(std::vector<HWND>& list, HWND handle) {
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

}  // namespace

// Takes the window out first, so every index below refers to the list without it. The topmost flag
// is settled next, since it decides which band the window may enter.
void PlaceInZOrderLocked(Window& window, HWND insertAfter) {
    std::vector<HWND>* siblings = SiblingsLocked(window);
    if (!siblings)
        return;
    EraseFrom(*siblings, window.handle);
    // HWND_TOP or a sibling's handle leaves the topmost flag as it is.
    if (insertAfter == HWND_TOPMOST)
        window.exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)
        window.exStyle &= ~WS_EX_TOPMOST;
    const bool topmost = (window.exStyle & WS_EX_TOPMOST) != 0;
    const size_t edge = BandEdgeLocked(*siblings, window.handle);
    size_t index = 0;
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        index = topmost ? 0 : edge;
    } else if (insertAfter == HWND_BOTTOM) {
        index = siblings->size();
    } else {
        // The window goes directly behind the named sibling. A handle that is not in the list puts
        // it at the front of its own band.
        auto after = std::find(siblings->begin(), siblings->end(), insertAfter);
        index = after == siblings->end() ? (topmost ? 0 : edge)
                                         : static_cast<size_t>(after - siblings->begin()) + 1;
    }
    // Forces the index into the right band. With T1, T2, A, B (edge 2), an ordinary window placed
    // after T1 gets 1, raised to 2; a topmost one placed after A gets 3, lowered to 2.
    index = topmost ? std::min(index, edge) : std::max(index, edge);
    siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(index), window.handle);
}

void BringToFrontLocked(Window& window) {
    PlaceInZOrderLocked(window, HWND_TOP);
    if (window.parent || window.messageOnly)
        return;
    // Owned windows stay in front of their owner, in the order they had.
    std::vector<HWND>& order = TheTable().topLevel;
    std::vector<HWND> owned;
    // Climbs the whole owner chain, so windows owned indirectly are found too. They are collected
    // first because the next loop reorders this same list.
    for (HWND candidate : order) {
        Window* other = FindLocked(candidate);
        for (Window* up = other; up && up->owner; up = FindLocked(up->owner)) {
            if (up->owner == window.handle) {
                owned.push_back(candidate);
                break;
            }
        }
    }
    // Each window is inserted right before the owner, behind those already moved, which preserves
    // their order: W, A, B becomes A, W, B and then A, B, W.
    for (HWND handle : owned) {
        Window* other = FindLocked(handle);
        // A window in the other band stays where it is; moving it next to this one would mix
        // topmost and ordinary windows.
        if (!other || ((other->exStyle & WS_EX_TOPMOST) != (window.exStyle & WS_EX_TOPMOST)))
            continue;
        EraseFrom(order, handle);
        auto at = std::find(order.begin(), order.end(), window.handle);
        order.insert(at, handle);
    }
}

// Adds the corner of each ancestor to both edges, so the size stays the same: (10, 10, 30, 20) in
// a parent at (100, 50) becomes (110, 60, 130, 70).
RECT ScreenRectLocked(const Window& window) {
    RECT rect = window.rect;
    for (const Window* current = &window; current->parent;) {
        const Window* parent = FindLocked(current->parent);
        if (!parent)
            break;
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
        current = parent;
    }
    return rect;
}

// The caller holds the mutex, so no two windows get the same value. Values rise by 2, and SlotOf
// relies on that step.
HWND NewHandleLocked() {
    Table& table = TheTable();
    uintptr_t value = table.nextHandle;
    table.nextHandle += 2;
    return reinterpret_cast<HWND>(value);
}

namespace {

// A small direct-mapped cache per thread. Handles are never reused, so a cached record with
// the same handle is the same window; a dead one answers null without a look-up. The hot
// half is plain data (no thread-local guard); the references that keep the records alive
// sit beside it.
struct CacheSlot {
    // Null in a slot not used yet. LookUp turns null handles away first, so an empty slot cannot
    // match.
    HWND handle;
    // Not owning: the entry with the same index in t_cacheOwners keeps the record alive, so the
    // two must be changed together.
    Window* window;
};
constexpr size_t kCacheSlots = 16;
thread_local CacheSlot t_cache[kCacheSlots];
thread_local std::shared_ptr<Window> t_cacheOwners[kCacheSlots];

// Dropping the low bit spreads successive handles over neighbouring slots: 0x100 goes to slot 0
// and 0x102 to slot 1. Handles 32 apart share a slot and displace each other.
size_t SlotOf(HWND handle) {
    return (reinterpret_cast<uintptr_t>(handle) >> 1) % kCacheSlots;
}

// The slot holding the live window, or kCacheSlots.
size_t LookUp(HWND handle) {
    // A miss locks the table mutex, so this must not be called with it held. A failed look-up
    // leaves the slot as it was.
    if (!handle)
        return kCacheSlots;
    const size_t index = SlotOf(handle);
    CacheSlot& slot = t_cache[index];
    if (slot.handle != handle) {
        std::shared_ptr<Window> found;
        {
            Table& table = TheTable();
            std::lock_guard<std::mutex> lock(table.mutex);
            auto it = table.windows.find(handle);
            if (it != table.windows.end())
                found = it->second;
        }
        if (!found)
            return kCacheSlots;
        slot.handle = handle;
        slot.window = found.get();
        // May release the last reference to the window that had the slot before, which happens
        // here outside the lock.
        t_cacheOwners[index] = std::move(found);
    }
    // The record can outlast its window in the cache, so the flag is checked on hits as well. The
    // acquire pairs with the release store in UnlinkLocked.
    return slot.window->alive.load(std::memory_order_acquire) ? index : kCacheSlots;
}

}  // namespace

// The reference returned keeps the record alive while the caller runs procedures that may destroy
// the window.
std::shared_ptr<Window> Resolve(HWND handle) {
    const size_t index = LookUp(handle);
    return index == kCacheSlots ? nullptr : t_cacheOwners[index];
}

// Skips the reference count. The pointer is held only by this thread's cache, so a later look-up
// that lands in the same slot may free it.
Window* ResolveCached(HWND handle) {
    const size_t index = LookUp(handle);
    return index == kCacheSlots ? nullptr : t_cache[index].window;
}

LRESULT CallProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE)
        window.lastCloseCode.store(wParam, std::memory_order_relaxed);
    // Read once per message, so a procedure replaced during the call takes effect from the next
    // one. Nothing of the window is touched after the call, as the procedure may have destroyed
    // it.
    WNDPROC proc = window.proc.load(std::memory_order_acquire);
    const HWND handle = window.handle;
    return proc ? proc(handle, message, wParam, lParam) : DefWindowProcW(handle, message, wParam, lParam);
}

// Calls the procedure directly on the window's own thread; for another thread it queues the
// message and returns without waiting. The lParam must therefore not point to anything that ends
// with the caller, such as a local variable.
void Notify(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Window> window = Resolve(handle);
    if (!window)
        return;
    if (window->threadId == GetCurrentThreadId()) {
        CallProcedure(*window, message, wParam, lParam);
        return;
    }
    auto sent = std::make_shared<SentMessage>();
    // Holding the window here keeps its record alive until the queued message is dealt with.
    sent->target = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    ThreadQueue& queue = *window->queue;
    std::lock_guard<std::mutex> lock(queue.mutex);
    // A closed queue drops the message silently.
    if (queue.closed)
        return;
    queue.PushSentLocked(std::move(sent));
}

namespace {

void UnlinkLocked(Window& window) {
    Table& table = TheTable();
    // Cleared first, so other threads' caches stop handing out the window at once.
    window.alive.store(false, std::memory_order_release);
    if (std::vector<HWND>* siblings = SiblingsLocked(window))
        EraseFrom(*siblings, window.handle);
    // Owned windows are not removed here; they stay in the table without an owner.
    for (auto& entry : table.windows) {
        if (entry.second->owner == window.handle)
            entry.second->owner = nullptr;
    }
    if (table.active == window.handle)
        table.active = nullptr;
    if (table.focus == window.handle)
        table.focus = nullptr;
}

// Children go with their parent; those of other threads vanish without messages.
void ForgetSubtreeLocked(const std::shared_ptr<Window>& window) {
    Table& table = TheTable();
    // Iterates over a copy, because unlinking each child erases it from the parent's own list.
    // Children go first, while the parent can still be found.
    for (HWND child : std::vector<HWND>(window->children)) {
        auto found = table.windows.find(child);
        // Passes its own reference: the call erases the map entry, and a reference to the pointer
        // inside it would dangle.
        if (found != table.windows.end())
            ForgetSubtreeLocked(std::shared_ptr<Window>(found->second));
    }
    UnlinkLocked(*window);
    table.windows.erase(window->handle);
}

}  // namespace

// The record itself lives on while the caller or a cache slot still refers to it; only the table
// lets go.
void Forget(const std::shared_ptr<Window>& window) {
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    ForgetSubtreeLocked(window);
}

void ForgetThreadWindows(DWORD threadId) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Gathered beforehand because removing a subtree erases entries and would upset the iteration
    // over the map.
    std::vector<std::shared_ptr<Window>> gone;
    for (auto& entry : table.windows) {
        if (entry.second->threadId == threadId)
            gone.push_back(entry.second);
    }
    for (auto& window : gone) {
        // A window may already have gone as the child of an earlier one in the list, so its
        // presence is checked again.
        if (table.windows.count(window->handle))
            ForgetSubtreeLocked(window);
    }
}

}  // namespace win32::detail
