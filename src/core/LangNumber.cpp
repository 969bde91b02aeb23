/*
 * Replaces the first "%d" by plain text search and then applies the optional length limit.
 */
#include "core/LangNumber.h"

std::wstring ReplaceFirstNumber(const std::wstring& text, int64_t number, size_t maxLength) {
    std::wstring result = text;
    size_t at = result.find(L"%d");
    if (at != std::wstring::npos)
        result.replace(at, 2, std::to_wstring(number));
    // The cut comes after the replacement, so it counts the digits: "%d min" with 12 and a limit
    // of 4 gives "12 m".
    if (maxLength > 0 && result.size() > maxLength)
        result.resize(maxLength);
    return result;
}
