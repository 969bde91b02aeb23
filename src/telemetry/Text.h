#pragma once
// The library's own text conversions (the client has functions of the same names that use
// another code page; these are private to the library). The system ANSI code page is
// CP936 here. Invalid input never fails: an unconvertible byte becomes U+FFFD. Pure.

#include <string>
#include <string_view>

namespace quelt {

std::string WideToUtf8(std::wstring_view wide);
// Null or empty gives "".
std::string AnsiToUtf8(const char* ansi);
std::wstring Utf8ToWide(std::string_view utf8);

// RFC 3986 percent-encoding of bytes: A-Z a-z 0-9 - . _ ~ pass, every other byte is "%XX".
std::string UrlEncode(std::string_view bytes);

}  // namespace quelt
