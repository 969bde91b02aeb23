/*
 * Checks the MD5 functions against fixed digests and against Crypto++, for strings, files and data
 * fed in pieces. The C-style functions return allocated text or null, which TakeHex turns into a
 * comparable string and frees. The last part covers paths that have no digest: a missing file, a
 * pipe and an endless device.
 */
#include <cryptopp/hex.h>
// Has to stand before md5.h, which otherwise does not provide the CryptoPP::Weak name used below.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Md5.h"
#include "support/ScratchHome.h"

namespace {

// Takes over the buffer and frees it, so each result may be passed in only once. Null becomes
// "(null)", which no digest can equal.
std::string TakeHex(char* text) {
    if (!text)
        return "(null)";
    std::string hex(text);
    std::free(text);
    return hex;
}

TEST(Md5Test, TheReferenceSuite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [text, digest] : suite) {
        EXPECT_EQ(Md5String(text), digest) << text;
        EXPECT_EQ(TakeHex(MD5StringHex(text, 32)), digest) << text;
    }
    // The 16-character form is the middle of the full digest, characters 8 to 23: 90015098
    // [3cd24fb0d6963f7d] 28e17f72. A length of 20 is refused with null.
    EXPECT_EQ(TakeHex(MD5StringHex("abc", 16)), "3cd24fb0d6963f7d");
    EXPECT_EQ(TakeHex(MD5StringHex("abc", 20)), "(null)");
}

TEST(Md5Test, FilesAndEveryPaddingBoundaryAgreeWithAnotherImplementation) {
    auto reference = [](const std::string& bytes) {
        CryptoPP::Weak::MD5 md5;
        std::string hex;
        // With true as its second argument the source pushes all data through while it is being
        // constructed, so hex is complete on return. Each stage owns the next one, and false asks
        // for lower-case digits.
        CryptoPP::StringSource(
            bytes, true,
            new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false)));
        return hex;
    };
    testsupport::ScratchHome home;
    const std::filesystem::path path = home.Root() / "input.bin";
    // MD5 adds one marker byte and an 8-byte length, then fills up to 64. 55 + 9 = 64 just fits
    // one block, while 56 needs a second; 119 and 120 do the same at 128.
    for (size_t size : {55, 56, 57, 63, 64, 65, 119, 120, 1023, 1024, 1025, 5000}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 131 + 7);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(Md5File(path.string()), reference(bytes)) << size;

        md5::MD5_CTX context;  // fed in uneven pieces
        md5::MD5Init(&context);
        // 13 does not divide 64, so from 65 bytes on pieces cross block borders and the context
        // must carry the rest. For size 55 that is four pieces of 13 and a last one of 3.
        for (size_t i = 0; i < size; i += 13)
            md5::MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()) + i,
                           std::min<size_t>(13, size - i));
        md5::MD5Final(&context);
        std::string hex;
        CryptoPP::StringSource(context.digest, 16, true,
                               new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false));
        EXPECT_EQ(hex, reference(bytes)) << size;
    }
    // Removing the file sets up the missing-file case and also frees the name for the pipe made
    // below.
    std::filesystem::remove(path);
    EXPECT_EQ(Md5File(path.string()), "");
    EXPECT_EQ(TakeHex(MD5FileHex(path.c_str(), 32)), "(null)");
    // What is no file gives no digest, at once: no writer is awaited, no device read for ever.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Md5File(path.string()), "");
    EXPECT_EQ(Md5File("/dev/zero"), "");
}

}  // namespace
