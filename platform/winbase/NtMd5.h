#pragma once
// ntdll's MD5 entry points, reached only through GetProcAddress(GetModuleHandleA("ntdll.dll"),
// "MD5Init" / "MD5Update" / "MD5Final"). The context is the caller's: two 32-bit bit counts,
// four state words, the 64-byte input block and the 16-byte digest that MD5Final fills.
// Standard MD5 (RFC 1321); any thread, one context per computation.

#include "winbase/Types.h"

struct MD5_CTX {
    ULONG i[2];
    ULONG buf[4];
    unsigned char in[64];
    unsigned char digest[16];
};

using MD5InitFunction = void (*)(MD5_CTX* context);
using MD5UpdateFunction = void (*)(MD5_CTX* context, const unsigned char* input, unsigned int length);
using MD5FinalFunction = void (*)(MD5_CTX* context);
