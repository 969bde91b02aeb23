/*
 * Checks the functions of core/Crypto.h mostly by using Crypto++ directly for the opposite
 * direction: what RsaEncrypt produces is decrypted here with the private key, and what the
 * user-info decoders must read is encrypted here first. Small helpers supply Base64 texts,
 * repeatable bytes and CBC ciphertexts. The flag and user-info tests share one list of eight
 * distinct pieces, so a derived text shows which pieces were picked. The log fixture replaces the
 * process-wide default logger for the length of a test, and the data-protection test works under a
 * scratch home, where it also looks at the key file.
 */
#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Crypto.h"
#include "support/ScratchHome.h"
#include "core/HiddenValues.h"

namespace {

namespace fs = std::filesystem;

// The "true" pumps the whole input through the chain inside the constructor, so the text is
// complete when the statement ends. Line breaks are passed explicitly because the encoder would
// otherwise insert them.
std::string Base64Of(const std::string& bytes, bool lineBreaks = false) {
    std::string text;
    CryptoPP::StringSource(bytes, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), lineBreaks));
    return text;
}

// The decoder skips characters outside the alphabet, so wrapped text decodes as well.
std::string BytesOf(const std::string& base64) {
    std::string bytes;
    CryptoPP::StringSource(base64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

// The private half of the development key pair, which only the tests have.
CryptoPP::RSA::PrivateKey TestPrivateKey() {
    // HALVO_SOURCE_DIR has to be set before the test runs, since a null from getenv cannot become
    // a std::string.
    std::ifstream in(std::string(std::getenv("HALVO_SOURCE_DIR")) + "/tests/core/data/rsa-test-private.pem");
    std::string body;
    // Drops the PEM marker lines and joins the rest into one Base64 text.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("-----", 0) != 0)
            body += line;
    // Load reads the PKCS #8 form, so the file has to hold that and not a bare PKCS #1 key.
    CryptoPP::StringSource der(BytesOf(body), true);
    CryptoPP::RSA::PrivateKey key;
    key.Load(der);
    return key;
}

// Derives the public key from the private one and compares its DER form with the built-in text
// first; with a mismatched pair the decryptions below would prove nothing.
TEST(CryptoTest, RsaEncryptUsesTheHiddenPublicKeyWithRandomPadding) {
    CryptoPP::RSA::PrivateKey privateKey = TestPrivateKey();
    CryptoPP::RSA::PublicKey derived(privateKey);
    std::string der;
    CryptoPP::StringSink sink(der);
    derived.Save(sink);
    ASSERT_EQ(Base64Of(der), hidden::RsaPublicKey());  // the pair belongs together

    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::RSAES_PKCS1v15_Decryptor decryptor(privateKey);
    // The filter throws on a ciphertext with invalid padding, so a wrong encryption fails the test
    // instead of giving an empty text.
    auto decrypt = [&](const std::string& base64) {
        std::string plain;
        CryptoPP::StringSource(
            BytesOf(base64), true,
            new CryptoPP::PK_DecryptorFilter(random, decryptor, new CryptoPP::StringSink(plain)));
        return plain;
    };
    const std::string mobile = "13800138000";
    std::string first = RsaEncrypt(mobile), second = RsaEncrypt(mobile);
    // PKCS #1 v1.5 padding contains random bytes, so equal input must not give equal output.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(decrypt(first), mobile);
    EXPECT_EQ(decrypt(second), mobile);

    // A 1024-bit modulus is 128 bytes and the padding needs at least 11, which leaves 117; one
    // byte more gives an empty string.
    EXPECT_EQ(decrypt(RsaEncrypt(std::string(117, 'x'))),
              std::string(117, 'x'));  // the most a 1024-bit key takes
    EXPECT_EQ(RsaEncrypt(std::string(118, 'x')), "");
}

// Each piece is four characters, so two of them make the eight bytes of a DES key, and two doubled
// make the sixteen of an AES-128 key.
const std::vector<std::string> kPieces = {"p0p0", "p1p1", "p2p2", "p3p3", "p4p4", "p5p5", "p6p6", "p7p7"};

// Bits 6-7 hold the key index and bits 8-9 the IV index, both with their two bits swapped; bits 4
// and 5 make the key and the IV count from the end. For 0x0050 the index bits 01 become 2, and 7 -
// 2 = 5, so the key is p5 followed by p4.
TEST(CryptoTest, FlagsPickTheKeyAndIvPieces) {
    struct Case {
        uint16_t flags;
        std::string key;
        std::string iv;
    };
    const Case cases[] = {
        {0x0000, "p0p0p1p1", "p0p0p1p1"}, {0x0040, "p2p2p3p3", "p0p0p1p1"},  // key index bits 01 swapped: 2
        {0x0050, "p5p5p4p4", "p0p0p1p1"},                                    // ... counted from the end
        {0x00D0, "p4p4p3p3", "p0p0p1p1"},                                    // index 3 from the end
        {0x0080, "p1p1p2p2", "p0p0p1p1"},                                    // bits 10 swapped: 1
        {0x0100, "p0p0p1p1", "p2p2p3p3"},                                    // IV index bits
        {0x0130, "p7p7p6p6", "p5p5p4p4"},                                    // both from the end
        {0x0308, "p0p0p1p1", "p3p3p4p4"},                                    // bit 3 is not used
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserInfoKeyText(c.flags, kPieces), c.key) << std::hex << c.flags;
        EXPECT_EQ(UserInfoIvText(c.flags, kPieces), c.iv) << std::hex << c.flags;
    }
    // Flags 0 pick pieces 0 and 1, which are both present, yet the expected answer is empty.
    EXPECT_EQ(UserInfoKeyText(0, {"a", "b"}), "");
    // 0 and 3 read the same both ways, so only 1 and 2 show the swap within two bits.
    const std::pair<unsigned, unsigned> bits[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (auto [value, reversed] : bits)
        EXPECT_EQ(ReverseBits(value, 2), reversed);
    EXPECT_EQ(ReverseBits(0b0011, 4), 0b1100u);
}

// Makes the ciphertext the decoders are tested with. The mode is not told the length of iv and
// reads a full block from it: 16 bytes for AES, 8 for DES. Without padding, the plain text has to
// be a multiple of the block size.
template <typename Cipher>
std::string EncryptCbc(const std::string& plain, const std::string& key, const std::string& iv,
                       bool pad = true) {
    typename CryptoPP::CBC_Mode<Cipher>::Encryption encryption(
        reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
        reinterpret_cast<const CryptoPP::byte*>(iv.data()));
    std::string cipher;
    CryptoPP::StringSource(
        plain, true,
        new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipher),
                                                 pad ? CryptoPP::StreamTransformationFilter::PKCS_PADDING
                                                     : CryptoPP::StreamTransformationFilter::NO_PADDING));
    // Wrapped on purpose: the decoders under test have to cope with line breaks.
    return Base64Of(cipher, true);
}

