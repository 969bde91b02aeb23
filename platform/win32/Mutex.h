#pragma once
// Mutex objects. An unnamed mutex is a recursive lock of this process. A named mutex is
// also visible to the user's other processes: its creator holds an exclusive lock on the
// file <runtime folder>/<name>.lock (flock) for as long as a handle to it is open, so a
// second process creating the same name gets a handle and ERROR_ALREADY_EXISTS, exactly
// as the single-instance check expects. In one process the same name is the same object.
// Waiting and releasing act within the process. Thread-safe.

#include "win32/KernelObject.h"
#include "win32/Types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// The last error is ERROR_ALREADY_EXISTS when the named mutex existed before (here or in
// another process), else ERROR_SUCCESS. Null (with the error) when the object cannot exist.
HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Waits for a mutex (the calling thread then owns it; owning it again nests).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
