// Whatever the text, the escaped text wrapped in quotes is one string literal that the page's
// script engine reads back as the text itself, character for character. The input is taken
// two ways: as UTF-8 (what most callers hold), and as raw code points (every scalar value,
// the zero character and the line separators included).
#include <Poco/UnicodeConverter.h>
#include <duktape.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/JsStringLiteral.h"
#include "core/Text.h"

namespace {

std::string Utf8Of(const std::wstring& text) {
    std::string utf8;
    Poco::UnicodeConverter::convert(reinterpret_cast<const Poco::UTF32Char*>(text.data()), text.size(), utf8);
    return utf8;
}

// The engine's strings hold a character beyond U+FFFF as two encoded surrogates.
std::wstring EngineText(const unsigned char* bytes, size_t size) {
    std::wstring out;
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > size)
            std::abort();
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (bytes[i + k] & 0x3F);
        i += length;
        if (c >= 0xDC00 && c <= 0xDFFF && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) {
            const char32_t high = static_cast<char32_t>(out.back());
            out.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

void Check(duk_context* ctx, const std::wstring& text) {
    for (const std::wstring& literal : {QuoteJsString(text), L"\"" + EscapeJsString(text) + L"\""}) {
        const std::string source = Utf8Of(literal);
        if (duk_peval_lstring(ctx, source.data(), source.size()) != 0 || !duk_is_string(ctx, -1))
            std::abort();
        duk_size_t size = 0;
        const char* result = duk_get_lstring(ctx, -1, &size);
        if (EngineText(reinterpret_cast<const unsigned char*>(result), size) != text)
            std::abort();
        duk_pop(ctx);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static duk_context* ctx = duk_create_heap_default();
    Check(ctx, Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
    std::wstring points;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const char32_t c = (static_cast<char32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000;
        if (c < 0xD800 || c > 0xDFFF)
            points += static_cast<wchar_t>(c);
    }
    Check(ctx, points);
    return 0;
}
