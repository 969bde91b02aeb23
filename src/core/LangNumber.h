#pragma once
// Putting a number into a language text. A translation is outside input, so it is never used
// as a printf format: the first "%d" is replaced by the number's decimal text and every other
// character, "%s" and "%n" included, stays as written. Stateless; safe on every thread.

#include <cstddef>
#include <cstdint>
#include <string>

// `text` with its first "%d" replaced by `number`; unchanged when it holds none. With
// `maxLength` above 0 the result is cut to that many characters (a fixed buffer's rule).
std::wstring ReplaceFirstNumber(const std::wstring& text, int64_t number, size_t maxLength = 0);
