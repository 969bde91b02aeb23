/*
 * Checks the conversions between UTF-8, UTF-16, wide text and code page 936, then the small
 * helpers for trimming, splitting, query values, integers and JSON. The conversion tests share
 * constants that hold one text in several encodings, so each direction is compared with exact
 * expected units and not just with its own inverse. Separate tests cover malformed input,
 * characters the code page lacks, eight threads converting at once and failures injected into the
 * system calls. Injected faults are cleared again before the test that sets them ends, so that the
 * other tests see working conversions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "win32/Types.h"
#include "win32/testing/CodePageFaults.h"

namespace {

// The same two characters in three forms: three bytes each in UTF-8, two bytes each in code page
// 936 and one wide unit each.
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
const std::string kChinese936 = "\xD6\xD0\xCE\xC4";
const std::wstring kChineseWide = L"\u4E2D\u6587";
// One character above U+FFFF, for the cases where a character needs four UTF-8 bytes or two UTF-16
// units. Code page 936 has no code for it.
const std::wstring kEmojiWide = L"\U0001F600";
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";

TEST(TextTest, Utf8AndWideRoundTrip) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"plain ascii", L"plain ascii"},
        {kChineseUtf8, kChineseWide},
        {"a" + kEmojiUtf8 + "b", L"a" + kEmojiWide + L"b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
        // On valid input the strict decoder must agree with the lenient one; they differ only in
        // what they do with malformed bytes.
        EXPECT_EQ(Utf8ToWideStrict(c.utf8), c.wide) << c.utf8;
    }
    // The length 5 is given because a string built from the bare literal would already end at the
    // zero, and the conversion would never meet the bytes behind it.
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");  // input ends at the first zero
    // The surrogate pair follows from 0x1F600 - 0x10000 = 0xF600: the upper ten bits 0x3D give
    // 0xD83D and the lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(WideToUtf16(L"a" + kEmojiWide), (std::u16string{u'a', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToWide(WideToUtf16(kChineseWide + kEmojiWide)), kChineseWide + kEmojiWide);
    // Only the lone surrogate is replaced; the unit after it must survive.
    EXPECT_EQ(Utf16ToWide(std::u16string{0xD83D, u'x'}), L"\uFFFDx");  // unpaired surrogate
}

TEST(TextTest, MalformedUtf8IsReplacedLenientlyAndRefusedStrictly) {
    const std::string malformed[] = {
        "a\xFF",             // never a UTF-8 byte
        "\xC0\x80",          // overlong
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xE4\xB8",          // cut short
    };
    for (const auto& text : malformed) {
        EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
        // Only the presence of a replacement character is required, not how many a malformed
        // sequence yields.
        EXPECT_NE(Utf8ToWide(text).find(L'\uFFFD'), std::wstring::npos) << testing::PrintToString(text);
        try {
            Utf8ToWideStrict(text);
            // This records a failure and goes on with the next sample, so one accepted sequence
            // does not hide the others.
            ADD_FAILURE() << "no throw for " << testing::PrintToString(text);
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid UTF-8 sequence.");
        }
    }
    EXPECT_EQ(Utf8ToWide("x\xE4\xB8y"), L"x\uFFFDy");  // the cut sequence becomes one replacement
    EXPECT_TRUE(IsValidUtf8(kChineseUtf8 + kEmojiUtf8));
    // A zero byte counts as valid here, although Utf8ToWide ends its input at one.
    EXPECT_TRUE(IsValidUtf8(std::string("a\0b", 3)));
}

TEST(TextTest, CodePage936Conversions) {
    // The ANSI, ACP and OEM routes are all expected to use code page 936, so one pair of constants
    // serves for each of them.
    EXPECT_EQ(AnsiToWide(kChinese936), kChineseWide);
    EXPECT_EQ(WideToAnsi(kChineseWide), kChinese936);
    EXPECT_EQ(AcpToWide(kChinese936), kChineseWide);
    EXPECT_EQ(WideToOem(kChineseWide), kChinese936);
    EXPECT_EQ(AnsiToUtf8(kChinese936), kChineseUtf8);
    EXPECT_EQ(Utf8ToOem(kChineseUtf8), kChinese936);
    EXPECT_EQ(Utf8ToAnsi(kChineseUtf8), kChinese936);
    EXPECT_EQ(Utf8ToWideViaAnsi(kChineseUtf8), kChineseWide);

    // A character that code page 936 cannot encode: the library-style pair stops there, the
    // system-style conversions put the default character.
    EXPECT_EQ(WideToAnsi(L"ab" + kEmojiWide + L"cd"), "ab");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFFcd"
    // would be read as one oversized escape.
    EXPECT_EQ(AnsiToWide("ab\xFF"
                         "cd"),
              L"ab");
    EXPECT_EQ(Utf8ToAnsi("ab" + kEmojiUtf8 + "cd"), "ab?cd");
    // The question mark shows that the text really passes through code page 936 on its way to wide
    // text; a direct conversion would keep the emoji.
    EXPECT_EQ(Utf8ToWideViaAnsi(kChineseUtf8 + kEmojiUtf8), kChineseWide + L"?");
    EXPECT_EQ(WideToOem(L"x" + kEmojiWide), "x?");

    for (const auto& empty : {AnsiToWide(""), AcpToWide(""), Utf8ToWideViaAnsi("")})
        EXPECT_EQ(empty, L"");
    for (const auto& empty : {WideToAnsi(L""), WideToOem(L""), Utf8ToAnsi(""), AnsiToUtf8("")})
        EXPECT_EQ(empty, "");
}

TEST(TextTest, CodePage936GivesTheSameBytesOnEightThreadsAtOnce) {
    const std::wstring wide = L"\u4F1A\u8BAE\u5BA4 meeting " + kChineseWide;
    // The reference bytes are made before any thread starts, so the threads compare with a result
    // that no concurrent call could have disturbed.
    const std::string ansi = WideToAnsi(wide);
    ASSERT_FALSE(ansi.empty());
    // Each thread counts in its own element and the vector never grows meanwhile, so no lock is
    // needed. The counts are read only after all joins.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes it while the thread runs; the
        // other captures outlive the threads thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (WideToAnsi(wide) != ansi || AnsiToWide(ansi) != wide ||
                    Utf8ToAnsi(WideToUtf8(wide)) != ansi)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(TextTest, GuardedConversionsThrowTheirTextsUnderInjectedFailure) {
    struct Case {
        const char* name;
        std::function<void()> convert;
        // A conversion in two stages counts on: in AnsiToUtf8 calls 0 and 1 make the wide text,
        // and 2 and 3 size and write the UTF-8, so 3 fails the last step.
        int failingCall;  // 0: the sizing call, 1: the converting call
        DWORD error;
        // The text tells where the failure struck: a guarded sizing call gives one message for
        // error 1113 and another for other errors, while a failed converting call gives "La
        // falla!".
        const char* message;
    };
    const Case cases[] = {
        {"Utf8ToWide sizing 1113", [] { Utf8ToWide("abc"); }, 0, ERROR_NO_UNICODE_TRANSLATION,
         "Invalid UTF-8 sequence."},
        {"Utf8ToWide sizing other", [] { Utf8ToWide("abc"); }, 0, ERROR_INVALID_PARAMETER,
         "Error in conversion."},
        {"Utf8ToWide second", [] { Utf8ToWide("abc"); }, 1, ERROR_INVALID_PARAMETER, "La falla!"},
        {"AcpToWide sizing other", [] { AcpToWide("abc"); }, 0, ERROR_INVALID_DATA, "Error in conversion."},
        {"WideToOem sizing 1113", [] { WideToOem(L"abc"); }, 0, ERROR_NO_UNICODE_TRANSLATION,
         "Invalid UTF-8 sequence."},
        {"WideToOem sizing other", [] { WideToOem(L"abc"); }, 0, ERROR_INVALID_PARAMETER,
         "Error in conversion."},
        {"WideToOem second", [] { WideToOem(L"abc"); }, 1, ERROR_INVALID_PARAMETER, "La falla!"},
        // WideToUtf8 has no sizing test: a failed sizing call surfaces as a length mismatch.
        {"WideToUtf8 sizing", [] { WideToUtf8(L"abc"); }, 0, ERROR_NO_UNICODE_TRANSLATION, "La falla!"},
        {"WideToUtf8 second", [] { WideToUtf8(L"abc"); }, 1, ERROR_INVALID_PARAMETER, "La falla!"},
        {"AnsiToUtf8 second stage", [] { AnsiToUtf8("abc"); }, 3, ERROR_INVALID_PARAMETER, "La falla!"},
    };
    for (const auto& c : cases) {
        win32::testing::ClearCodePageFaults();
        win32::testing::FailCodePageCall(c.failingCall, c.error);
        try {
            c.convert();
            ADD_FAILURE() << c.name << ": no throw";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
    win32::testing::ClearCodePageFaults();

    // The unguarded conversions never throw; a failed system call gives empty text.
    win32::testing::FailCodePageCall(0, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Utf8ToAnsi("abc"), "");
    // A fault left armed here could strike a conversion in a later test of the same process.
    win32::testing::ClearCodePageFaults();
}

TEST(TextTest, TrimRemovesEveryBlankAtBothEnds) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\t x", L"x"},  // blanks of mixed kinds are all removed
        {L" \r\n", L""}, {L"   ", L""}, {L"", L""}, {L"\n a b\t \r", L"a b"}, {L"x", L"x"},
    };
    for (auto [input, expected] : cases) {
        std::wstring text = input;
        // Trim changes its argument in place and returns a reference to it, which lets calls be
        // chained.
        EXPECT_EQ(&Trim(text), &text);
        EXPECT_EQ(text, expected);
    }
}

TEST(TextTest, EndsWithAndSplit) {
    EXPECT_FALSE(EndsWith(L"a.t", L".log"));
    // An empty suffix counts as no match, unlike the usual convention that every text ends with
    // the empty one.
    EXPECT_FALSE(EndsWith(L"a.log", L""));
    EXPECT_FALSE(EndsWith(L"", L"x"));
    EXPECT_FALSE(EndsWith(L"a.LOG", L".log"));
    EXPECT_TRUE(EndsWith(L"a.log", L".log"));

    using Pieces = std::vector<std::wstring>;
    // Empty pieces are kept at the front and in the middle but not at the end: "a,,b" gives three
    // pieces, "a,b," only two. An empty text or an empty delimiter gives no pieces at all.
    const std::tuple<std::wstring, std::wstring, Pieces> cases[] = {
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L"a,b,", L",", {L"a", L"b"}},
        {L",a", L",", {L"", L"a"}},
        {L"", L",", {}},
        {L"k=1&&k=2", L"&&", {L"k=1", L"k=2"}},
        {L"abc", L"", {}},
    };
    for (const auto& [text, delimiter, pieces] : cases)
        EXPECT_EQ(SplitString(text, delimiter), pieces) << testing::PrintToString(text);
    EXPECT_EQ(SplitStringA("a||b||", "||"), (std::vector<std::string>{"a", "b"}));
}

TEST(TextTest, UrlQueryValueIntegersAndJson) {
    const std::wstring url = L"https://h/p?a=1&b=2";
    EXPECT_EQ(GetUrlQueryValue(url, L"a"), L"1");
    EXPECT_EQ(GetUrlQueryValue(url, L"b"), L"2");
    EXPECT_EQ(GetUrlQueryValue(url, L"c"), L"");
    EXPECT_EQ(GetUrlQueryValue(L"https://h/p?xa=7", L"a"), L"7");
    EXPECT_EQ(GetUrlQueryValue(url, L"(("), L"");  // not a pattern: no match, no throw

    EXPECT_EQ(Int64ToWideString(0), L"0");
    EXPECT_EQ(Int64ToWideString(-42), L"-42");
    // The smallest value has no positive counterpart in 64 bits, so a conversion that negates
    // first and prints the digits afterwards would overflow here.
    EXPECT_EQ(Int64ToWideString(INT64_MIN), L"-9223372036854775808");
    EXPECT_EQ(Int64ToWideString(INT64_MAX), L"9223372036854775807");

    Json::Value value;
    value["Code"] = 0;
    value["List"].append(1);
    value["List"].append("x");
    value["Empty"] = Json::Value();
    // JsonCpp keeps object members sorted by key, so "Empty" comes before "List" although it was
    // added last. The output has no blanks and no closing line break.
    EXPECT_EQ(JsonToString(value), R"({"Code":0,"Empty":null,"List":[1,"x"]})");
    // In the raw literal the backslash and the n are two characters: the line feed must come out
    // escaped.
    EXPECT_EQ(JsonToString(Json::Value("a\n")), R"("a\n")");
}

}  // namespace
