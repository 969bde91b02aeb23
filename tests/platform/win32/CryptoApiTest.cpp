/*
 * Exercises base64 conversion, code page conversion and per-user data protection through their
 * Windows-style calls. The conversion tests ask for a size with a null buffer, offer too little
 * room and read the error code right after the refusal. The protection test seals a secret under
 * one home folder and then points HALVO_HOME at others, which changes the key the calls find. Its
 * steps therefore depend on their order, and the sealed blob has to live until the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchHome.h"
#include "win32/CodePage.h"
#include "win32/CryptString.h"
#include "win32/DataProtection.h"
#include "win32/Error.h"

namespace {

namespace fs = std::filesystem;

TEST(CryptoApiTest, Base64CallsFollowTheirBufferContracts) {
    // A 64-character line holds 48 bytes, so 49 force a second line, where the last byte becomes
    // four characters with padding.
    BYTE bytes[49];
    for (int i = 0; i < 49; ++i)
        bytes[i] = static_cast<BYTE>(i);
    DWORD length = 0;
    ASSERT_TRUE(CryptBinaryToStringA(bytes, 49, CRYPT_STRING_BASE64, nullptr, &length));
    EXPECT_EQ(length, 64u + 2 + 4 + 2 + 1);  // a full line, a short line, each with CRLF, and the terminator
    char small[10];
    DWORD room = sizeof(small);
    EXPECT_FALSE(CryptBinaryToStringA(bytes, 49, CRYPT_STRING_BASE64, small, &room));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // The refused call was given room, so length still holds the 73 from the size query.
    std::string text(length, '\0');
    ASSERT_TRUE(CryptBinaryToStringA(bytes, 49, CRYPT_STRING_BASE64, text.data(), &length));
    // The size query counts the terminator and a conversion that succeeds does not: 73 goes in, 72
    // comes back.
    EXPECT_EQ(length, 72u);
    EXPECT_EQ(text.substr(64, 2), "\r\n");
    EXPECT_EQ(text.substr(70, 2), "\r\n");

    std::wstring wide(text.begin(), text.begin() + length);
    DWORD size = 0;
    ASSERT_TRUE(CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(size, 49u);
    BYTE back[49];
    // A separate variable keeps the 49 in size for the call that is meant to succeed.
    DWORD tooSmall = 10;
    EXPECT_FALSE(
        CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, back, &tooSmall, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    ASSERT_TRUE(CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, back, &size, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(back, bytes, 49), 0);
    // The text is checked even when only a size is asked for: '!' is outside the base64 alphabet.
    EXPECT_FALSE(CryptStringToBinaryW(L"QQ=!", 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(CryptoApiTest, CodePageCallsSizeConvertAndReportStrictFailures) {
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);  // with the terminator
    // A length of -1 includes the terminator, so "ab" needs three units and two are refused.
    wchar_t two[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, two, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 0xC3 opens a two-byte UTF-8 sequence and the input ends there, which the strict flag turns
    // into an error.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    BOOL usedDefault = FALSE;
    char out[8] = {};
    // The source length is 2 because one wchar_t holds the whole emoji. Code page 936 has no such
    // character, so "#" takes its place and usedDefault is set.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\U0001F600", 2, out, sizeof(out), "#", &usedDefault), 2);
    EXPECT_EQ(std::string(out, 2), "a#");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(
        WideCharToMultiByte(CP_OEMCP, WC_ERR_INVALID_CHARS, L"\U0001F600", 1, nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(GetOEMCP(), 936u);
}

TEST(CryptoApiTest, ProtectedDataOpensOnlyWithTheUsersOwnKey) {
    testsupport::ScratchHome scratch;
    const fs::path& home = scratch.Root();
    std::string secret = "secret", salt = "salt";
    // The blobs point into the two strings and count their bytes without a terminator, so the
    // strings must outlive them.
    DATA_BLOB in{6, reinterpret_cast<BYTE*>(secret.data())};
    DATA_BLOB entropy{4, reinterpret_cast<BYTE*>(salt.data())};
    DATA_BLOB sealed;
    ASSERT_TRUE(
        CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed));
    DATA_BLOB opened;
    // Starting from a non-null value proves that the call itself wrote the null, as the blob was
    // sealed without a description.
    LPWSTR description = reinterpret_cast<LPWSTR>(1);
    ASSERT_TRUE(CryptUnprotectData(&sealed, &description, &entropy, nullptr, nullptr, 0, &opened));
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(opened.pbData), opened.cbData), secret);
    LocalFree(opened.pbData);

    // The pointer is valid, so the zero length alone causes the refusal.
    DATA_BLOB empty{0, reinterpret_cast<BYTE*>(secret.data())};
    EXPECT_FALSE(CryptProtectData(&empty, nullptr, nullptr, nullptr, nullptr, 0, &opened));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Another user's key (here: another folder's) cannot open the blob.
    fs::path other = home / "other";
    // Blob and entropy are the same as in the call that worked, which leaves the folder as the
    // only difference.
    setenv("HALVO_HOME", other.c_str(), 1);
    EXPECT_FALSE(CryptUnprotectData(&sealed, nullptr, &entropy, nullptr, nullptr, 0, &opened));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

    // A key file others can read is refused rather than used.
    fs::path loose = home / "loose";
    fs::create_directories(loose / "data" / "Protect");
    std::ofstream(loose / "data" / "Protect" / "master.key", std::ios::binary) << std::string(32, 'k');
    fs::permissions(loose / "data" / "Protect" / "master.key",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    setenv("HALVO_HOME", loose.c_str(), 1);
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &opened));

    // So is a FIFO in its place, at once: no writer is awaited.
    fs::path piped = home / "piped";
    fs::create_directories(piped / "data" / "Protect");
    // By default, opening a FIFO for reading blocks until a writer appears, so a plain open would
    // hang the test here. Mode 0600 rules out the permissions as the reason for the refusal.
    ASSERT_EQ(mkfifo((piped / "data" / "Protect" / "master.key").c_str(), 0600), 0);
    setenv("HALVO_HOME", piped.c_str(), 1);
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &opened));

    LocalFree(sealed.pbData);
}

}  // namespace
