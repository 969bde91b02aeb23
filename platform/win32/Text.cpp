// Text conversions for the stand-in's A functions and log lines.

#include "win32/detail/Text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace win32::detail {

namespace {

// Converts with iconv, stopping at the first sequence it cannot convert.
std::string Convert(const char* to, const char* from, const char* input, size_t inputBytes) {
    iconv_t converter = iconv_open(to, from);
    // An unknown encoding pair yields an empty string, the same result as empty input.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string output;
    std::vector<char> chunk(256);
    char* in = const_cast<char*>(input);
    size_t inLeft = inputBytes;
    // iconv advances the input pointer and count itself, so E2BIG merely means the 256-byte chunk
    // is full and the next pass resumes where this one stopped. Output written before an error is
    // appended first and therefore kept.
    while (inLeft > 0) {
        char* out = chunk.data();
        size_t outLeft = chunk.size();
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(chunk.data(), chunk.size() - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG)
            break;
    }
    iconv_close(converter);
    return output;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
    std::string bytes = Convert("WCHAR_T", "CP936", text.data(), text.size());
    // The converter returns bytes, so the length is divided back into characters: 12 bytes are 3
    // characters of 4 bytes.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string WideToAnsi(std::wstring_view text) {
    // iconv counts input in bytes, not characters.
    return Convert("CP936", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(wchar_t));
}

std::string WideToUtf8(std::wstring_view text) {
    return Convert("UTF-8", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(wchar_t));
}

}  // namespace win32::detail
