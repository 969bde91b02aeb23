#pragma once
// Internal to the win32 stand-in: the kernel object behind a CreateFileW handle, for the
// stand-ins that write to such a handle themselves (MiniDumpWriteDump).

#include <unistd.h>

#include "win32/KernelObject.h"

namespace win32::detail {

class FileObject : public KernelObject {
public:
    FileObject(int descriptor, bool writable) : descriptor_(descriptor), writable_(writable) {}
    ~FileObject() override { close(descriptor_); }
    int Descriptor() const { return descriptor_; }
    bool Writable() const { return writable_; }  // opened with GENERIC_WRITE

private:
    int descriptor_;
    bool writable_;
};

}  // namespace win32::detail
