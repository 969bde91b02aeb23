#pragma once
// UTF-8 for the platform pieces' wide texts (UTF-32 on Linux). Invalid input never fails:
// a bad byte or code point becomes U+FFFD. Pure functions.

#include <string>
#include <string_view>

namespace winbase {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace winbase
