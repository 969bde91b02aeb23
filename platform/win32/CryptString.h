#pragma once
// Base64 between bytes and text, as the system's crypto API offers it. Stateless and
// thread-safe. Only the standard alphabet with "=" padding (CRYPT_STRING_BASE64).

#include "win32/Types.h"

constexpr DWORD CRYPT_STRING_BASE64 = 0x00000001;

// Encodes `size` bytes as lines of 64 characters, each ended by "\r\n" (the last too).
// With `text` nullptr, `*length` receives the characters needed including the terminator;
// otherwise `*length` is the room in `text` and receives the characters written without it.
// FALSE with ERROR_INVALID_PARAMETER or ERROR_MORE_DATA.
BOOL CryptBinaryToStringA(const BYTE* bytes, DWORD size, DWORD flags, LPSTR text, DWORD* length);

// Decodes Base64 text (`length` 0: up to the terminator); blanks and line breaks are
// skipped, any other character outside the alphabet, misplaced padding or a cut-off group
// fails with ERROR_INVALID_DATA. With `bytes` nullptr, `*size` receives the bytes needed;
// otherwise it is the room and receives the bytes written (ERROR_MORE_DATA when short).
// `skipped` and `usedFlags` (optional) receive 0 and CRYPT_STRING_BASE64.
BOOL CryptStringToBinaryW(LPCWSTR text, DWORD length, DWORD flags, BYTE* bytes, DWORD* size, DWORD* skipped,
                          DWORD* usedFlags);