// Catches what the code logs through the default logger. The sink keeps a reference to log_, so
// TearDown has to put the previous logger back before the fixture's members are destroyed.
class CryptoLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>(
            "crypto-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_)));
    }
    void TearDown() override { spdlog::set_default_logger(previous_); }
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(CryptoLogTest, UserInfoDecryptsWithTheFlaggedPieces) {
    const std::string json = R"({"UserId":"42","Token":"t-0123456789abcdef"})";
    // AES: the picked key and IV texts are each doubled (four-character pieces give AES-128).
    std::string aes = EncryptCbc<CryptoPP::AES>(json, "p5p5p4p4p5p5p4p4", "p2p2p3p3p2p2p3p3");
    EXPECT_EQ(AES_DecodeUserInfo(aes, 0x0150, kPieces), json);
    EXPECT_NE(AES_DecodeUserInfo(aes, 0x0000, kPieces), json);  // other pieces: not the text

    // DES: the texts as they are.
    std::string des = EncryptCbc<CryptoPP::DES>(json, "p2p2p3p3", "p7p7p6p6");
    EXPECT_EQ(DES_DecodeUserInfo(des, 0x0060, kPieces), json);

    // Emptied so that the searches below cannot match lines logged earlier.
    log_.str("");
    const std::vector<std::string> short3 = {"abc", "def", "ghi", "jkl", "mno", "pqr", "stu", "vwx"};
    // Three-character pieces give "abcdef", doubled to 12 bytes, while AES takes 16, 24 or 32.
    EXPECT_EQ(AES_DecodeUserInfo(aes, 0, short3), "");  // a 12-byte key
    EXPECT_NE(log_.str().find("AES_DecodeUserInfo"), std::string::npos) << log_.str();
    EXPECT_EQ(DES_DecodeUserInfo(des, 0, {"p0p0"}), "");
    EXPECT_NE(log_.str().find("DES_DecodeUserInfo"), std::string::npos) << log_.str();
    EXPECT_EQ(AES_DecodeUserInfo("not base64 at all", 0, kPieces), "");

    // Bad padding in the last block: the blocks before it are returned.
    std::string block1(16, 'A'), block2(16, 'B');
    // The last plain byte is 'B', 66, which cannot be a padding length for 16-byte blocks.
    std::string unpadded =
        EncryptCbc<CryptoPP::AES>(block1 + block2, "p0p0p1p1p0p0p1p1", "p0p0p1p1p0p0p1p1", false);
    EXPECT_EQ(AES_DecodeUserInfo(unpadded, 0, kPieces), block1);
}

