/*
 * Serves local blocks from the C heap, so a block must go back through LocalFree.
 */
#include "win32/LocalMemory.h"

#include <cstdlib>
#include <cstring>

#include "win32/Error.h"

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    // Zero bytes still allocates one, so null means only that memory ran out.
    void* block =
        (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalFree(HLOCAL block) {
    std::free(block);
    return nullptr;
}

void SecureZeroMemory(void* memory, size_t bytes) {
    volatile auto* p = static_cast<volatile unsigned char*>(memory);
    while (bytes--)
        *p++ = 0;
}
