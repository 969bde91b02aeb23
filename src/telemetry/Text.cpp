/*
 * Converts text between the wide, UTF-8 and CP936 forms and percent-encodes bytes for URLs. The
 * wide conversions go straight to winbase, while the ANSI one returns plain ASCII as it is and
 * sends other text through an iconv loop. No call leaves state behind for the next.
 */
#include "telemetry/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "winbase/Utf8.h"

namespace quelt {

namespace {

constexpr char kAnsiCodePage[] = "CP936";

bool IsAscii(std::string_view text) {
    // The cast matters where char is signed: the byte 0xC4 would be negative there and pass as
    // ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// CP936 to UTF-8 through iconv, one descriptor per call (never a process-wide locale).
std::string AnsiBytesToUtf8(std::string_view ansi) {
    iconv_t converter = iconv_open("UTF-8", kAnsiCodePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    char block[512];
    char* input = const_cast<char*>(ansi.data());
    size_t inputLeft = ansi.size();
    // Each round converts as much as fits the block, and iconv moves input and inputLeft past what
    // it used. 400 two-byte characters that take three bytes each in UTF-8 need three rounds, of
    // 510, 510 and 180 bytes.
    while (inputLeft > 0) {
        char* output = block;
        size_t outputLeft = sizeof(block);
        size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
        out.append(block, static_cast<size_t>(output - block));
        if (result != static_cast<size_t>(-1))
            continue;
        // The block was full: its bytes are already in out, so the next round goes on from the
        // moved input.
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: one replacement character for its first byte.
        out += "\xEF\xBF\xBD";
        ++input;
        --inputLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return out;
}

}  // namespace

std::string WideToUtf8(std::wstring_view wide) {
    return winbase::WideToUtf8(wide);
}

std::wstring Utf8ToWide(std::string_view utf8) {
    return winbase::Utf8ToWide(utf8);
}

std::string AnsiToUtf8(const char* ansi) {
    if (!ansi || !*ansi)
        return std::string();
    std::string_view text(ansi);
    // CP936 and UTF-8 agree on ASCII, the common case of every event text.
    if (IsAscii(text))
        return std::string(text);
    return AnsiBytesToUtf8(text);
}

std::string UrlEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // Unsigned bytes keep the shift and the index in range: 0xE5 gives 14 and 5, hence "%E5".
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace quelt
