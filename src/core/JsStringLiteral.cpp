/*
 * Escapes text for a JavaScript string literal, one character at a time, and optionally wraps it
 * in single quotes. Both quote kinds are escaped, so the escaped text fits either kind of literal.
 */
#include "core/JsStringLiteral.h"

namespace {

constexpr wchar_t kHex[] = L"0123456789ABCDEF";

// Each wchar_t is judged alone as a whole code point. The cast makes a negative value, possible
// where wchar_t is signed, a huge one that fails the range test.
bool IsScalarValue(wchar_t ch) {
    const auto c = static_cast<char32_t>(ch);
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

std::wstring EscapeJsString(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    for (wchar_t ch : text) {
        switch (ch) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'\'':
                out += L"\\'";
                break;
            case L'"':
                out += L"\\\"";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            // JavaScript counts U+2028 and U+2029 as line terminators, and engines before ES2019
            // reject them raw inside a string literal.
            case L'\u2028':
                out += L"\\u2028";
                break;
            case L'\u2029':
                out += L"\\u2029";
                break;
            default:
                if (static_cast<char32_t>(ch) < 0x20 || ch == 0x7F) {
                    out += L"\\u00";
                    out += kHex[(ch >> 4) & 0xF];
                    out += kHex[ch & 0xF];
                } else {
                    out += IsScalarValue(ch) ? ch : L'\uFFFD';
                }
        }
    }
    return out;
}

std::wstring QuoteJsString(std::wstring_view text) {
    return L"'" + EscapeJsString(text) + L"'";
}
