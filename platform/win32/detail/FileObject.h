#pragma once
// Internal to the win32 stand-in: the kernel object behind a CreateFileW handle, for the
// stand-ins that write to such a handle themselves (MiniDumpWriteDump).

#include <unistd.h>

#include "win32/KernelObject.h"

namespace win32::detail {

class FileObject : public KernelObject {
public:
    explicit FileObject(int descriptor) : descriptor_(descriptor) {}
    ~FileObject() override { close(descriptor_); }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace win32::detail
