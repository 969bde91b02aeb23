/*
 * Computes MD5 digests of memory and files and turns them into hex text. A digest runs through
 * MD5Init, any number of MD5Update calls and one MD5Final, all working on the caller's context,
 * whose bit count also tells how many bytes wait in the buffer. HexOfDigest then allocates the
 * text, and the std::string functions copy and free it through TakeText.
 */
#include "core/Md5.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/RegularFile.h"

namespace md5 {

namespace {

// T[i] = floor(2^32 * |sin(i + 1)|), the additive constants of the four rounds.
struct SineTable {
    uint32_t t[64];
    SineTable() {
        for (int i = 0; i < 64; ++i)
            t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
};
// Filled during static initialization, so a digest must not be made from the constructor of a
// static object that may run earlier. The first entry is floor(0.84147... * 2^32) = 0xd76aa478.
const SineTable kSine;

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Writes each word low byte first whatever the byte order of the machine: 0x67452301 becomes 01 23
// 45 67. `bytes` must be a multiple of 4.
void Encode(uint8_t* out, const uint32_t* in, size_t bytes) {
    for (size_t i = 0, j = 0; j < bytes; ++i, j += 4) {
        out[j] = static_cast<uint8_t>(in[i]);
        out[j + 1] = static_cast<uint8_t>(in[i] >> 8);
        out[j + 2] = static_cast<uint8_t>(in[i] >> 16);
        out[j + 3] = static_cast<uint8_t>(in[i] >> 24);
    }
}

}  // namespace

void MD5Init(MD5_CTX* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof(context->buffer));
    std::memset(context->digest, 0, sizeof(context->digest));
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    // The words are read low byte first. The top byte is cast before its shift because a value
    // from 0x80 up would not fit a signed int.
    for (int i = 0; i < 16; ++i)
        x[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
               (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int k;
        // Each round uses all 16 words once, in its own order: round 1 starts with words 1, 6, 11
        // (i = 16 gives 81 % 16 = 1), round 2 with 5, 8, 11 and round 3 with 0, 7, 14.
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                k = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) % 16;
                break;
        }
        // Computed before the four variables move on, as it needs their old values.
        uint32_t next = b + RotateLeft(a + f + x[k] + kSine.t[i], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Update(MD5_CTX* context, const uint8_t* input, size_t length) {
    // Bits to bytes, modulo 64: after 70 bytes the count is 560, and 70 & 63 = 6 bytes wait in the
    // buffer.
    size_t index = (context->count[0] >> 3) & 0x3F;
    // Added in 64 bits so that a carry out of the low word reaches the high one.
    uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32 | context->count[0]) +
                    (static_cast<uint64_t>(length) << 3);
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);
    size_t room = 64 - index;
    size_t i = 0;
    // With 60 bytes waiting and 100 coming, 4 complete the buffered block, the loop digests 64
    // straight from the input, and the last 32 go to the front of the buffer.
    if (length >= room) {
        std::memcpy(context->buffer + index, input, room);
        MD5Transform(context->state, context->buffer);
        for (i = room; i + 63 < length; i += 64)
            MD5Transform(context->state, input + i);
        index = 0;
    }
    std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(MD5_CTX* context) {
    uint8_t bits[8];
    // Saved before the padding, because MD5Update counts the padding bytes too.
    Encode(bits, context->count, 8);
    size_t index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, with at least one byte for the 0x80 marker: 3 waiting bytes get 53, 56
    // get 64. The 8 length bytes then fill the block exactly, so the second update digests the
    // last block.
    size_t padding = index < 56 ? 56 - index : 120 - index;
    static const uint8_t kPadding[64] = {0x80};
    MD5Update(context, kPadding, padding);
    MD5Update(context, bits, 8);
    Encode(context->digest, context->state, 16);
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

}  // namespace md5

namespace {

char* HexOfDigest(const md5::MD5_CTX& context, int length) {
    if (length != 32 && length != 16)
        return nullptr;
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (!text) {
        std::fputs("malloc failed.\n", stderr);
        return nullptr;
    }
    int first = length == 32 ? 0 : 4;
    // Each call writes two digits and a zero that the next pair overwrites; the last zero lands in
    // the extra byte allocated above.
    for (int i = 0; i < length / 2; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", context.digest[first + i]);
    return text;
}

// Takes ownership of `text` and frees it; nullptr becomes "".
std::string TakeText(char* text) {
    if (!text)
        return {};
    std::string result(text);
    std::free(text);
    return result;
}

}  // namespace

char* MD5FileHex(const char* path, int length) {
    // Only a regular file, opened without blocking: a FIFO would wait for a writer and a
    // device such as /dev/zero would never end.
    struct stat info {};
    win32::files::FileRefusal refusal = win32::files::FileRefusal::None;
    int fd = win32::files::OpenRegularFile(path, true, info, refusal);
    // Once fdopen succeeds, fclose closes the descriptor as well; if it fails, the descriptor must
    // be closed by hand.
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        if (fd >= 0)
            close(fd);
        std::fprintf(stderr, "fopen %s failed\n", path);
        return nullptr;
    }
    md5::MD5_CTX context;
    md5::MD5Init(&context);
    uint8_t chunk[1024];
    for (size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        md5::MD5Update(&context, chunk, read);
    // fread returns 0 both at the end and on an error, so this check keeps a partly read file from
    // yielding a digest.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return nullptr;
    md5::MD5Final(&context);
    return HexOfDigest(context, length);
}

char* MD5StringHex(const char* text, int length) {
    md5::MD5_CTX context;
    md5::MD5Init(&context);
    md5::MD5Update(&context, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    md5::MD5Final(&context);
    return HexOfDigest(context, length);
}

std::string Md5File(const std::string& path) {
    return TakeText(MD5FileHex(path.c_str(), 32));
}

std::string Md5String(const std::string& text) {
    return TakeText(MD5StringHex(text.c_str(), 32));
}
