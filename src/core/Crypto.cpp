/*
 * Encrypts, decrypts and encodes the client's data with Crypto++ and the Win32 crypto calls. For
 * login data, a flags word selects text pieces that form the key and IV, and one template then
 * runs the Base64 and CBC steps for both AES and DES. RSA and data protection are single
 * self-contained calls that report failure by an empty result or false. Of the two Base64 pairs,
 * one wraps the system codec and the other is written out here with its own line-break rule.
 */
#include "core/Crypto.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include <algorithm>
#include <cstring>

#include "core/HiddenValues.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/CryptString.h"
#include "win32/DataProtection.h"
#include "win32/Error.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMinimumPieces = 8;

// Two pieces of the list: from the front (piece[i], piece[i + 1]) or, when `fromEnd`, from
// the back (piece[7 - i], piece[6 - i]).
std::string PickPieces(unsigned index, bool fromEnd, const std::vector<std::string>& pieces) {
    // The index is 0 to 3, so counting from the front reads up to piece 4 and counting from the
    // end starts at piece 7. The check for eight pieces covers both.
    if (pieces.size() < kMinimumPieces)
        return {};
    return fromEnd ? pieces[7 - index] + pieces[6 - index] : pieces[index] + pieces[index + 1];
}

template <typename Cipher>
std::string DecodeUserInfo(const char* routine, const std::string& cipherBase64, uint16_t flags,
                           const std::vector<std::string>& pieces, bool doubled) {
    // Declared outside the try block so that blocks decrypted before an error, such as bad padding
    // at the end, are still returned.
    std::string plain;
    try {
        if (pieces.size() < kMinimumPieces)
            throw CryptoPP::InvalidArgument("fewer than eight key pieces");
        std::string key = UserInfoKeyText(flags, pieces);
        std::string iv = UserInfoIvText(flags, pieces);
        // Two pieces of 4 characters give 8 bytes, which suits DES; doubled they give the 16 that
        // AES needs. A key length the cipher does not accept makes SetKeyWithIV throw.
        if (doubled) {
            key += key;
            iv += iv;
        }
        // SetKeyWithIV below reads a whole block from the IV text, so a shorter one must be
        // stopped here. Of a longer text only the first block is used.
        if (iv.size() < Cipher::BLOCKSIZE)
            throw CryptoPP::InvalidArgument("IV text shorter than the cipher's block");
        typename CryptoPP::CBC_Mode<Cipher>::Decryption decryption;
        decryption.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
                                reinterpret_cast<const CryptoPP::byte*>(iv.data()), Cipher::BLOCKSIZE);
        std::string cipherBytes;
        // The `true` pumps all input during construction, so cipherBytes is complete when the
        // statement ends. Each filter owns the one attached to it, so the objects made with new
        // are freed along the chain.
        CryptoPP::StringSource(cipherBase64, true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(cipherBytes)));
        CryptoPP::StringSource(
            cipherBytes, true,
            new CryptoPP::StreamTransformationFilter(decryption, new CryptoPP::StringSink(plain)));
    } catch (const CryptoPP::Exception& error) {
        LOGE << routine << error.what();
    }
    return plain;
}

}  // namespace

std::string RsaEncrypt(const std::string& plain) {
    try {
        std::string der;
        CryptoPP::StringSource(hidden::RsaPublicKey(), true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
        CryptoPP::RSA::PublicKey key;
        CryptoPP::StringSource source(der, true);
        key.Load(source);
        CryptoPP::RSAES_PKCS1v15_Encryptor encryptor(key);
        // PKCS #1 v1.5 padding takes at least 11 bytes of the key's length: a 2048-bit key would
        // leave 256 - 11 = 245 for the text.
        if (plain.size() > encryptor.FixedMaxPlaintextLength())
            return {};
        CryptoPP::AutoSeededRandomPool random;
        std::string encoded;
        // The padding is random, so the same text gives a different result on each call and
        // results cannot be compared. The encoder's `false` turns line breaks off.
        CryptoPP::StringSource(
            plain, true,
            new CryptoPP::PK_EncryptorFilter(
                random, encryptor, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false)));
        return encoded;
    } catch (const CryptoPP::Exception&) {
        return {};
    }
}

