/*
 * Keeps one process-wide table from format number to memory block, guarded by a mutex that each
 * public call takes. The calls work in sequence: OpenClipboard records the calling thread as the
 * opener, EmptyClipboard clears the table and grants that opener the right to store,
 * SetClipboardData fills it, and CloseClipboard ends the turn but leaves the data in place.
 * IsClipboardFormatAvailable works without opening.
 */
#include "win32/Clipboard.h"

#include <map>
#include <mutex>

#include "win32/Error.h"
#include "win32/Thread.h"

namespace {

struct ClipboardState {
    std::mutex mutex;
    DWORD openBy = 0;  // thread id, 0 when closed
    bool emptiedByOpener = false;
    std::map<UINT, HGLOBAL> data;
};

ClipboardState& TheClipboard() {
    // Allocated once and not deleted, so the state stays usable while static objects are destroyed
    // at exit.
    static ClipboardState* state = new ClipboardState;
    return *state;
}

bool OpenedHereLocked(const ClipboardState& state) {
    return state.openBy != 0 && state.openBy == GetCurrentThreadId();
}

}  // namespace

BOOL OpenClipboard(HWND) {
    ClipboardState& state = TheClipboard();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.openBy != 0 && state.openBy != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.openBy = GetCurrentThreadId();
    // Reopening on the same thread succeeds too, but it withdraws the right to store until the
    // next EmptyClipboard.
    state.emptiedByOpener = false;
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardState& state = TheClipboard();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!OpenedHereLocked(state)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.openBy = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& state = TheClipboard();
    std::map<UINT, HGLOBAL> old;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!OpenedHereLocked(state)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // The blocks leave the table under the lock and are freed after it is released, so
        // GlobalFree does not run with the mutex held.
        old.swap(state.data);
        state.emptiedByOpener = true;
    }
    for (auto& [format, block] : old)
        GlobalFree(block);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    ClipboardState& state = TheClipboard();
    HGLOBAL replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!OpenedHereLocked(state) || !state.emptiedByOpener || !data || GlobalSize(data) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        auto it = state.data.find(format);
        if (it != state.data.end())
            replaced = it->second;
        state.data[format] = data;
    }
    // Storing the same block again under its format must not free it, since the table still refers
    // to it.
    if (replaced && replaced != data)
        GlobalFree(replaced);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& state = TheClipboard();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!OpenedHereLocked(state)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto it = state.data.find(format);
    return it == state.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    ClipboardState& state = TheClipboard();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.data.count(format) ? TRUE : FALSE;
}
