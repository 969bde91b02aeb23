/*
 * Checks a registry that keeps its seeded values in one file per root under the scratch home and
 * derives a few machine values from Linux files. Tests seed keys first and then read them through
 * the ordinary open, query and enumerate calls. The fixture's Read helper turns failures into
 * short texts such as "open:2", so one comparison shows both the step that failed and its status.
 * Some tests change the underlying files directly, to see how damaged or missing data is read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScratchHome.h"
#include "win32/Registry.h"
#include "win32/testing/Registry.h"
#include "win32/testing/SystemFacts.h"

namespace {

using namespace win32::testing;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Machine facts from fixtures, so that the test does not depend on the host.
        WriteFile("os-release",
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        WriteFile("machine-id", "0123456789abcdef0123456789ABCDEF\n");
        SetOsReleaseFile((home_.Root() / "os-release").string());
        SetMachineIdFile((home_.Root() / "machine-id").string());
    }
    // The two file paths are set outside the fixture and point into a scratch home that goes away
    // with it.
    void TearDown() override { ResetSystemFacts(); }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(home_.Root() / name) << text;
    }

    // The value as a string, or the status when the read fails.
    static std::wstring Read(HKEY root, const wchar_t* key, const wchar_t* name,
                             REGSAM access = KEY_QUERY_VALUE) {
        HKEY opened = nullptr;
        LSTATUS status = RegOpenKeyExW(root, key, 0, access | KEY_WOW64_64KEY, &opened);
        if (status != ERROR_SUCCESS)
            return L"open:" + std::to_wstring(status);
        DWORD type = 0;
        DWORD size = 0;
        // The first query passes no buffer and only learns the size in bytes; the second fills a
        // buffer of exactly that size.
        status = RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (status == ERROR_SUCCESS)
            status = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size);
        // Closed before the status is looked at, so that no return below leaks the handle.
        RegCloseKey(opened);
        if (status != ERROR_SUCCESS)
            return L"query:" + std::to_wstring(status);
        if (type != REG_SZ)
            return L"type:" + std::to_wstring(type);
        // Needs no length because the stored size of a string includes its terminator.
        return std::wstring(reinterpret_cast<const wchar_t*>(data.data()));
    }

    // Lists the direct children of a key by raising the index until the call fails. A key that
    // cannot be opened gives an empty list, the same as a key without children.
    static std::vector<std::wstring> SubKeys(HKEY root, const wchar_t* key) {
        std::vector<std::wstring> names;
        HKEY opened = nullptr;
        if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return names;
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            // Set anew on each pass, because the call replaces the capacity with the length of the
            // name it returned.
            DWORD length = 256;
            if (RegEnumKeyExW(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        RegCloseKey(opened);
        return names;
    }

    testsupport::ScratchHome home_;
};

TEST_F(RegistryTest, SeededValuesReadBackWithTheirTypes) {
    const wchar_t* key = L"SOFTWARE\\Clients\\StartMenuInternet\\Firefox\\shell\\open\\command";
    // Quotes, backslashes, non-ASCII characters and a line break all have a meaning or an encoding
    // in a text file, so they show whether the store escapes values properly.
    std::wstring tricky = L"\"C:\\Program Files\\火狐\\firefox.exe\"\nsecond line";
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, key, L"", tricky));
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, key, L"Name", L"first"));
    // Value names ignore case, so this overwrites "Name" instead of adding a second value. Key
    // paths are matched the same way further down.
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, key, L"name", L"replaced"));
    ASSERT_TRUE(SeedRegistryDword(HKEY_CURRENT_USER, key, L"Count", 10));

    // The value seeded under an empty name is the key's default value, which a null name reads.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, key, nullptr), tricky);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"software\\CLIENTS\\startmenuinternet\\firefox\\shell\\open\\command",
                   L"NAME"),
              L"replaced");
    // Type 4 is REG_DWORD. In the texts below, status 2 means not found, and the prefix tells
    // whether the key or the value was missing.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, key, L"Count"), L"type:4");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, key, L"Missing"), L"query:2");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"SOFTWARE\\Nowhere", L"Name"), L"open:2");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, key, L"Name"), L"open:2");  // roots are apart
    // The key opens, but without the right to query values, so the refusal (5, access denied)
    // comes from the query.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, key, L"Name", KEY_ENUMERATE_SUB_KEYS), L"query:5");
}

TEST_F(RegistryTest, QueryFollowsTheBufferContract) {
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, L"K", L"V", L"abc"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"K", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    wchar_t small[2];
    DWORD size = sizeof(small);
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    // "abc" and its terminator take 4 characters. The buffer holds 2, so the call fails but still
    // reports the full size in bytes.
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    // A data buffer without a size is refused, as the call could not know how much it may write.
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SubKeysAreListedAlphabeticallyIncludingKeysWithoutValues) {
    const std::wstring base = L"SOFTWARE\\Clients\\StartMenuInternet";
    ASSERT_TRUE(
        SeedRegistryString(HKEY_LOCAL_MACHINE, base + L"\\Google Chrome\\shell\\open\\command", L"", L"x"));
    ASSERT_TRUE(SeedRegistryKey(HKEY_LOCAL_MACHINE, base + L"\\firefox"));
    // Shares the text of the base path but not the separator after it, so a plain prefix match
    // would wrongly list it.
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, base + L" Extra", L"", L"not a child"));
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, base + L"\\IEXPLORE.EXE\\DefaultIcon", L"", L"x"));

    // The order ignores case: by character code, firefox would come after the two capitalised
    // names. Google Chrome was never seeded itself and exists only as part of a longer path.
    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE, base.c_str()),
              (std::vector<std::wstring>{L"firefox", L"Google Chrome", L"IEXPLORE.EXE"}));
    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE, (base + L"\\Google Chrome").c_str()),
              std::vector<std::wstring>{L"shell"});

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, base.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t name[4];
    DWORD length = 4;
    // The first name, firefox, needs 8 characters with its terminator and only 4 are offered.
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 4;
    // Three children have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MachineValuesComeFromLinuxFactsUnlessSeeded) {
    const wchar_t* version = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const wchar_t* cryptography = L"SOFTWARE\\Microsoft\\Cryptography";
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, version, L"ProductName"), L"Debian GNU/Linux 12 (bookworm)");
    // The 32 digits of machine-id are grouped 8-4-4-4-12 and put in lower case, although half of
    // them were written in capitals.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, cryptography, L"MachineGuid"),
              L"01234567-89ab-cdef-0123-456789abcdef");
    // The derived values exist under the machine root only.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, cryptography, L"MachineGuid"), L"open:2");

    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, cryptography, L"MachineGuid", L"seeded"));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, cryptography, L"MachineGuid"), L"seeded");

    // Removes the seeded value, which would otherwise go on hiding the derived one.
    ASSERT_TRUE(ClearRegistry(HKEY_LOCAL_MACHINE));
    WriteFile("machine-id", "not-a-machine-id\n");
    WriteFile("os-release", "NAME=Plain\nVERSION='1 (one)'\n");
    // A malformed id gives no value, and with nothing else in it the key itself is gone, so the
    // failure comes from the open. The product name falls back to NAME and VERSION, joined without
    // the quotes, when PRETTY_NAME is absent.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, cryptography, L"MachineGuid"), L"open:2");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, version, L"ProductName"), L"Plain 1 (one)");
}

// A store that is no file (a FIFO in its place) reads as empty at once instead of waiting.
TEST_F(RegistryTest, AStoreThatIsNoFileReadsAsEmpty) {
    // Nothing has been seeded yet, so the store's folder has to be made by hand.
    std::filesystem::create_directories(home_.Data() / "win32-registry");
    ASSERT_EQ(mkfifo((home_.Data() / "win32-registry" / "HKEY_CURRENT_USER.reg").c_str(), 0600), 0);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"Good", L"Kept"), L"open:2");
}

TEST_F(RegistryTest, DamagedLinesInTheFileAreSkipped) {
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, L"Good", L"Kept", L"yes"));
    // Seeding first creates the file, and the bad lines are then appended after the Good key.
    // "Late" is well formed but follows the broken header [Unclosed, so it must not be credited to
    // Good.
    std::ofstream(home_.Data() / "win32-registry" / "HKEY_CURRENT_USER.reg", std::ios::app)
        << "\"Broken\"=sz:\"unterminated\n\"Odd\"=dword:xyz\nnot a value\n[Unclosed\n\"Late\"=sz:\"z\"\n";
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"Good", L"Kept"), L"yes");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"Good", L"Broken"), L"query:2");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, L"Good", L"Late"), L"query:2");
}

}  // namespace
