#pragma once
// Checks of what the user types before it goes to the backend: a mobile number, the two
// kinds of six-character codes, a password's character classes, and a filter that keeps only
// the characters a pattern allows. Patterns use the ECMAScript grammar and must match the
// whole text. Stateless; safe on every thread. The windows own the messages they show.

#include <string>

// An 11-digit number beginning with 1 ("^1\d{10}$").
bool IsMobileNumber(const std::wstring& text);
// Exactly six digits, the SMS verification code ("^\d{6}$").
bool IsSixDigitCode(const std::wstring& text);
// Exactly six ASCII letters or digits ("^[a-zA-Z\d]{6}$").
bool IsSixAlnumCode(const std::wstring& text);

// The number of character classes present (a lower-case letter a-z, an upper-case letter
// A-Z, a digit: one each however often they occur) plus one for every other byte of the
// password in code page 936, so each special character counts once and each Chinese one
// twice. A character that code page 936 cannot hold counts once. The windows accept a
// password only with exactly 3: all three classes and nothing else.
int PasswordStrength(const std::wstring& password);

// The characters of `text`, in order, that each on its own fully match `pattern` (so a
// pattern such as "[0-9]+" keeps every digit). A pattern that does not compile keeps nothing
// and is logged.
std::wstring FilterByRegex(const std::wstring& text, const std::wstring& pattern);
