/*
 * Converts bytes to Base64 text and back. The encoder builds the complete text with its line
 * breaks, and the decoder strips blanks and checks every group of four digits, each into a
 * temporary string. Only then is the caller's buffer considered: a null buffer asks for the size,
 * a short one fails with ERROR_MORE_DATA, and otherwise the result is copied.
 */
#include "win32/CryptString.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "win32/Error.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 64;

int SextetOf(wchar_t ch) {
    if (ch >= L'A' && ch <= L'Z')
        return ch - L'A';
    if (ch >= L'a' && ch <= L'z')
        return ch - L'a' + 26;
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0' + 52;
    if (ch == L'+')
        return 62;
    if (ch == L'/')
        return 63;
    return -1;
}

bool IsBlank(wchar_t ch) {
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n';
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool Decode(const wchar_t* text, size_t length, std::string& bytes) {
    // Blanks go first, so line breaks may fall anywhere, even inside a group, and the
    // multiple-of-four rule applies to the digits and padding alone.
    std::wstring digits;
    for (size_t i = 0; i < length; ++i)
        if (!IsBlank(text[i]))
            digits.push_back(text[i]);
    if (digits.size() % 4 != 0)
        return false;
    for (size_t group = 0; group < digits.size(); group += 4) {
        bool last = group + 4 == digits.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            wchar_t ch = digits[group + k];
            // Padding counts only in the last two places of the final group. Elsewhere "=" falls
            // through to SextetOf, which returns -1 and fails the text.
            if (ch == L'=' && last && k >= 2) {
                ++padding;
                values[k] = 0;
                continue;
            }
            values[k] = SextetOf(ch);
            if (values[k] < 0 || padding > 0)  // outside the alphabet, or data after padding
                return false;
        }
        // Four 6-bit values form three bytes, less one for each padding sign. "TWE=" gives 19, 22,
        // 4 and 0, so 4D6100 hex, and only 4D and 61 are kept.
        uint32_t triple = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        bytes.push_back(static_cast<char>(triple >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (padding < 1)
            bytes.push_back(static_cast<char>(triple & 0xFF));
    }
    return true;
}

}  // namespace

BOOL CryptBinaryToStringA(const BYTE* bytes, DWORD size, DWORD flags, LPSTR text, DWORD* length) {
    if ((!bytes && size > 0) || !length || (flags & 0xFFFF) != CRYPT_STRING_BASE64)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string encoded;
    size_t lineStart = 0;
    for (DWORD i = 0; i < size; i += 3) {
        uint32_t triple = bytes[i] << 16;
        if (i + 1 < size)
            triple |= bytes[i + 1] << 8;
        if (i + 2 < size)
            triple |= bytes[i + 2];
        encoded.push_back(kAlphabet[(triple >> 18) & 0x3F]);
        encoded.push_back(kAlphabet[(triple >> 12) & 0x3F]);
        encoded.push_back(i + 1 < size ? kAlphabet[(triple >> 6) & 0x3F] : '=');
        encoded.push_back(i + 2 < size ? kAlphabet[triple & 0x3F] : '=');
        // A line holds 64 characters, made from 48 bytes, and the last line gets its break too. 50
        // bytes give 64 + 2 + 4 + 2 = 72 characters.
        if (encoded.size() - lineStart == kLineLength || i + 3 >= size) {
            encoded += "\r\n";
            lineStart = encoded.size();
        }
    }
    // A size query includes the terminator, while a successful copy reports the length without it:
    // 73 and then 72 for those 50 bytes.
    if (!text) {
        *length = static_cast<DWORD>(encoded.size() + 1);
        return TRUE;
    }
    if (*length < encoded.size() + 1)
        return Fail(ERROR_MORE_DATA);
    std::memcpy(text, encoded.c_str(), encoded.size() + 1);
    *length = static_cast<DWORD>(encoded.size());
    return TRUE;
}

BOOL CryptStringToBinaryW(LPCWSTR text, DWORD length, DWORD flags, BYTE* bytes, DWORD* size, DWORD* skipped,
                          DWORD* usedFlags) {
    if (!text || !size || flags != CRYPT_STRING_BASE64)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string decoded;
    // Length 0 means the text ends at its terminator.
    if (!Decode(text, length ? length : std::wcslen(text), decoded))
        return Fail(ERROR_INVALID_DATA);
    if (skipped)
        *skipped = 0;
    if (usedFlags)
        *usedFlags = CRYPT_STRING_BASE64;
    if (bytes) {
        // The needed size is stored before failing, so the caller can enlarge the buffer and call
        // again.
        if (*size < decoded.size()) {
            *size = static_cast<DWORD>(decoded.size());
            return Fail(ERROR_MORE_DATA);
        }
        std::memcpy(bytes, decoded.data(), decoded.size());
    }
    *size = static_cast<DWORD>(decoded.size());
    return TRUE;
}