// The first argument chooses the direction: true seals, false opens. The wide string must be the
// same both times.
TEST(CryptoTest, DataProtectionBindsToTheEntropy) {
    testsupport::ScratchHome scratch;
    const fs::path& home = scratch.Root();

    // Starts non-empty to show that a failed call clears the result.
    std::string result = "stale";
    EXPECT_FALSE(DpapiProtect(true, L"1", "", result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(fs::exists(home / "data" / "Protect"));  // empty data never reaches the key

    const std::string secret = "remembered-Passw0rd";
    // Mixes ASCII, a Chinese character and one beyond the 16-bit range.
    const std::wstring entropy = L"user-\u4E2D-\U0001F600";
    std::string sealed;
    ASSERT_TRUE(DpapiProtect(true, entropy, secret, sealed));
    EXPECT_EQ(sealed.find(secret), std::string::npos);
    EXPECT_EQ(sealed.find("Passw0rd"), std::string::npos);
    EXPECT_EQ(fs::status(home / "data" / "Protect" / "master.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    std::string opened;
    ASSERT_TRUE(DpapiProtect(false, entropy, sealed, opened));
    EXPECT_EQ(opened, secret);
    std::string again;
    ASSERT_TRUE(DpapiProtect(true, entropy, secret, again));
    EXPECT_NE(again, sealed);  // a fresh nonce every time

    // opened still holds the secret from the successful call, so the empty result shows it was
    // cleared.
    EXPECT_FALSE(DpapiProtect(false, L"user-other", sealed, opened));
    EXPECT_EQ(opened, "");
    EXPECT_FALSE(DpapiProtect(false, L"", sealed, opened));
    std::string damaged = sealed;
    // One flipped bit keeps the length, so the refusal has to come from a check of the content.
    damaged[damaged.size() / 2] ^= 0x01;
    EXPECT_FALSE(DpapiProtect(false, entropy, damaged, opened));
    EXPECT_FALSE(DpapiProtect(false, entropy, sealed.substr(0, 10), opened));
    EXPECT_FALSE(DpapiProtect(false, entropy, secret, opened));  // never protected
}

// Repeatable bytes that include values above 127: 11, 48, 85, 122, 159 and so on. As 37 is odd,
// 256 bytes in a row are all different.
std::string Bytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
}

// The pointer lives only as long as the string. A temporary such as Bytes(57) lasts to the end of
// the full expression, which covers the call it is passed to.
const unsigned char* Data(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// 57 bytes are 19 groups, or 76 characters, and the line break follows even when no data does: 78.
// With 58 bytes the last one adds a padded group after the break: 76 + 2 + 4 = 82.
TEST(CryptoTest, OwnBase64BreaksLinesAfterNineteenGroups) {
    std::string of57 = EncodeBase64(Data(Bytes(57)), 57);
    EXPECT_EQ(of57.size(), 78u);
    EXPECT_EQ(of57.substr(76), "\r\n");
    EXPECT_EQ(of57.substr(0, 76), Base64Of(Bytes(57)));

    std::string of58 = EncodeBase64(Data(Bytes(58)), 58);
    ASSERT_EQ(of58.size(), 82u);
    EXPECT_EQ(of58.substr(76, 2), "\r\n");
    EXPECT_EQ(of58.substr(80), "==");

    for (size_t count : {0, 1, 2, 3, 57, 58, 59, 114, 200}) {
        std::string bytes = Bytes(count);
        std::string text = EncodeBase64(Data(bytes), count);
        // Starts at 5 to show that the decoder adds the decoded byte count and does not overwrite
        // the counter.
        size_t counter = 5;
        EXPECT_EQ(DecodeBase64(text.data(), text.size(), counter), bytes) << count;
        EXPECT_EQ(counter, 5 + count);
    }
    size_t counter = 0;
    // The length 4 is given because the expected text ends in a zero byte, which a plain literal
    // would lose.
    EXPECT_EQ(DecodeBase64("QUJD*A==", 8, counter), std::string("ABC\0", 4));  // "*" reads as 0
    EXPECT_EQ(DecodeBase64("QUJDRA", 6, counter), "ABCD");  // a cut last group reads as padded
}

TEST(CryptoTest, SystemBase64IsOneLineAndRejectsGarbage) {
    std::string bytes = Bytes(100);
    std::string line = Base64Encode(Data(bytes), bytes.size());
    // 100 bytes take 34 groups of four characters, the last one padded.
    EXPECT_EQ(line.size(), 136u);
    EXPECT_EQ(line, Base64Of(bytes));

    std::string wrapped = Base64Of(bytes, true);  // 72-character lines
    std::wstring wide(wrapped.begin(), wrapped.end());
    // The encoder breaks lines with a bare newline, so this covers both that and CR LF at the
    // ends.
    std::vector<unsigned char> decoded = Base64Decode(L"\r\n" + wide + L"\r\n");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
    EXPECT_EQ(Base64Decode(L"QQ=="), (std::vector<unsigned char>{'A'}));

    // In turn: nothing at all, a foreign character, an incomplete group, padding too early in
    // three ways or followed by more data, and a non-ASCII character.
    for (const wchar_t* garbage :
         {L"", L"ab$d", L"abc", L"a===", L"=abc", L"QQ==QUJD", L"QQ=A", L"\u4E2DQQQ"})
        EXPECT_TRUE(Base64Decode(garbage).empty()) << testing::PrintToString(std::wstring(garbage));
}

}  // namespace
