#include "core/InputValidators.h"

#include <regex>

#include "core/Log.h"
#include "core/Text.h"

namespace {

// Compiled once; matching against a const pattern is safe from any thread.
const std::wregex kMobileNumber(L"^1\\d{10}$");
const std::wregex kSixDigitCode(L"^\\d{6}$");
const std::wregex kSixAlnumCode(L"^[a-zA-Z\\d]{6}$");

}  // namespace

bool IsMobileNumber(const std::wstring& text) {
    return std::regex_match(text, kMobileNumber);
}

bool IsSixDigitCode(const std::wstring& text) {
    return std::regex_match(text, kSixDigitCode);
}

bool IsSixAlnumCode(const std::wstring& text) {
    return std::regex_match(text, kSixAlnumCode);
}

int PasswordStrength(const std::wstring& password) {
    bool lower = false;
    bool upper = false;
    bool digit = false;
    int others = 0;
    for (wchar_t c : password) {
        if (c >= L'a' && c <= L'z') {
            lower = true;
        } else if (c >= L'A' && c <= L'Z') {
            upper = true;
        } else if (c >= L'0' && c <= L'9') {
            digit = true;
        } else {
            // Code page 936 is stateless, so one character at a time gives the bytes of the
            // whole text; one it cannot hold still counts.
            size_t bytes = WideToAnsi(std::wstring(1, c)).size();
            others += bytes > 0 ? static_cast<int>(bytes) : 1;
        }
    }
    return (lower ? 1 : 0) + (upper ? 1 : 0) + (digit ? 1 : 0) + others;
}

std::wstring FilterByRegex(const std::wstring& text, const std::wstring& pattern) {
    std::wregex allowed;
    try {
        allowed.assign(pattern);
    } catch (const std::regex_error& error) {
        LOGE << "FilterByRegex: the pattern " << pattern << " does not compile: " << error.what();
        return std::wstring();
    }
    std::wstring kept;
    for (wchar_t c : text)
        if (std::regex_match(std::wstring(1, c), allowed))
            kept += c;
    return kept;
}
