#pragma once
// The shell's registry value functions over the current user's root. The values live in
// one file per root in the per-user data folder ("quelt-registry/HKEY_CURRENT_USER.values");
// key and value names compare case-insensitively (ASCII). Thread-safe, and safe between
// processes: every change rewrites the file under an exclusive lock.

#include "winbase/Types.h"

using LSTATUS = LONG;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Reads a value. `type`, `data` and `dataSize` may each be null; with `data`, `*dataSize`
// is the buffer's size in bytes on entry and the value's size on return. A REG_SZ value
// stored without its terminating NUL gets one when the buffer has room for it. Results:
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key or value), ERROR_MORE_DATA (buffer too
// small; `*dataSize` tells the size needed).
LSTATUS SHGetValueA(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, void* data, DWORD* dataSize);

// Creates the key when missing and stores the bytes as given.
LSTATUS SHSetValueA(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, LPCVOID data, DWORD dataSize);

// Removes one value; ERROR_FILE_NOT_FOUND when there is none.
LSTATUS SHDeleteValueA(HKEY root, LPCSTR subKey, LPCSTR valueName);