// Bit i moves to position count - 1 - i. With two bits, 1 becomes 2 and 2 becomes 1, while 0 and 3
// stay as they are.
unsigned ReverseBits(unsigned value, int count) {
    unsigned reversed = 0;
    for (int i = 0; i < count; ++i)
        reversed |= ((value >> i) & 1u) << (count - 1 - i);
    return reversed;
}

// For flags 0x50, bits 6-7 hold 1, which reverses to 2, and bit 4 is set, so the key is piece 5
// followed by piece 4.
std::string UserInfoKeyText(uint16_t flags, const std::vector<std::string>& keyPieces) {
    return PickPieces(ReverseBits((flags >> 6) & 3u, 2), (flags & 0x10) != 0, keyPieces);
}

// For flags 0x100, bits 8-9 hold 1, which reverses to 2, and bit 5 is clear, so the IV is piece 2
// followed by piece 3.
std::string UserInfoIvText(uint16_t flags, const std::vector<std::string>& keyPieces) {
    return PickPieces(ReverseBits((flags >> 8) & 3u, 2), (flags & 0x20) != 0, keyPieces);
}

std::string AES_DecodeUserInfo(const std::string& cipherBase64, uint16_t flags,
                               const std::vector<std::string>& keyPieces) {
    return DecodeUserInfo<CryptoPP::AES>("AES_DecodeUserInfo", cipherBase64, flags, keyPieces, true);
}

std::string DES_DecodeUserInfo(const std::string& cipherBase64, uint16_t flags,
                               const std::vector<std::string>& keyPieces) {
    return DecodeUserInfo<CryptoPP::DES>("DES_DecodeUserInfo", cipherBase64, flags, keyPieces, false);
}

bool DpapiProtect(bool protect, const std::wstring& entropy, const std::string& data, std::string& result) {
    // `result` must be a different string from `data`, or this would empty the input as well.
    result.clear();
    if (data.empty())
        return false;
    // Going through c_str() cuts the entropy at its first zero. "id" becomes the six bytes 69 00
    // 64 00 00 00, and data can be unprotected only with the same bytes it was protected with.
    std::u16string units = WideToUtf16(std::wstring(entropy.c_str()));
    units.push_back(u'\0');
    std::string entropyBytes;
    for (char16_t unit : units) {  // little-endian, as the system lays out its wide text
        entropyBytes.push_back(static_cast<char>(unit & 0xFF));
        entropyBytes.push_back(static_cast<char>(unit >> 8));
    }
    DATA_BLOB in{static_cast<DWORD>(data.size()), reinterpret_cast<BYTE*>(const_cast<char*>(data.data()))};
    DATA_BLOB extra{static_cast<DWORD>(entropyBytes.size()), reinterpret_cast<BYTE*>(entropyBytes.data())};
    DATA_BLOB out;
    // With UI forbidden, a call that would need a prompt fails instead of showing one.
    BOOL ok =
        protect ? CryptProtectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                : CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok)
        return false;
    result.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // When unprotecting, this buffer holds the plain data, so it is wiped before the memory is
    // released.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

std::vector<unsigned char> Base64Decode(const std::wstring& text) {
    DWORD size = 0;
    // Called with no buffer, the function only reports the size needed; the second call fills the
    // buffer and updates the size.
    if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr) ||
        size == 0)
        return {};
    std::vector<unsigned char> bytes(size);
    if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr, nullptr)) {
        LOGI << "base64 decode last error : " << GetLastError();
        return {};
    }
    bytes.resize(size);
    return bytes;
}

