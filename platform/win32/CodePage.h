#pragma once
// Code-page conversion as the client calls it: UTF-8 and code page 936 to and from wide text.
// Code page 936 is also the active ANSI and the OEM code page here. Wide text is wchar_t
// (UTF-32 on Linux), so wide lengths count code points. Thread-safe: every call opens its own
// iconv descriptor and no process locale is touched; the last error is per thread.
//
// Without a strict flag, invalid input never fails a conversion: a malformed UTF-8 sequence
// becomes U+FFFD, a code point without a form in the target code page its default character.

#include "win32/Types.h"

constexpr UINT CP_936 = 936;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

UINT GetACP();    // 936
UINT GetOEMCP();  // 936

// `sourceLength` -1 converts up to and including the terminator. With `destLength` 0 the call
// returns the length needed; otherwise the length written. 0 on failure, with the last error
// ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER or ERROR_NO_UNICODE_TRANSLATION (strict only).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR dest,
                        int destLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR dest,
                        int destLength, LPCSTR defaultChar, BOOL* usedDefaultChar);
