/*
 * Checks the helpers for system identity, addresses, registry and folders against simulated facts
 * instead of those of the real machine. The fixture points the OS release and machine ID look-ups
 * at files in a scratch home and resets the simulation after each test; the tests then seed
 * registry values, versions or addresses before they call a helper. The machine GUID is the
 * exception to this reset, because it is kept for the life of the process. Hence the test that
 * needs it unreadable runs its check in a fresh process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/Paths.h"
#include "core/RegistryHelpers.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowScaling.h"
#include "support/ScratchHome.h"
#include "win32/testing/Registry.h"
#include "win32/testing/SystemFacts.h"

namespace {

using namespace win32::testing;

// Has to match the key GetOsName reads, or the seeded build and service pack values would not show
// up in its result.
const std::wstring kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

class SystemHelpersTest : public ::testing::Test {
protected:
    // Every test gets the same machine ID, so it does not matter which one in this process causes
    // the GUID to be read and kept.
    void SetUp() override {
        Write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        Write("machine-id", "00112233445566778899aabbccddeeff\n");
        SetOsReleaseFile(File("os-release"));
        SetMachineIdFile(File("machine-id"));
    }
    // The overrides outlive the fixture object and name files in home_, so they must be dropped
    // before the next test.
    void TearDown() override { ResetSystemFacts(); }

    // Builds the path only; the file need not exist, which the tests use to name missing files.
    std::string File(const std::string& name) const { return (home_.Root() / name).string(); }
    std::wstring WideFile(const std::string& name) const { return (home_.Root() / name).wstring(); }
    // Replaces an existing file, so a test can change a fact that SetUp wrote.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(home_.Root() / name) << text;
    }

    testsupport::ScratchHome home_;
};

TEST_F(SystemHelpersTest, OsNameJoinsFourRegistryFieldsEvenWhenSomeAreEmpty) {
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"BuildLabEx", L"6.1.0-18-amd64"));
    // The quotes around PRETTY_NAME are stripped. No service pack is seeded, yet its separator
    // stays, so the fields keep their positions.
    EXPECT_EQ(GetOsName(), L"10.0|Debian GNU/Linux 12 (bookworm)|6.1.0-18-amd64|");

    // An empty BuildLabEx counts as absent, which lets BuildLab fill the third field.
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"BuildLabEx", L""));
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"BuildLab", L"7601.win7sp1"));
    ASSERT_TRUE(SeedRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CSDVersion", L"Service Pack 1"));
    SetSystemVersion(6, 1);
    EXPECT_EQ(GetOsName(), L"6.1|Debian GNU/Linux 12 (bookworm)|7601.win7sp1|Service Pack 1");
}

TEST_F(SystemHelpersTest, WithoutAProductNameTheVersionTableNamesTheSystem) {
    // Without this file there is no product name, and the result is the bare table name with no
    // separators.
    SetOsReleaseFile(File("missing"));
    struct Case {
        DWORD major, minor;
        BYTE productType;
        WORD architecture;
        const wchar_t* name;
    };
    // The number alone is not always enough. For 5.2 the architecture decides: with the same
    // workstation type, AMD64 gives XP x64 and INTEL gives Server 2003. Versions 10.0 and 6.3 keep
    // their desktop names even for the server type, and an unlisted version gives "UnKnown".
    const Case cases[] = {
        {10, 0, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows 10"},
        {6, 3, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows 8.1"},
        {6, 1, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows 7"},
        {6, 1, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows Server 2008 R2"},
        {5, 2, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_AMD64,
         L"Microsoft Windows XP Professional x64 Edition"},
        {5, 2, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows Server 2003"},
        {5, 1, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows XP"},
        {4, 0, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_INTEL, L"UnKnown"},
    };
    for (const Case& c : cases) {
        SetSystemVersion(c.major, c.minor, c.productType, c.architecture);
        EXPECT_EQ(GetOsName(), c.name) << c.major << "." << c.minor;
    }
}

TEST_F(SystemHelpersTest, VersionClassDecidesTheScalingRule) {
    struct Case {
        DWORD major, minor;
        int versionClass;
    };
    // 5.0, 6.3 and 10.0 all give 0, so 0 does not mean "older than the rest" and the classes
    // cannot be compared as an order of versions.
    for (Case c : {Case{5, 0, 0}, Case{5, 1, 2}, Case{5, 2, 3}, Case{6, 0, 4}, Case{6, 1, 5}, Case{6, 2, 6},
                   Case{6, 3, 0}, Case{10, 0, 0}}) {
        SetSystemVersion(c.major, c.minor);
        EXPECT_EQ(GetWinVersionClass(), c.versionClass) << c.major << "." << c.minor;
    }
    SetSystemVersion(10, 0, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_IA64);
    EXPECT_TRUE(Is64BitOs());
    SetSystemVersion(10, 0, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_INTEL);
    EXPECT_FALSE(Is64BitOs());

    struct Dpi {
        int monitor, window;
    };
    // Up to 192 the value is kept, even 120, which is no multiple of 48. Above that it goes up to
    // the next multiple: 216 is 4.5 * 48 and becomes 5 * 48 = 240. The result stops at 336, so 480
    // gives 336.
    for (Dpi d : {Dpi{96, 96}, Dpi{120, 120}, Dpi{144, 144}, Dpi{192, 192}, Dpi{216, 240}, Dpi{264, 288},
                  Dpi{312, 336}, Dpi{336, 336}, Dpi{480, 336}})
        EXPECT_EQ(ScaledWindowDpi(d.monitor), d.window) << d.monitor;
}

TEST_F(SystemHelpersTest, MachineGuidIsReadOncePerProcessAndPrintsNothing) {
    ::testing::internal::CaptureStdout();
    // The 32 hex digits of the file come back in upper case, grouped 8-4-4-4-12.
    EXPECT_EQ(GetMachineGuid(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    // Many calls, so that a second clock reading would soon fall into another millisecond.
    for (int i = 0; i < 2000; ++i) {
        std::wstring id;
        // The return value is the time stamp alone; the full ID, stamp plus GUID, goes out through
        // the argument.
        std::wstring stamp = MakeRequestId(id);
        ASSERT_EQ(id, stamp + L"_00112233-4455-6677-8899-AABBCCDDEEFF");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    std::string agent = GetUserAgent();
    EXPECT_EQ(agent, "Orsen/3.13.2 (" + WideToAnsi(GetOsName()) + ")");

    // The machine's identity does not change while the program runs: it is not read again.
    Write("machine-id", "short\n");
    // A second read would find the short text and give an empty GUID, as the next test shows.
    EXPECT_EQ(GetMachineGuid(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    std::wstring id;
    // The comparison takes id by reference and runs after both arguments are evaluated, so it sees
    // the value the call has just filled in.
    EXPECT_EQ(MakeRequestId(id) + L"_00112233-4455-6677-8899-AABBCCDDEEFF", id);
}

TEST_F(SystemHelpersTest, AMachineGuidThatCannotBeReadIsEmpty) {
    // Has to precede the death test: in the "threadsafe" style the child runs this test again from
    // the start, SetUp included, and so writes the short ID before its first read.
    Write("machine-id", "short\n");
    // A process of its own, started afresh, since this one may have read the GUID already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the GUID is empty and the request ID is still the stamp with
    // a bare underscore after it.
    EXPECT_EXIT(
        {
            std::wstring id;
            const bool empty = GetMachineGuid().empty() && MakeRequestId(id) + L"_" == id;
            std::_Exit(empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SystemHelpersTest, LocalIPv6AddressIsTheFirstGlobalOne) {
    struct Case {
        std::vector<std::string> addresses;
        std::string expected;
    };
    // Link-local addresses (fe80 up to febf), loopback and IPv4-mapped ones are passed over, and
    // the first one left is written out as eight groups of four digits. Unique local fd12
    // addresses count too. If nothing is left, the result is empty.
    const Case cases[] = {
        {{"fe80::1", "::1", "::ffff:10.0.0.1", "febf::2", "2001:db8::1", "2001:db8::2"},
         "2001:0db8:0000:0000:0000:0000:0000:0001"},
        {{"fec0::a:b"}, "fec0:0000:0000:0000:0000:0000:000a:000b"},  // site-local counts
        {{"fd12:3456::1"}, "fd12:3456:0000:0000:0000:0000:0000:0001"},
        {{"fe80::1", "::1"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetHostIPv6Addresses(c.addresses));
        EXPECT_EQ(GetLocalIPv6Address(), c.expected);
    }
}

TEST_F(SystemHelpersTest, InstalledBrowsersPreferTheCurrentUsersEntry) {
    // Empty files are enough, since only their existence matters. The Sogou path is left out, so
    // that its registry entry points at nothing.
    for (const char* name : {"chrome-user", "chrome-machine", "firefox", "iexplore"})
        Write(name, "");
    const std::wstring list = L"SOFTWARE\\Clients\\StartMenuInternet\\";
    const std::wstring command = L"\\shell\\open\\command";
    // The empty value name stands for the key's default value, where the open command is stored.
    auto seed = [&](HKEY root, const std::wstring& browser, const std::wstring& value) {
        ASSERT_TRUE(SeedRegistryString(root, list + browser + command, L"", value));
    };
    seed(HKEY_CURRENT_USER, L"Google Chrome", L"\"" + WideFile("chrome-user") + L"\"");
    seed(HKEY_LOCAL_MACHINE, L"Google Chrome", WideFile("chrome-machine"));
    // Only the part between the quotes is the program; the argument after it must not end up in
    // the path.
    seed(HKEY_LOCAL_MACHINE, L"Firefox-308046B0AF4A39CB", L"\"" + WideFile("firefox") + L"\" -osint");
    seed(HKEY_LOCAL_MACHINE, L"SogouExplorer.exe", WideFile("sogou-not-installed"));
    seed(HKEY_LOCAL_MACHINE, L"IEXPLORE.EXE", WideFile("iexplore"));

    std::map<std::wstring, std::wstring> browsers;
    // The current user goes first because the second call does not overwrite a name already in the
    // map: Google keeps chrome-user.
    GetInstalledBrowsers(HKEY_CURRENT_USER, browsers);
    GetInstalledBrowsers(HKEY_LOCAL_MACHINE, browsers);
    // Sogou is missing because its file does not exist, while IEXPLORE.EXE is left out although
    // its file does.
    EXPECT_EQ(browsers, (std::map<std::wstring, std::wstring>{{L"Google", WideFile("chrome-user")},
                                                              {L"Firefox", WideFile("firefox")}}));

    // With the map emptied, the machine-wide entry is no longer hidden by the user's.
    browsers.clear();
    GetInstalledBrowsers(HKEY_LOCAL_MACHINE, browsers);
    EXPECT_EQ(browsers[L"Google"], WideFile("chrome-machine"));  // unquoted: used as it stands
}

TEST_F(SystemHelpersTest, RegistryReadsGiveOnlyPlainStrings) {
    ASSERT_TRUE(SeedRegistryString(HKEY_CURRENT_USER, L"Software\\A", L"Text", L"value"));
    ASSERT_TRUE(SeedRegistryDword(HKEY_CURRENT_USER, L"Software\\A", L"Number", 7));
    ASSERT_TRUE(SeedRegistryMultiString(HKEY_CURRENT_USER, L"Software\\A", L"List", {L"a", L"b"}));
    ASSERT_TRUE(SeedRegistryKey(HKEY_CURRENT_USER, L"Software\\A\\Child"));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, L"Software\\A", L"Text"), L"value");
    // A number, a list and a missing key all give an empty string, so a caller cannot tell them
    // apart.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, L"Software\\A", L"Number"), L"");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, L"Software\\A", L"List"), L"");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, L"Software\\B", L"Text"), L"");
    EXPECT_EQ(EnumRegSubKeys(HKEY_CURRENT_USER, L"Software\\A"), std::vector<std::wstring>{L"Child"});
    EXPECT_TRUE(EnumRegSubKeys(HKEY_CURRENT_USER, L"Software\\B").empty());
}

TEST_F(SystemHelpersTest, FoldersLieUnderTheRoamingFolderAndAreCreatedOneLevelDeep) {
    const std::filesystem::path data = home_.Data();
    EXPECT_EQ(GetRoamingAppDataDir(), data.wstring());
    EXPECT_EQ(GetDocumentsDir(), (home_.Root() / "documents").wstring());

    // The path is returned even though nothing was created: hlvSDK itself is missing, and only the
    // last level is ever made.
    EXPECT_EQ(GetAppDataSubdir(L"hlvSDK\\data"), (data / "hlvSDK/data").wstring());
    EXPECT_FALSE(std::filesystem::exists(data / "hlvSDK"));
    // This call creates OrsenTest, which the next one needs as the parent of logs.
    EXPECT_EQ(GetAppDataSubdir(L"OrsenTest"), (data / "OrsenTest").wstring());
    EXPECT_EQ(GetAppDataSubdir(L"OrsenTest\\logs\\"), (data / "OrsenTest/logs/").wstring());
    EXPECT_TRUE(std::filesystem::is_directory(data / "OrsenTest" / "logs"));

    // A folder that already exists counts as success; one whose parent is missing does not.
    EXPECT_TRUE(EnsureDirectory((data / "OrsenTest").wstring()));
    EXPECT_FALSE(EnsureDirectory((data / "a" / "b").wstring()));

    // Narrow paths are UTF-8: also characters code page 936 lacks name their folder.
    for (const char* name : {"中文", "\xF0\x9F\x99\x82\xC3\xB0"}) {  // Chinese; an emoji and "ð"
        std::string nested = (home_.Root() / "a" / name / "b").string();
        EXPECT_FALSE(PathExistsA(nested)) << name;
        // Makes all missing levels, unlike EnsureDirectory. On the second pass "a" is already
        // there, which is no failure.
        EXPECT_TRUE(CreateDirectoryRecursiveA(nested)) << name;
        EXPECT_TRUE(PathExistsA(nested)) << name;
        EXPECT_TRUE(std::filesystem::is_directory(home_.Root() / "a" / name / "b")) << name;
        EXPECT_EQ(Utf8Path(Utf8ToWide(nested)), nested);
    }
    // True for a folder as well, so this does not prove that a path is a regular file.
    EXPECT_TRUE(FileExists((home_.Root() / "a").wstring()));
}

TEST_F(SystemHelpersTest, ExeDirHasNoTrailingSeparator) {
    struct Case {
        const wchar_t* module;
        const wchar_t* folder;
    };
    // A program directly below the root gives an empty string, not "/", and so does a bare name
    // without a folder.
    for (Case c :
         {Case{L"/opt/halvo/OrsenTest", L"/opt/halvo"}, Case{L"/OrsenTest", L""}, Case{L"OrsenTest", L""}}) {
        SetModulePath(c.module);
        EXPECT_EQ(GetExeDir(), c.folder) << c.module;
    }
}

}  // namespace
