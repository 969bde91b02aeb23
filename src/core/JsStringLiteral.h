#pragma once
// Text placed inside a quoted argument of a page script, escaped so that the page's string
// is exactly the text: backslash, both quotes, CR and LF (as \r and \n), U+2028 and U+2029,
// and the other control characters (as \u00XX); a value that is no Unicode scalar value
// becomes U+FFFD. Stateless; safe on every thread.
//
//   RunJs(L"UserNameChanged(7, " + QuoteJsString(name) + L")");

#include <string>
#include <string_view>

// The text's characters as they go between the quotes of a JavaScript string literal.
std::wstring EscapeJsString(std::wstring_view text);

// The text as a single-quoted JavaScript string literal, quotes included.
std::wstring QuoteJsString(std::wstring_view text);
