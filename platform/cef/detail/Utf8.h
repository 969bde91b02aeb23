#pragma once
// UTF-8 for the stand-in's own use: wide text out, and lenient decoding in (each bad
// sequence, overlong form, surrogate or value past U+10FFFF becomes U+FFFD). Pure functions.

#include <string>
#include <string_view>

namespace cef::detail {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace cef::detail