std::string Base64Encode(const unsigned char* bytes, size_t count) {
    DWORD length = 0;
    if (!CryptBinaryToStringA(bytes, static_cast<DWORD>(count), CRYPT_STRING_BASE64, nullptr, &length))
        return {};
    std::string text(length, '\0');
    if (!CryptBinaryToStringA(bytes, static_cast<DWORD>(count), CRYPT_STRING_BASE64, text.data(), &length))
        return {};
    // The sizing call counts the terminator, while the second call sets the length without it, so
    // this drops the trailing zero.
    text.resize(length);
    std::string line;
    line.reserve(text.size());
    for (char ch : text)
        if (ch != '\r' && ch != '\n')
            line.push_back(ch);
    return line;
}

std::string EncodeBase64(const unsigned char* bytes, size_t count) {
    std::string text;
    // Four characters for each full group, two for each line break (19 groups, 57 bytes) and four
    // for a partial last group.
    text.reserve(count / 3 * 4 + count / 57 * 2 + 4);
    size_t full = count / 3;
    for (size_t group = 0; group < full; ++group) {
        const unsigned char* p = bytes + 3 * group;
        text.push_back(kAlphabet[p[0] >> 2]);
        text.push_back(kAlphabet[((p[0] & 0x03) << 4) | (p[1] >> 4)]);
        text.push_back(kAlphabet[((p[1] & 0x0F) << 2) | (p[2] >> 6)]);
        text.push_back(kAlphabet[p[2] & 0x3F]);
        // 19 groups make 76 characters. The break follows even when no data is left, so 57 bytes
        // end in "\r\n"; a padded last group gets none.
        if ((group + 1) % 19 == 0)
            text += "\r\n";
    }
    const unsigned char* rest = bytes + 3 * full;
    // One leftover byte fills two characters: 0x4D gives "TQ==". Two bytes fill three: 0x4D 0x61
    // gives "TWE=".
    if (count % 3 == 1) {
        text.push_back(kAlphabet[rest[0] >> 2]);
        text.push_back(kAlphabet[(rest[0] & 0x03) << 4]);
        text += "==";
    } else if (count % 3 == 2) {
        text.push_back(kAlphabet[rest[0] >> 2]);
        text.push_back(kAlphabet[((rest[0] & 0x03) << 4) | (rest[1] >> 4)]);
        text.push_back(kAlphabet[(rest[1] & 0x0F) << 2]);
        text += "=";
    }
    return text;
}

std::string DecodeBase64(const char* text, size_t length, size_t& counter) {
    auto value = [](char ch) -> unsigned {
        // strchr also finds the terminator of the alphabet, so a zero character is excluded first;
        // otherwise it would get the value 64.
        const char* found = ch ? std::strchr(kAlphabet, ch) : nullptr;
        return found ? static_cast<unsigned>(found - kAlphabet) : 0u;
    };
    std::string bytes;
    size_t position = 0;
    while (position < length) {
        char ch = text[position];
        // Breaks are looked for between groups, which is where EncodeBase64 puts them.
        if (ch == '\r' || ch == '\n') {
            ++position;
            continue;
        }
        // A last group cut short reads its missing characters as padding.
        char group[4] = {'=', '=', '=', '='};
        size_t available = std::min<size_t>(4, length - position);
        std::memcpy(group, text + position, available);
        position += 4;
        // A single character carries only 6 bits, too few for a byte.
        if (available < 2)
            break;
        unsigned v0 = value(group[0]), v1 = value(group[1]), v2 = value(group[2]), v3 = value(group[3]);
        // "TWE=" has the values 19, 22, 4 and 0: the first byte is 76 | 1 = 77, the second 96 | 1
        // = 97, and the padding drops the third.
        bytes.push_back(static_cast<char>((v0 << 2) | (v1 >> 4)));
        if (group[2] != '=')
            bytes.push_back(static_cast<char>(((v1 & 0x0F) << 4) | (v2 >> 2)));
        if (group[3] != '=')
            bytes.push_back(static_cast<char>(((v2 & 0x03) << 6) | v3));
    }
    // Added to, not set, so a caller can total several calls and must initialise the counter
    // itself.
    counter += bytes.size();
    return bytes;
}
