#pragma once
// Text and encoding helpers that every part of the client calls: conversions between wide
// text, UTF-8, "ANSI" (code page 936, which is also the active ANSI and the OEM code page
// here) and UTF-16, and a few small string utilities. Stateless and safe on every thread.
//
// Wide text is std::wstring, UTF-32 on Linux. Where a rule counts UTF-16 units or bytes,
// convert with WideToUtf16 at that point.
//
// Every conversion reads its input up to the first zero character. The guarded ones
// (Utf8ToWide, WideToUtf8, AcpToWide, WideToOem and the two built on them) throw
// std::runtime_error with "Invalid UTF-8 sequence.", "Error in conversion." or "La falla!"
// when the system conversion fails; invalid input alone does not make them fail (a bad UTF-8
// sequence becomes U+FFFD). Nothing else here throws.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Guarded conversions.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);  // throws "La falla!" only
std::wstring AcpToWide(const std::string& text);
std::string WideToOem(const std::wstring& text);
std::string AnsiToUtf8(const std::string& text);  // AcpToWide, then WideToUtf8
std::string Utf8ToOem(const std::string& text);   // Utf8ToWide, then WideToOem

// Strict UTF-8: throws "Invalid UTF-8 sequence." for any malformed sequence. For text that
// must be valid as a whole (a language file value); IsValidUtf8 asks without converting.
std::wstring Utf8ToWideStrict(const std::string& text);
bool IsValidUtf8(std::string_view text);

// Conversions that never throw. Utf8ToAnsi and Utf8ToWideViaAnsi put "?" for a character that
// code page 936 cannot encode; AnsiToWide and WideToAnsi stop at the first character that does
// not convert and return what came before it.
std::string Utf8ToAnsi(const std::string& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring Utf8ToWideViaAnsi(const std::string& text);

// UTF-16 at the boundaries that count its units; a value that is no Unicode scalar value
// (or an unpaired surrogate) becomes U+FFFD.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const std::u16string& text);

// Removes spaces, line feeds, carriage returns and tabs at both ends, in place.
std::wstring& Trim(std::wstring& text);

// False when either is empty or the suffix is longer than the text; case-sensitive.
bool EndsWith(const std::wstring& text, const std::wstring& suffix);

// Pieces between occurrences of `delimiter` (not empty); empty pieces are kept, except a
// last one: "a,,b" gives a, "", b; "a,b," gives a, b; "" gives nothing.
std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& delimiter);
std::vector<std::string> SplitStringA(const std::string& text, const std::string& delimiter);

// The value of `key` in the URL's query, or "". The key is read as a regular expression, so
// it also matches the end of a longer name ("xa=1" answers the key "a").
std::wstring GetUrlQueryValue(const std::wstring& url, const std::wstring& key);

std::wstring Int64ToWideString(int64_t value);

// Compact JSON text on one line (characters beyond ASCII as \u escapes), without a line
// feed at the end.
std::string JsonToString(const Json::Value& value);
