/*
 * Turns skin attribute text into numbers, rectangles, sizes, colours and flags, and formats two of
 * those shapes back. Rectangles and sizes share one list reader that zeroes its output first, so
 * short or broken text still gives defined values.
 */
#include "duilib/Attributes.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {

namespace {

// Reads up to `count` comma-separated integers; missing ones stay 0.
void ParseIntegers(LPCTSTR value, long* out, int count) {
    // Cleared before any parsing, so each early return leaves zeros: "5, 7" read as a rectangle
    // gives 5,7,0,0.
    for (int i = 0; i < count; ++i) {
        out[i] = 0;
    }
    if (value == nullptr) {
        return;
    }
    const wchar_t* cursor = value;
    for (int i = 0; i < count && *cursor != L'\0'; ++i) {
        wchar_t* end = nullptr;
        out[i] = std::wcstol(cursor, &end, 10);
        // No digits were consumed. For "1,,3" the second field stops the reading here, giving
        // 1,0,0,0 rather than skipping to the 3.
        if (end == cursor) {
            return;
        }
        cursor = end;
        while (*cursor == L' ') {
            ++cursor;
        }
        if (*cursor != L',') {
            return;
        }
        ++cursor;
    }
}

}  // namespace

bool EqualsNoCase(LPCTSTR left, LPCTSTR right) {
    // Two nulls are equal, but null and an empty string are not.
    if (left == nullptr || right == nullptr) {
        return left == right;
    }
    for (; *left != L'\0' && *right != L'\0'; ++left, ++right) {
        if (std::towlower(*left) != std::towlower(*right)) {
            return false;
        }
    }
    // At least one text has ended; they match only if both did, so "tru" differs from "true".
    return *left == *right;
}

DWORD ParseColor(LPCTSTR value) {
    if (value == nullptr) {
        return 0;
    }
    while (*value == L' ') {
        ++value;
    }
    // The prefix picks the base: "#10" and "0x10" give 16, plain "10" gives 10.
    int base = 10;
    if (*value == L'#') {
        ++value;
        base = 16;
    } else if (value[0] == L'0' && (value[1] == L'x' || value[1] == L'X')) {
        value += 2;
        base = 16;
    }
    return static_cast<DWORD>(std::wcstoul(value, nullptr, base));
}

RECT ParseRect(LPCTSTR value) {
    long parts[4];
    ParseIntegers(value, parts, 4);
    RECT rc;
    rc.left = parts[0];
    rc.top = parts[1];
    rc.right = parts[2];
    rc.bottom = parts[3];
    return rc;
}

SIZE ParseSize(LPCTSTR value) {
    long parts[2];
    ParseIntegers(value, parts, 2);
    SIZE size;
    size.cx = parts[0];
    size.cy = parts[1];
    return size;
}

bool ParseBool(LPCTSTR value) {
    return value != nullptr && EqualsNoCase(value, L"true");
}

int ParseInt(LPCTSTR value) {
    if (value == nullptr) {
        return 0;
    }
    return static_cast<int>(std::wcstol(value, nullptr, 10));
}

std::wstring FormatRect(const RECT& rc) {
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) +
           L"," + std::to_wstring(rc.bottom);
}

std::wstring FormatColor(DWORD color) {
    wchar_t text[12];
    // Eight padded digits, the sign and the terminator take 10 of the 12 places; 255 becomes
    // "#000000FF".
    std::swprintf(text, 12, L"#%08X", static_cast<unsigned>(color));
    return text;
}

}  // namespace DuiLib
