/*
 * Converts between wide text, one code point per element, and UTF-8. CefString stores the wide
 * form, so its narrow constructors decode and ToString encodes. Neither direction fails: what
 * cannot be represented becomes U+FFFD, so a round trip of malformed input does not restore the
 * original bytes.
 */
#include "cef/String.h"

#include "cef/detail/Utf8.h"

namespace cef::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        char32_t c = static_cast<char32_t>(ch);
        // Replacing surrogates and out-of-range values first keeps the four branches below within
        // valid UTF-8. For example, U+20AC takes the three-byte branch and gives E2 82 AC.
        if (!IsScalarValue(c))
            c = kReplacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a sequence, such as a stray continuation byte.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? (lead & 0x1F)
                     : length == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
        // This bound check must come before the loop, which reads up to length - 1 bytes past the
        // lead.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are as bad as broken bytes.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, so it is rejected.
        if (valid && (c < kMinimum[length] || !IsScalarValue(c)))
            valid = false;
        if (!valid) {
            out += static_cast<wchar_t>(kReplacement);
            // Only one byte is skipped, so a valid character right after a broken lead is still
            // decoded; C0 80 therefore yields two U+FFFD.
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += length;
    }
    return out;
}

}  // namespace cef::detail

// Null reads as empty text, and the text ends at the first zero byte, while the std::string
// constructor keeps embedded zeros.
CefString::CefString(const char* utf8) : text_(cef::detail::FromUtf8(utf8 ? utf8 : "")) {}

CefString::CefString(const std::string& utf8) : text_(cef::detail::FromUtf8(utf8)) {}

std::string CefString::ToString() const {
    return cef::detail::ToUtf8(text_);
}
