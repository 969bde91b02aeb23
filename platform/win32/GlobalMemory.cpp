/*
 * Hands out zeroed byte blocks through a process-wide table guarded by one mutex. A handle is the
 * address of the Block record, not of its bytes, so the bytes are reached only through GlobalLock.
 * The lock count is kept for GlobalUnlock's result; GlobalFree does not consult it, and pointers
 * from GlobalLock end with the block.
 */
#include "win32/GlobalMemory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "win32/Error.h"

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

struct Blocks {
    std::mutex mutex;
    std::map<HGLOBAL, std::unique_ptr<Block>> byHandle;
};

Blocks& TheBlocks() {
    static Blocks* blocks = new Blocks;  // the clipboard may hold a block until the process ends
    return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    auto block = std::make_unique<Block>();
    try {
        // A request for 0 bytes gets one, so that GlobalLock has a real address to return;
        // GlobalSize then reports 1.
        block->bytes.assign(bytes ? bytes : 1, 0);  // zeroed either way; GMEM_ZEROINIT asks no more
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    (void)flags;
    HGLOBAL handle = block.get();
    std::lock_guard<std::mutex> lock(TheBlocks().mutex);
    TheBlocks().byHandle.emplace(handle, std::move(block));
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(TheBlocks().mutex);
    auto it = TheBlocks().byHandle.find(handle);
    if (it == TheBlocks().byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second->locks;
    return it->second->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(TheBlocks().mutex);
    auto it = TheBlocks().byHandle.find(handle);
    if (it == TheBlocks().byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count stops at 0. After two locks the first unlock returns TRUE and the second FALSE;
    // ERROR_SUCCESS tells that FALSE from a bad handle's.
    if (it->second->locks > 0)
        --it->second->locks;
    SetLastError(ERROR_SUCCESS);
    return it->second->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(TheBlocks().mutex);
    auto it = TheBlocks().byHandle.find(handle);
    if (it == TheBlocks().byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    // Declared before the lock guard, hence destroyed after it: the bytes are released outside the
    // mutex.
    std::unique_ptr<Block> block;
    std::lock_guard<std::mutex> lock(TheBlocks().mutex);
    auto it = TheBlocks().byHandle.find(handle);
    if (it == TheBlocks().byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    block = std::move(it->second);
    TheBlocks().byHandle.erase(it);
    return nullptr;
}
