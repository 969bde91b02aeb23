/*
 * Reports the executable's path and its single module handle.
 */
#include "win32/Module.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "win32/Error.h"
#include "win32/internal/Encoding.h"
#include "win32/internal/Facts.h"

namespace {

std::wstring ExecutablePath() {
    if (auto chosen = win32::internal::Facts().modulePath)
        return *chosen;
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator, so its count sets the length. A failure gives an empty path,
    // which CopyPath reports as ERROR_FILE_NOT_FOUND.
    if (length <= 0)
        return L"";
    path.resize(static_cast<size_t>(length));
    return win32::internal::FromUtf8(path);
}

template <typename Char, typename Text>
DWORD CopyPath(const Text& path, Char* out, DWORD size) {
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        out[0] = 0;
        return 0;
    }
    // One place is kept for the terminator. A path of 5 characters with size 5 is cut to 4 and
    // returns 5; with size 6 it fits and also returns 5. Only the last error tells these apart,
    // which is why success resets it.
    size_t count = path.size() < size ? path.size() : size - 1;
    std::memcpy(out, path.data(), count * sizeof(Char));
    out[count] = 0;
    if (count < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(count);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size) {
    return CopyPath(ExecutablePath(), fileName, size);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size) {
    // Converted before copying, so size and result count bytes.
    return CopyPath(win32::internal::ToAnsi(ExecutablePath()), fileName, size);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // A constant, whatever address the executable is loaded at.
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}
