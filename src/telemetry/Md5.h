#pragma once
// The library's only MD5: ntdll's entry points, looked up by name once by QueltInit.
// After a successful lookup any thread may call Md5Hex.

#include <string>
#include <string_view>

namespace quelt {

// Looks up "MD5Init", "MD5Update" and "MD5Final" in the loaded "ntdll.dll"; false when one
// is missing.
bool Md5LibInit();

// 32 lower-case hex digits of the standard MD5 of `bytes`; "" before Md5LibInit succeeded.
std::string Md5Hex(std::string_view bytes);

}  // namespace quelt
