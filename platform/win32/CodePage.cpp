/*
 * Converts text between bytes and wchar_t: UTF-8 by hand-written loops, the other accepted code
 * pages through iconv as CP936. Both public conversions follow one path: take a scripted fault if
 * one is due, check the arguments, resolve the source length, convert the whole input into a
 * temporary string, then report its size or copy it out. Because the copy comes last, a failed
 * call leaves the destination buffer untouched. Scripted faults are kept per thread, and the two
 * conversions share one call counter.
 */
#include "win32/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>

#include "win32/Error.h"
#include "win32/testing/CodePageFaults.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Scripted faults of this thread: the numbers of the calls (counted from 0) that fail.
struct FaultScript {
    // Runs on when the faults are cleared, so the keys below are absolute numbers, not distances
    // from the present call.
    long long calls = 0;
    std::map<long long, DWORD> failing;  // call number -> last error it sets
};
thread_local FaultScript t_faults;

bool TakeScriptedFault() {
    // The number is used up whether or not a fault is due. An entry is erased as it fires, so it
    // fails a single call.
    long long call = t_faults.calls++;
    auto fault = t_faults.failing.find(call);
    if (fault == t_faults.failing.end())
        return false;
    SetLastError(fault->second);
    t_faults.failing.erase(fault);
    return true;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

bool KnownCodePage(UINT codePage) {
    return codePage == CP_UTF8 || codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_936;
}

// The surrogate range D800 to DFFF has no encoding of its own in UTF-8. Callers cast wchar_t to
// unsigned first, so a negative value turns into a huge one and fails the upper bound.
bool IsScalarValue(uint32_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Decodes UTF-8; a malformed sequence (its maximal valid prefix) becomes one U+FFFD, or
// fails the whole conversion when `strict`.
bool DecodeUtf8(const char* bytes, size_t size, bool strict, std::wstring& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < size) {
        unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t code = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        // Leads that match no branch (80 to C1, F5 to FF) leave `extra` at 0, which makes the
        // sequence invalid with one byte consumed.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            // The narrowed second byte rejects what the lead alone cannot: after E0 and F0 it
            // keeps out overlong forms, after ED the surrogates, and after F4 values above 10FFFF.
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        // Counts the lead and the continuation bytes accepted so far, so a bad byte is not
        // swallowed but read again as a possible lead. E2 82 41 stops at k = 2 with `taken` 2,
        // giving one U+FFFD and then "A".
        size_t taken = 1;
        bool valid = extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= size) {
                valid = false;
                break;
            }
            unsigned char next = p[i + k];
            unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
            if (next < min || next > max) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 82 hex, then
            // 20AC hex.
            code = (code << 6) | (next & 0x3F);
            taken = k + 1;
        }
        if (!valid) {
            if (strict)
                return false;
            out.push_back(kReplacement);
            i += taken;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += taken;
    }
    return true;
}

bool EncodeUtf8(const wchar_t* text, size_t size, bool strict, std::string& out) {
    for (size_t i = 0; i < size; ++i) {
        uint32_t code = static_cast<uint32_t>(text[i]);
        if (!IsScalarValue(code)) {
            if (strict)
                return false;
            code = kReplacement;
        }
        // The value picks the shortest form, from one to four bytes. 20AC hex takes the three-byte
        // branch: E0 | 2, 80 | 2, 80 | 2C, which is E2 82 AC.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
}

// Owns one iconv descriptor for the length of a conversion. Copying is disabled because two owners
// would close the same descriptor twice.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as the value -1 cast to iconv_t, not as a null handle.
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    size_t operator()(char** in, size_t* inLeft, char** out, size_t* outLeft) {
        return iconv(handle_, in, inLeft, out, outLeft);
    }

private:
    iconv_t handle_;
};

