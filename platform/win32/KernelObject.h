#pragma once
// Kernel handles of the stand-in (mutexes and whatever else registers here): one process-
// wide table of reference-counted objects behind opaque HANDLE values that are never
// reused. CloseHandle releases one reference. Thread-safe.

#include <memory>

#include "win32/Types.h"

namespace win32 {

// Base of every object a HANDLE can name. The object dies with its last handle.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}

}  // namespace win32

// FALSE with ERROR_INVALID_HANDLE for a handle that is not (or no longer) open.
BOOL CloseHandle(HANDLE handle);
