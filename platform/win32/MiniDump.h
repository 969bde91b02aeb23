#pragma once
// Dump files. MiniDumpWriteDump writes, as text, what a crash report needs of this process:
// the exception (code, signal, faulting instruction and address), the failing thread's id,
// the calling thread's backtrace as return addresses (called from the exception filter, that
// is the failing thread; the memory map places each in its module) and the process's memory
// map (/proc/self/maps). Only the calling process can be dumped.

#include "win32/ExceptionFilter.h"
#include "win32/Types.h"

enum MINIDUMP_TYPE { MiniDumpNormal = 0x00000000 };

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId = 0;
    EXCEPTION_POINTERS* ExceptionPointers = nullptr;
    BOOL ClientPointers = FALSE;
};

// `file` from CreateFileW with GENERIC_WRITE; the user streams and the callback are not
// supported (pass null). FALSE with ERROR_INVALID_PARAMETER for another process or a bad
// handle, ERROR_ACCESS_DENIED when writing fails.
BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                       const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam, const void* userStreamParam,
                       const void* callbackParam);

namespace win32 {

// The same dump written straight to `descriptor`, for a crash handler that opened the file
// itself: async-signal-safe (write(2), the reading of /proc/self/maps, and the unwinder that
// the exception filter loaded when it was installed; no heap, no locks). False when a write
// failed.
bool WriteMiniDump(int descriptor, DWORD processId, const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam);

}  // namespace win32