// Code page 936 to wide text; an invalid byte becomes "?" (or fails when `strict`).
bool Decode936(const char* bytes, size_t size, bool strict, std::wstring& out) {
    Iconv cd("WCHAR_T", "CP936");
    if (!cd.ok())
        return false;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    wchar_t chunk[256];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof(chunk);
        // iconv advances `in` and lowers `inLeft` itself, so the next round resumes where this one
        // stopped. E2BIG only means the chunk is full, and the loop goes on with an empty one.
        size_t rc = cd(&in, &inLeft, &outPtr, &outLeft);
        // Append before looking at the error: iconv has already converted the valid input ahead of
        // the bad byte.
        out.append(chunk, (sizeof(chunk) - outLeft) / sizeof(wchar_t));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            if (strict)
                return false;
            out.push_back(L'?');
            // Skipping one byte guarantees progress; otherwise iconv would stop at the same place
            // for ever. A lead byte cut off at the end of the input is handled this way too.
            ++in;
            --inLeft;
        }
    }
    return true;
}

// Wide text to code page 936; a character without a form becomes the default character
// (or fails when `strict`).
bool Encode936(const wchar_t* text, size_t size, bool strict, const char* defaultChar, bool& usedDefault,
               std::string& out) {
    Iconv cd("CP936", "WCHAR_T");
    if (!cd.ok())
        return false;
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
    // iconv counts bytes on both sides, hence the scaling here and the step of a whole wchar_t
    // after a character that cannot be converted.
    size_t inLeft = size * sizeof(wchar_t);
    char chunk[512];
    while (inLeft > 0) {
        char* outPtr = chunk;
        size_t outLeft = sizeof(chunk);
        size_t rc = cd(&in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, sizeof(chunk) - outLeft);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            if (strict)
                return false;
            // The default is a string and is appended whole; a null pointer selects "?".
            out.append(defaultChar ? defaultChar : "?");
            usedDefault = true;
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
        }
    }
    return true;
}

}  // namespace

UINT GetACP() {
    return CP_936;
}

UINT GetOEMCP() {
    return CP_936;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR dest,
                        int destLength) {
    // Comes before the argument checks, so a call with bad arguments also uses up a number in the
    // fault script.
    if (TakeScriptedFault())
        return 0;
    if (!KnownCodePage(codePage) || !source || sourceLength == 0 || sourceLength < -1 || destLength < 0 ||
        (destLength > 0 && !dest))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the terminator counts as input and is converted too: "ab" has size 3. An explicit
    // length adds no terminator to the output.
    size_t size = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::wstring wide;
    // CP_ACP and CP_OEMCP take the 936 branch, in line with what GetACP and GetOEMCP return.
    bool ok =
        codePage == CP_UTF8 ? DecodeUtf8(source, size, strict, wide) : Decode936(source, size, strict, wide);
    if (!ok)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (destLength == 0)
        return static_cast<int>(wide.size());
    if (wide.size() > static_cast<size_t>(destLength))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::wmemcpy(dest, wide.data(), wide.size());
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR dest,
                        int destLength, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    if (TakeScriptedFault())
        return 0;
    if (!KnownCodePage(codePage) || !source || sourceLength == 0 || sourceLength < -1 || destLength < 0 ||
        (destLength > 0 && !dest))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 has no default character: the call refuses one, as the system does.
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t size = sourceLength == -1 ? std::wcslen(source) + 1 : static_cast<size_t>(sourceLength);
    bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    bool usedDefault = false;
    std::string bytes;
    bool ok = codePage == CP_UTF8 ? EncodeUtf8(source, size, strict, bytes)
                                  : Encode936(source, size, strict, defaultChar, usedDefault, bytes);
    if (!ok)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    // Set before the size checks, so the caller learns of a substitution from a length query or a
    // too small buffer as well.
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (destLength == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(destLength))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(dest, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

namespace win32::testing {

void FailCodePageCall(int callsFromNow, DWORD error) {
    // 0 means the next call. With five calls made, `callsFromNow` 1 stores key 6: call number 5
    // goes through and the one after it fails. A second fault for the same number replaces the
    // first.
    t_faults.failing[t_faults.calls + callsFromNow] = error;
}

void ClearCodePageFaults() {
    t_faults.failing.clear();
}

}  // namespace win32::testing
