#pragma once
// The registry calls of advapi32 that the client makes: open a key, read a value, list
// sub-keys, close. Each root is one file in the per-user folder
// (<data>/win32-registry/HKEY_LOCAL_MACHINE.reg, ...), read afresh by every call, so a
// value seeded by a test (win32/testing/Registry.h) is seen at once. Under
// HKEY_LOCAL_MACHINE the values Windows itself would hold come from the machine:
//   SOFTWARE\Microsoft\Windows NT\CurrentVersion  ProductName (/etc/os-release PRETTY_NAME),
//                                                 BuildLabEx (the kernel release)
//   SOFTWARE\Microsoft\Cryptography               MachineGuid (/etc/machine-id as 8-4-4-4-12)
// unless the root's file holds them. Key and value names compare without regard to case;
// sub-keys are listed in alphabetical order. String data is wchar_t text with its
// terminator (4 bytes a character here); byte counts are in those units. The 32-bit and
// 64-bit views are one. Thread-safe.

#include "win32/Types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000000u))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000001u))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000002u))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000003u))))

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// ERROR_FILE_NOT_FOUND when the key does not exist; ERROR_INVALID_HANDLE for a key that
// is neither a root nor open.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegCloseKey(HKEY key);

// A null or empty name reads the key's default value. With `data` null only the size is
// given; a buffer that is too small gives ERROR_MORE_DATA and the size needed.
// ERROR_ACCESS_DENIED unless the key was opened with KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);

// The sub-key at `index`: `nameLength` holds the buffer size in characters and receives the
// name's length; ERROR_NO_MORE_ITEMS past the last one, ERROR_MORE_DATA when the name does
// not fit. ERROR_ACCESS_DENIED unless the key was opened with KEY_ENUMERATE_SUB_KEYS.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                      LPWSTR className, DWORD* classLength, FILETIME* lastWriteTime);
