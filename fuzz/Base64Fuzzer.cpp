// Both Base64 decoders take any text: the system codec's decoder either refuses it or
// gives bytes that encode and decode again unchanged; the program's own decoder reads
// everything and counts what it produces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring wide;
    for (size_t i = 0; i < size; ++i)
        wide.push_back(static_cast<wchar_t>(data[i]));
    std::vector<unsigned char> decoded = Base64Decode(wide);
    if (!decoded.empty()) {
        std::string line = Base64Encode(decoded.data(), decoded.size());
        if (Base64Decode(std::wstring(line.begin(), line.end())) != decoded)
            std::abort();
    }

    size_t counter = 0;
    std::string bytes = DecodeBase64(reinterpret_cast<const char*>(data), size, counter);
    if (counter != bytes.size())
        std::abort();
    std::string encoded = EncodeBase64(data, size);
    counter = 0;
    if (DecodeBase64(encoded.data(), encoded.size(), counter) !=
        std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
