// The lenient and strict UTF-8 decoders agree on what is valid: valid text decodes the same
// both ways and comes back byte for byte; anything else makes the strict decoder throw its
// one message and leaves a replacement character in the lenient result.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text(bytes.c_str());  // the conversions read up to the first zero
    std::wstring lenient = Utf8ToWide(bytes);
    if (IsValidUtf8(text)) {
        if (Utf8ToWideStrict(bytes) != lenient || WideToUtf8(lenient) != text)
            std::abort();
    } else {
        try {
            Utf8ToWideStrict(bytes);
            std::abort();
        } catch (const std::runtime_error& error) {
            if (std::string(error.what()) != "Invalid UTF-8 sequence.")
                std::abort();
        }
        if (lenient.find(L'\uFFFD') == std::wstring::npos)
            std::abort();
    }
    // The other decoders of outside text never fail on it.
    WideToUtf16(lenient);
    Utf8ToAnsi(bytes);
    Utf8ToWideViaAnsi(bytes);
    AnsiToWide(bytes);
    return 0;
}
