// The escaper of texts that go inside a quoted argument of a page script.

#include <gtest/gtest.h>

#include "core/JsStringLiteral.h"

namespace {

TEST(JsStringLiteralTest, EveryCharacterThatWouldEndOrBendTheLiteralIsEscaped) {
    struct Case {
        std::wstring text;
        std::wstring escaped;
    };
    // The explicit length 12 keeps the embedded zero, where a plain literal would stop. The last
    // case pairs a lone surrogate with a value above U+10FFFF; each becomes U+FFFD.
    const Case cases[] = {
        {L"", L""},
        {L"plain 文字 \U0001F600", L"plain 文字 \U0001F600"},
        {L"O'Brien", L"O\\'Brien"},
        {L"say \"hi\"", L"say \\\"hi\\\""},
        {L"C:\\dir\\", L"C:\\\\dir\\\\"},
        {L"a\r\nb", L"a\\r\\nb"},
        {L"line\u2028para\u2029", L"line\\u2028para\\u2029"},
        {std::wstring(L"nul\0tab\tdel\x7F", 12), L"nul\\u0000tab\\u0009del\\u007F"},
        {L"</script>", L"</script>"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + static_cast<wchar_t>(0x110000), L"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeJsString(c.text), c.escaped);
        // Single quotes enclose the result, yet double quotes are escaped too, so the escaped text
        // fits either kind of literal.
        EXPECT_EQ(QuoteJsString(c.text), L"'" + c.escaped + L"'");
    }
}

}  // namespace
