/*
 * Checks the input rules for phone numbers, codes, password strength and filtered text, mostly
 * through tables of inputs and expected answers. Many inputs lie just past a limit or use
 * look-alike characters from other scripts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/InputValidators.h"

namespace {

TEST(InputValidatorsTest, CodesAndNumbersMustMatchWhole) {
    struct Case {
        bool (*check)(const std::wstring&);
        const wchar_t* text;
        bool accepted;
    };
    const Case cases[] = {
        {IsMobileNumber, L"10000000000", true},
        {IsMobileNumber, L"13800138000", true},
        {IsMobileNumber, L"20000000000", false},   // first digit 2
        {IsMobileNumber, L"1000000000", false},    // ten digits
        {IsMobileNumber, L"100000000000", false},  // twelve digits
        {IsMobileNumber, L"+13800138000", false},
        {IsMobileNumber, L"13800138000\n", false},
        {IsMobileNumber, L"1３800138000", false},  // a full-width digit is no digit here
        {IsMobileNumber, L"", false},
        {IsSixDigitCode, L"012345", true},
        {IsSixDigitCode, L"12345", false},
        {IsSixDigitCode, L"1234567", false},
        {IsSixDigitCode, L"12345a", false},
        {IsSixDigitCode, L"١٢٣٤٥٦", false},  // Arabic-Indic digits
        {IsSixAlnumCode, L"a1B2c3", true},
        {IsSixAlnumCode, L"ABCDEF", true},
        {IsSixAlnumCode, L"a1B2 3", false},
        {IsSixAlnumCode, L"a1B2cé", false},
        {IsSixAlnumCode, L"a1B2c", false},
        {IsSixAlnumCode, L"a1B2c3d", false},
    };
    // The message narrows the text character by character, so non-ASCII input appears garbled
    // there; the check itself gets the wide text.
    for (const Case& c : cases)
        EXPECT_EQ(c.check(c.text), c.accepted) << std::string(c.text, c.text + std::wcslen(c.text));
}

// Upper case, lower case and digits add one each however often they occur, while other characters
// add one per byte. "Abc!!!!1" gives 3 + 4 = 7, and "Abc1密码" gives 3 + 2 * 2 = 7.
TEST(InputValidatorsTest, PasswordStrengthCountsClassesOnceAndEveryOtherByte) {
    struct Case {
        const wchar_t* password;
        int strength;
    };
    const Case cases[] = {
        {L"Abc12345", 3}, {L"abc12345", 2}, {L"Abc1234!", 4}, {L"Abc!!!!1", 7},
        {L"", 0},         {L"ABCDEFGH", 1}, {L"Abc 1234", 4},  // a space is another character
        {L"Abc1密码", 7},                                      // two bytes each in code page 936
        {L"Abc1😀", 4},                                         // not in code page 936: still counts, once
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordStrength(c.password), c.strength)
            << std::string(c.password, c.password + std::wcslen(c.password));
}

// Characters that do not match are dropped and the rest joined in order.
TEST(InputValidatorsTest, FilterKeepsOnlyCharactersThePatternAllows) {
    EXPECT_EQ(FilterByRegex(L"a1b2c3", L"[0-9]+"), L"123");
    EXPECT_EQ(FilterByRegex(L"Li Lei, 李雷! 42", L"[A-Za-z0-9]+"), L"LiLei42");
    EXPECT_EQ(FilterByRegex(L"Li Lei, 李雷! 42", L"[a-zA-Z0-9一-龥]+"), L"LiLei李雷42");
    // The full-width letter, the character beyond 16 bits and 龦, one past 龥, go; both ends of the
    // range stay.
    EXPECT_EQ(FilterByRegex(L"ａ𠀀龦一龥", L"[a-zA-Z0-9一-龥]+"), L"一龥");  // edges of the range
    EXPECT_EQ(FilterByRegex(L"", L"[0-9]+"), L"");
    EXPECT_EQ(FilterByRegex(L"123", L"[0-9"), L"");  // a broken pattern lets nothing through
}

}  // namespace
