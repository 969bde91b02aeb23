/*
 * Computes MD5 digests and registers the three entry points in the loader's table under ntdll.dll.
 * A caller runs Init, then Update any number of times, then Final. Update collects input in the
 * context's 64-byte block and Transform folds each full block into the four state words. Final
 * pads through Update as well, so the same code handles the last block.
 */
#include "winbase/NtMd5.h"

#include <cstring>

#include "winbase/LoaderTable.h"

namespace winbase {

namespace {

// Left rotation for each step, one row per round of 16 steps.
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// `bits` must be 1 to 31, as shifting a 32-bit value by 32 is undefined; the table holds 4 to 23.
uint32_t RotateLeft(uint32_t value, uint32_t bits) {
    return (value << bits) | (value >> (32 - bits));
}

void Transform(ULONG state[4], const unsigned char block[64]) {
    uint32_t words[16];
    for (int k = 0; k < 16; ++k) {
        // Words are read low byte first whatever the machine's byte order: 01 02 03 04 gives
        // 0x04030201.
        words[k] = uint32_t(block[k * 4]) | uint32_t(block[k * 4 + 1]) << 8 |
                   uint32_t(block[k * 4 + 2]) << 16 | uint32_t(block[k * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each round has its own mixing function and word order. Steps 16, 32 and 48 start at words 1,
    // 5 and 0: 81, 101 and 336 modulo 16.
    for (uint32_t step = 0; step < 64; ++step) {
        uint32_t mix;
        uint32_t index;
        if (step < 16) {
            mix = (b & c) | (~b & d);
            index = step;
        } else if (step < 32) {
            mix = (d & b) | (~d & c);
            index = (5 * step + 1) % 16;
        } else if (step < 48) {
            mix = b ^ c ^ d;
            index = (3 * step + 5) % 16;
        } else {
            mix = c ^ (b | ~d);
            index = (7 * step) % 16;
        }
        uint32_t next = d;
        d = c;
        c = b;
        // Needs the old `a` and the old `b`, so `c` takes its copy of `b` first and `a` is
        // replaced last. Sums wrap modulo 2^32 by design.
        b = b + RotateLeft(a + mix + kSine[step] + words[index], kShift[step]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Init(MD5_CTX* context) {
    std::memset(context, 0, sizeof(*context));
    context->buf[0] = 0x67452301;
    context->buf[1] = 0xefcdab89;
    context->buf[2] = 0x98badcfe;
    context->buf[3] = 0x10325476;
}

void Md5Update(MD5_CTX* context, const unsigned char* input, unsigned int length) {
    // i[0] and i[1] hold the message length in bits, low word first.
    uint32_t used = (context->i[0] >> 3) & 0x3F;
    // The bit count wraps at 2^32, and a sum below the old value shows the carry: 0xFFFFFFF8 plus
    // 16 bits gives 8, so the high word goes up by one.
    uint32_t lowBits = context->i[0] + (length << 3);
    if (lowBits < context->i[0])
        ++context->i[1];
    context->i[0] = lowBits;
    // These are the top three bits of `length`, which the shift by 3 above pushed out.
    context->i[1] += length >> 29;

    while (length > 0) {
        // Fills the block or takes what is left: with 60 bytes held and 10 given, 4 complete the
        // block and 6 start the next.
        uint32_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->in + used, input, take);
        used += take;
        input += take;
        length -= take;
        if (used == 64) {
            Transform(context->buf, context->in);
            used = 0;
        }
    }
}

void Md5Final(MD5_CTX* context) {
    // The length is saved before padding, because Update counts the padding bytes too. For the
    // same reason the context needs Init before another message.
    unsigned char bits[8];
    for (int k = 0; k < 4; ++k) {
        bits[k] = static_cast<unsigned char>(context->i[0] >> (8 * k));
        bits[k + 4] = static_cast<unsigned char>(context->i[1] >> (8 * k));
    }
    uint32_t used = (context->i[0] >> 3) & 0x3F;
    static const unsigned char kPadding[64] = {0x80};
    // Pads to byte 56 of a block, leaving room for the 8 length bytes. With 3 bytes held it adds
    // 53; with 56 held the length no longer fits, so it adds 64 and runs into another block.
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, bits, 8);
    for (int k = 0; k < 16; ++k)
        context->digest[k] = static_cast<unsigned char>(context->buf[k / 4] >> (8 * (k % 4)));
}

}  // namespace

// The signatures must match the function types in the header, since callers cast the FARPROC back
// to them. The module key must be lower case for GetModuleHandleA to find it.
void RegisterNtdllMd5(ModuleTable& table) {
    Module& ntdll = table.modules["ntdll.dll"];
    ntdll.exports["MD5Init"] = reinterpret_cast<FARPROC>(&Md5Init);
    ntdll.exports["MD5Update"] = reinterpret_cast<FARPROC>(&Md5Update);
    ntdll.exports["MD5Final"] = reinterpret_cast<FARPROC>(&Md5Final);
}

}  // namespace winbase
