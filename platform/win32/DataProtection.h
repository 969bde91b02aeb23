#pragma once
// Data protection: CryptProtectData seals bytes so that only the same user can open them
// again with CryptUnprotectData, bound to the optional entropy. Thread-safe.
//
// Here a blob is AES-256-GCM under a random per-user key, kept in a 0600 file of the per-user
// folder (<per-user folder>/Protect/master.key, made on first use); the entropy bytes are the
// associated data. Empty input fails (ERROR_INVALID_PARAMETER); a wrong entropy, another
// user's key or a damaged blob fails (ERROR_INVALID_DATA). The output buffer comes from
// LocalAlloc: the caller frees it with LocalFree.

#include "win32/LocalMemory.h"
#include "win32/Types.h"

struct DATA_BLOB {
    DWORD cbData = 0;
    BYTE* pbData = nullptr;
};

struct CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize = sizeof(CRYPTPROTECT_PROMPTSTRUCT);
    DWORD dwPromptFlags = 0;
    HWND hwndApp = nullptr;
    LPCWSTR szPrompt = nullptr;
};

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
constexpr DWORD CRYPTPROTECT_LOCAL_MACHINE = 0x4;

// `description` is not kept; `prompt` is ignored (no window ever asks the user).
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
// `description`, when given, receives nullptr.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
