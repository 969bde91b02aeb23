/*
 * Converts text between UTF-8, the system code pages, code page 936, UTF-16 and wide strings, and
 * holds small string, URL and JSON helpers. The conversions differ in how they fail: the Guarded
 * helpers can throw std::runtime_error, the Unguarded ones return an empty string, and
 * ConvertPrefix936 keeps what it converted before the failure. The public functions mostly choose
 * a helper, a code page and flags, so changing a helper changes the failure behaviour of its
 * callers. Except for IsValidUtf8, the code page conversions stop at the first zero character.
 */
#include "core/Text.h"

#include <iconv.h>
#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "win32/CodePage.h"
#include "win32/Error.h"

namespace {

constexpr char kInvalidUtf8[] = "Invalid UTF-8 sequence.";
constexpr char kConversionError[] = "Error in conversion.";
constexpr char kLengthMismatch[] = "La falla!";

// Reads the thread's last error, so it must be called straight after the failed conversion, with
// no other system call between.
[[noreturn]] void ThrowSizingFailure() {
    throw std::runtime_error(GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? kInvalidUtf8
                                                                            : kConversionError);
}

// Size, reserve exactly that, convert again; the two lengths must agree. The sizing failure
// test is skipped where a caller's contract leaves it out.
std::wstring GuardedToWide(UINT codePage, DWORD flags, const std::string& text) {
    // With length -1 the terminator is counted, so even an empty text needs 1 and a result of 0
    // means failure.
    int needed = MultiByteToWideChar(codePage, flags, text.c_str(), -1, nullptr, 0);
    if (needed == 0)
        ThrowSizingFailure();
    std::wstring buffer(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, flags, text.c_str(), -1, buffer.data(), needed) != needed)
        throw std::runtime_error(kLengthMismatch);
    // Cuts off the terminator that was converted too: "abc" needs 4, fills 4 and is resized to 3.
    buffer.resize(std::wcslen(buffer.c_str()));
    return buffer;
}

// With `testSizing` false a sizing failure does not throw: the buffer stays empty, the second call
// returns 0 as well, the lengths agree and the result is an empty string.
std::string GuardedToNarrow(UINT codePage, const std::wstring& text, bool testSizing) {
    int needed = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed == 0 && testSizing)
        ThrowSizingFailure();
    std::string buffer(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), needed, nullptr, nullptr) != needed)
        throw std::runtime_error(kLengthMismatch);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Unguarded: size, reserve one more, zero, convert, keep the text up to the first zero.
std::wstring UnguardedToWide(UINT codePage, const std::string& text) {
    int needed = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (needed <= 0)
        return {};
    // The extra zeroed element guarantees a terminator for the c_str() copy below, whatever the
    // second conversion does.
    std::wstring buffer(static_cast<size_t>(needed) + 1, L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, buffer.data(), needed);
    return std::wstring(buffer.c_str());
}

std::string UnguardedToNarrow(UINT codePage, const std::wstring& text) {
    int needed = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string buffer(static_cast<size_t>(needed) + 1, '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), needed, nullptr, nullptr);
    return std::string(buffer.c_str());
}

// Code page 936 through iconv, one descriptor per call (no process locale): converts until
// the first character that does not convert and keeps what came before it.
template <typename To, typename From>
To ConvertPrefix936(const char* to, const char* from, const From& text) {
    // ASCII is the same in code page 936: most texts (URLs, ids, headers) need no converter,
    // whose opening costs more than the rest of the conversion.
    if (std::all_of(text.begin(), text.end(), [](auto ch) { return static_cast<std::uint32_t>(ch) < 0x80; }))
        return To(text.begin(), text.end());
    To result;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return result;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    // iconv counts bytes, not characters, on both sides; hence the sizeof factors here and in the
    // division below.
    size_t inLeft = text.size() * sizeof(typename From::value_type);
    typename To::value_type chunk[256];
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof(chunk);
        // Moves `in` and `inLeft` past what was converted, so the next round continues there. A
        // full chunk reports E2BIG, which is no failure: 600 wide characters of output arrive as
        // 256, 256 and 88.
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Appended before the error test, so that the characters converted ahead of a bad one are
        // kept: "ab", a bad byte and "c" give "ab".
        result.append(chunk, (sizeof(chunk) - outLeft) / sizeof(chunk[0]));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG)
            break;
    }
    iconv_close(cd);
    return result;
}

