/*
 * Compares GUIDs field by field and prints them in braced text form, writing nothing when the
 * buffer is too small.
 */
#include "win32/Guid.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

bool operator==(const GUID& left, const GUID& right) {
    return left.Data1 == right.Data1 && left.Data2 == right.Data2 && left.Data3 == right.Data3 &&
           std::memcmp(left.Data4, right.Data4, sizeof(left.Data4)) == 0;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
    // 32 digits, 4 hyphens, 2 braces and the terminator make 39, so the result counts the
    // terminator too.
    constexpr int kLength = 39;
    if (buffer == nullptr || size < kLength)
        return 0;
    std::swprintf(buffer, static_cast<size_t>(size), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return kLength;
}
