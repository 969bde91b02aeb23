/*
 * Turns plain values into a scrambled stored form and back, and converts that form to and from hex
 * text. Both cipher directions build the same state from the key word and must then handle the
 * bytes in order from the first, because the keystream depends on the bytes already processed. The
 * hex conversions need no key and do not touch the cipher.
 */
#include "core/Scrambler.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The cipher state, built afresh from the key word for every value.
class Sapphire {
public:
    explicit Sapphire(std::string_view keyWord) {
        for (int i = 0; i < 256; ++i)
            cards_[i] = static_cast<uint8_t>(i);
        // The picks share `keyPosition_` and `runningSum_`, so each continues where the last
        // stopped; changing the loop's direction or bounds would change the state and make
        // existing stored values unreadable.
        for (int i = 255; i > 0; --i)
            std::swap(cards_[i], cards_[Pick(i, keyWord)]);
        rotor_ = cards_[1];
        ratchet_ = cards_[3];
        avalanche_ = cards_[5];
        lastPlain_ = cards_[7];
        lastCipher_ = cards_[runningSum_];
    }

    // The plain and cipher bytes are recorded after the keystream byte is drawn, just as in
    // Encrypt; this keeps the two directions in step.
    uint8_t Decrypt(uint8_t cipher) {
        uint8_t plain = cipher ^ NextKeystreamByte();
        lastPlain_ = plain;
        lastCipher_ = cipher;
        return plain;
    }

    uint8_t Encrypt(uint8_t plain) {
        uint8_t cipher = plain ^ NextKeystreamByte();
        lastPlain_ = plain;
        lastCipher_ = cipher;
        return cipher;
    }

private:
    // A card index in 0..limit from the key word and the running sum.
    uint8_t Pick(int limit, std::string_view keyWord) {
        // The smallest all-ones mask that covers `limit`: for 100 it is 127.
        unsigned mask = 1;
        while (mask < static_cast<unsigned>(limit))
            mask = 2 * mask + 1;
        int tries = 0;
        unsigned u = 0;
        do {
            // An empty key word counts as a zero byte and is never indexed.
            uint8_t keyByte = keyWord.empty() ? 0 : static_cast<uint8_t>(keyWord[keyPosition_]);
            runningSum_ = static_cast<uint8_t>(cards_[runningSum_] + keyByte);
            // Adding the length at each wrap makes "ab" and "abab" diverge although their repeated
            // bytes are the same.
            if (++keyPosition_ >= keyWord.size()) {
                keyPosition_ = 0;
                runningSum_ = static_cast<uint8_t>(runningSum_ + keyWord.size());
            }
            u = runningSum_ & mask;
            // A draw above `limit` is repeated, but the twelfth is reduced to 0..limit-1, so the
            // loop must end. `limit` is at least 1 here, so the division is valid.
            if (++tries > 11)
                u %= static_cast<unsigned>(limit);
        } while (u > static_cast<unsigned>(limit));
        return static_cast<uint8_t>(u);
    }

    // The indexes may coincide, so the order of these moves is part of the cipher. Sums are cut to
    // a byte, which wraps them into the table's range.
    uint8_t NextKeystreamByte() {
        ratchet_ = static_cast<uint8_t>(ratchet_ + cards_[rotor_]);
        rotor_ = static_cast<uint8_t>(rotor_ + 1);
        uint8_t swap = cards_[lastCipher_];
        cards_[lastCipher_] = cards_[ratchet_];
        cards_[ratchet_] = cards_[lastPlain_];
        cards_[lastPlain_] = cards_[rotor_];
        cards_[rotor_] = swap;
        avalanche_ = static_cast<uint8_t>(avalanche_ + cards_[swap]);
        return cards_[static_cast<uint8_t>(cards_[ratchet_] + cards_[rotor_])] ^
               cards_[cards_[static_cast<uint8_t>(cards_[lastPlain_] + cards_[lastCipher_] +
                                                  cards_[avalanche_])]];
    }

    // Stays a permutation of 0..255: after the initial fill, values are only moved around.
    std::array<uint8_t, 256> cards_{};
    uint8_t rotor_ = 0, ratchet_ = 0, avalanche_ = 0, lastPlain_ = 0, lastCipher_ = 0;
    uint8_t runningSum_ = 0;
    size_t keyPosition_ = 0;
};

}  // namespace

std::string DescrambleText(const std::string& stored, std::string_view keyWord) {
    size_t length = std::strlen(stored.c_str());
    if (length <= 2)
        return {};
    if (length % 2 != 0)
        return stored.substr(0, length);
    Sapphire cipher(keyWord);
    std::string plain;
    plain.reserve(length / 2 - 1);
    for (size_t k = 0; k < length / 2; ++k) {
        auto high = static_cast<uint8_t>(stored[2 * k]);
        auto low = static_cast<uint8_t>(stored[2 * k + 1]);
        // The bytes 0x8A 0x83 give 10 * 16 + 3, or 0xA3.
        auto byte = static_cast<uint8_t>((high - 0x80) * 16 + (low - 0x80));
        uint8_t p = cipher.Decrypt(byte);
        // The first byte is the throw-away one: it must still be decrypted to advance the state,
        // but it is not returned.
        if (k > 0)
            plain.push_back(static_cast<char>(p));
    }
    return plain;
}

// The throw-away byte goes through the cipher first, so it influences the encoding of what
// follows. A value of n bytes takes 2 * (n + 1) stored bytes, none of them zero, so the reader's
// search for a terminator cannot cut it short.
std::string ScrambleText(std::string_view plain, std::string_view keyWord, unsigned char throwAway) {
    Sapphire cipher(keyWord);
    std::string stored;
    stored.reserve(2 * (plain.size() + 1));
    auto put = [&](uint8_t byte) {
        uint8_t c = cipher.Encrypt(byte);
        stored.push_back(static_cast<char>(0x80 + (c >> 4)));
        stored.push_back(static_cast<char>(0x80 + (c & 0x0F)));
    };
    put(throwAway);
    for (char ch : plain)
        put(static_cast<uint8_t>(ch));
    return stored;
}

std::string StoredFormToText(const std::string& stored) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(stored.size());
    for (char ch : stored) {
        auto byte = static_cast<uint8_t>(ch);
        // The range test also keeps the index within the sixteen digits: 0x8A becomes "A", while
        // 0x90 passes through.
        text.push_back(byte >= 0x80 && byte <= 0x8F ? kDigits[byte - 0x80] : ch);
    }
    return text;
}

std::string StoredFormFromText(std::string_view text) {
    std::string stored;
    stored.reserve(text.size());
    for (char ch : text) {
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        // Lower-case digits are accepted too, so "8a" and "8A" both give 0x88 0x8A.
        stored.push_back(digit < 0 ? ch : static_cast<char>(0x80 + digit));
    }
    return stored;
}