template <typename String>
std::vector<String> Split(const String& text, const String& delimiter) {
    std::vector<String> pieces;
    // An empty delimiter would be found at the same place again and again, and the loop below
    // would not end.
    if (delimiter.empty())
        return pieces;
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != String::npos; found = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // Empty pieces between delimiters are kept, but one at the end is dropped: "a,,b," split at
    // "," gives "a", "" and "b". An empty text gives no pieces.
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

// Without MB_ERR_INVALID_CHARS malformed bytes do not fail the call; Utf8ToWideStrict is the
// variant that throws on them.
std::wstring Utf8ToWide(const std::string& text) {
    return GuardedToWide(CP_UTF8, 0, text);
}

std::string WideToUtf8(const std::wstring& text) {
    return GuardedToNarrow(CP_UTF8, text, false);
}

std::wstring AcpToWide(const std::string& text) {
    return GuardedToWide(CP_ACP, 0, text);
}

std::string WideToOem(const std::wstring& text) {
    return GuardedToNarrow(CP_OEMCP, text, true);
}

std::string AnsiToUtf8(const std::string& text) {
    return WideToUtf8(AcpToWide(text));
}

std::string Utf8ToOem(const std::string& text) {
    return WideToOem(Utf8ToWide(text));
}

std::wstring Utf8ToWideStrict(const std::string& text) {
    return GuardedToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text);
}

bool IsValidUtf8(std::string_view text) {
    if (text.empty())
        return true;
    // The length is passed explicitly, so the view needs no terminator and bytes after an embedded
    // zero are checked too. Empty text is answered above because the call treats a length of 0 as
    // an error.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               nullptr, 0) > 0;
}

// Goes through wide text, since there is no direct call between two code pages. Characters that
// the target page cannot hold are replaced, so the result may not convert back.
std::string Utf8ToAnsi(const std::string& text) {
    return UnguardedToNarrow(CP_ACP, UnguardedToWide(CP_UTF8, text));
}

std::wstring AnsiToWide(const std::string& text) {
    return ConvertPrefix936<std::wstring>("WCHAR_T", "CP936", std::string(text.c_str()));
}

std::string WideToAnsi(const std::wstring& text) {
    return ConvertPrefix936<std::string>("CP936", "WCHAR_T", std::wstring(text.c_str()));
}

// Characters missing from the system code page are lost in the middle step, even though both ends
// could hold them.
std::wstring Utf8ToWideViaAnsi(const std::string& text) {
    return AnsiToWide(UnguardedToNarrow(CP_ACP, UnguardedToWide(CP_UTF8, text)));
}

std::u16string WideToUtf16(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t ch : text) {
        auto code = static_cast<uint32_t>(ch);
        // Surrogate values and numbers beyond Unicode's range are no characters; each becomes
        // U+FFFD, so the output has no unpaired surrogate.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code < 0x10000) {
            units.push_back(static_cast<char16_t>(code));
        } else {
            // The 20 bits left after the subtraction are split in two halves of ten: U+1F600
            // leaves 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
    }
    return units;
}

std::wstring Utf16ToWide(const std::u16string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired and becomes U+FFFD below.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in WideToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra ++i then steps over the low half.
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

// Changes `text` itself and returns the same reference. The tail is cut first, which leaves the
// index `first` valid for the second erase.
std::wstring& Trim(std::wstring& text) {
    static const wchar_t kBlanks[] = L" \n\r\t";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) {
        text.clear();
        return text;
    }
    text.erase(text.find_last_not_of(kBlanks) + 1);
    text.erase(0, first);
    return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    // An empty suffix counts as no match. The size test also keeps the subtraction below from
    // wrapping around.
    if (text.empty() || suffix.empty() || suffix.size() > text.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& delimiter) {
    return Split(text, delimiter);
}

std::vector<std::string> SplitStringA(const std::string& text, const std::string& delimiter) {
    return Split(text, delimiter);
}

std::wstring GetUrlQueryValue(const std::wstring& url, const std::wstring& key) {
    try {
        std::wsmatch match;
        // Tries the value up to the next "&" first, then up to the end for the last parameter: in
        // "?a=1&b=2", "a" gives "1" here and "b" gives "2" below. In the other order "a" would
        // give "1&b=2". The key is used as a pattern, the value is not percent-decoded, and a
        // missing key looks the same as an empty value.
        if (std::regex_search(url, match, std::wregex(key + L"=(.*?)&")))
            return match[1].str();
        if (std::regex_search(url, match, std::wregex(key + L"=(.*)")))
            return match[1].str();
    } catch (const std::regex_error&) {
        // A key that is no valid pattern matches nothing.
    }
    return {};
}

std::wstring Int64ToWideString(int64_t value) {
    return std::to_wstring(value);
}

std::string JsonToString(const Json::Value& value) {
    // A writer and a stream per thread, made once: making them costs more than writing a
    // request body. Each write starts from an empty stream.
    thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";  // the compact form; text beyond ASCII is written as \u escapes
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    thread_local std::ostringstream text;
    // Both calls are needed: str() drops the previous text, while clear() resets only the stream's
    // error flags, which would otherwise block later writes on this thread.
    text.str(std::string());
    text.clear();
    writer->write(value, &text);
    return text.str();
}
