#pragma once
// Cryptographic helpers for the client's own data: RSA encryption of sensitive request
// fields, decryption of the enciphered login data, data protection of stored values and the
// two Base64 codecs. MD5 is in core/Md5.h. All functions are re-entrant (each call builds its
// own cipher objects and random pool) and none throws; none logs a key or a plain value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Base64 (one line) of the RSA PKCS #1 v1.5 encryption of `plain` under the backend's
// public key (hidden::RsaPublicKey); "" on any error, e.g. a text longer than the key allows.
std::string RsaEncrypt(const std::string& plain);

// Login data enciphered by the backend: `cipherBase64` decrypted in CBC mode with PKCS #7
// padding, under a key and IV picked from `keyPieces` (at least eight) by `flags`. On an
// error the routine's name and the error are logged and what was decrypted before the error
// is returned ("" when it came first).
std::string AES_DecodeUserInfo(const std::string& cipherBase64, uint16_t flags,
                               const std::vector<std::string>& keyPieces);
std::string DES_DecodeUserInfo(const std::string& cipherBase64, uint16_t flags,
                               const std::vector<std::string>& keyPieces);

// The key text and IV text that `flags` pick from the pieces (before AES doubles them):
// index bits 6-7 (key) and 8-9 (IV) with their two bits swapped; bits 4 (key) and 5 (IV)
// count the pieces from the end. "" when there are fewer than eight pieces.
std::string UserInfoKeyText(uint16_t flags, const std::vector<std::string>& keyPieces);
std::string UserInfoIvText(uint16_t flags, const std::vector<std::string>& keyPieces);

// The low `count` bits of `value` in reverse order.
unsigned ReverseBits(unsigned value, int count);

// Protects (`protect`) or unprotects `data` for the current user, bound to `entropy` (its
// UTF-16 bytes with the terminator). False, with `result` empty, for empty data (without
// calling the system), a wrong entropy or a damaged blob.
bool DpapiProtect(bool protect, const std::wstring& entropy, const std::string& data, std::string& result);

// Base64 over the system's codec: `Base64Decode` takes text with line breaks and gives its
// bytes, empty when the text does not decode; `Base64Encode` gives one line.
std::vector<unsigned char> Base64Decode(const std::wstring& text);
std::string Base64Encode(const unsigned char* bytes, size_t count);

// The program's own Base64 for values in the local database: "\r\n" after every 76
// characters of full groups. `DecodeBase64` skips line breaks, reads any other character
// outside the alphabet as 0, and adds the number of bytes it produces to `counter`.
std::string EncodeBase64(const unsigned char* bytes, size_t count);
std::string DecodeBase64(const char* text, size_t length, size_t& counter);
