#pragma once
// MD5 (RFC 1321) of texts and files, as lower-case hex. Re-entrant: every digest has its
// own context. The digest's own functions live in namespace md5, so that their names
// never meet those of another library.

#include <cstdint>
#include <string>

namespace md5 {

struct MD5_CTX {
    uint32_t count[2];   // number of bits, low word first
    uint32_t state[4];   // A, B, C, D
    uint8_t buffer[64];  // input not yet digested
    uint8_t digest[16];
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const uint8_t* input, size_t length);
void MD5Final(MD5_CTX* context);  // the result is in context->digest
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

}  // namespace md5

// A new zero-terminated hex text that the caller frees with free(): all 32 digits for
// `length` 32, the middle 16 (digest bytes 4 to 11) for 16, nullptr for any other length
// or a file that cannot be opened or is not a regular file ("fopen <path> failed" on the
// standard error).
char* MD5FileHex(const char* path, int length);
char* MD5StringHex(const char* text, int length);

// The 32-digit digest; "" when it cannot be made.
std::string Md5File(const std::string& path);
std::string Md5String(const std::string& text);
