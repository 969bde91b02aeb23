#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchHome.h"
#include "win32/Error.h"
#include "win32/Files.h"
#include "win32/Module.h"
#include "win32/SystemInfo.h"
#include "win32/testing/SystemFacts.h"

namespace {

using namespace win32::testing;

class SystemInfoTest : public ::testing::Test {
protected:
    // TearDown runs before home_ is destroyed, so a DMI folder set inside the scratch home is
    // given up before that folder is deleted.
    void TearDown() override { ResetSystemFacts(); }
    testsupport::ScratchHome home_;
};

TEST_F(SystemInfoTest, VersionQueriesReportWindows10UnlessATestChoosesAnother) {
    OSVERSIONINFOEXW info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOW wrongSize;
    // The structure claims the size of the larger EX variant. The call has to refuse it, because
    // filling in that many bytes would write past its end.
    wrongSize.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    EXPECT_FALSE(GetVersionExW(&wrongSize));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // One setting feeds three separate queries: the version numbers, the native processor
    // architecture and the product type are each read through a different call below.
    SetSystemVersion(5, 2, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_IA64);
    DWORD major = 0, minor = 0, build = 0;
    RtlGetNtVersionNumbers(&major, &minor, &build);
    EXPECT_EQ(major, 5u);
    EXPECT_EQ(minor, 2u);
    SYSTEM_INFO system;
    GetNativeSystemInfo(&system);
    EXPECT_EQ(system.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_IA64);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.wProductType, VER_NT_SERVER);
}

TEST_F(SystemInfoTest, UserInterfaceLanguageFollowsTheLocale) {
    struct Case {
        const char* locale;
        LANGID expected;
    };
    // The four Chinese locales have their own language ids, with or without an encoding suffix;
    // French and C both fall back to 1033.
    for (Case c : {Case{"zh_CN.UTF-8", 2052}, Case{"zh_TW.UTF-8", 1028}, Case{"zh_HK", 3076},
                   Case{"zh_SG.GBK", 4100}, Case{"fr_FR.UTF-8", 1033}, Case{"C", 1033}}) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << c.locale;
    }
    // With LC_ALL gone, 3076 can come only from the explicit choice on the next line.
    unsetenv("LC_ALL");
    SetUserDefaultUILanguage(3076);
    EXPECT_EQ(GetUserDefaultUILanguage(), 3076);
}

TEST_F(SystemInfoTest, ModulePathIsTheExecutableAndHonoursTheBuffer) {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    // The returned length excludes the terminator, so it is the exact string length. The expected
    // name is that of this test program and must change along with it.
    EXPECT_EQ(std::filesystem::path(std::wstring(path, length)).filename(), "win32_systeminfo_test");

    SetModulePath(L"/opt/好/OrsenTest");
    wchar_t small[8];
    // The path has 16 wide characters. A buffer of 8 takes the first 7 and a terminator, and the
    // call returns the buffer size to signal the cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), L"/opt/好/");
    char narrow[MAX_PATH];
    // The narrow form is GBK, where 好 takes two bytes, so the length is 17 instead of 16.
    EXPECT_EQ(GetModuleFileNameA(nullptr, narrow, MAX_PATH), 17u);
    EXPECT_EQ(std::string(narrow), "/opt/\xBA\xC3/OrsenTest");
}

TEST_F(SystemInfoTest, FileCallsReportWhatWindowsWould) {
    const std::wstring folder = (home_.Root() / "one").wstring();
    // This must come before the parent is created: a missing parent is reported as a path error,
    // and the call does not create it on the way.
    EXPECT_FALSE(CreateDirectoryW((folder + L"/two").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

    const std::wstring file = folder + L"/日志.log";
    std::ofstream(home_.Root() / "one" / "日志.log") << "x";
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(PathFileExistsW(file.c_str()));
    EXPECT_FALSE(DeleteFileW(folder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    wchar_t shortPath[MAX_PATH];
    // The short path is the long path unchanged. On success the length excludes the terminator;
    // with a buffer of 3 the call returns the size needed, terminator included, hence the + 1.
    EXPECT_EQ(GetShortPathNameW(file.c_str(), shortPath, MAX_PATH), file.size());
    EXPECT_EQ(std::wstring(shortPath), file);
    EXPECT_EQ(GetShortPathNameW(file.c_str(), shortPath, 3), file.size() + 1);

    EXPECT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetShortPathNameW(file.c_str(), shortPath, MAX_PATH), 0u);
}

TEST_F(SystemInfoTest, LinuxFactsCanBeChosenByTests) {
    ASSERT_TRUE(SetHostIPv6Addresses({"fe80::1", "2001:db8::1"}));
    auto addresses = win32::facts::HostIPv6Addresses();
    ASSERT_EQ(addresses.size(), 2u);
    // Addresses are held as bytes in network order, so 2001:db8::1 starts with 0x20 and ends with
    // 0x01.
    EXPECT_EQ(addresses[1][0], 0x20);
    EXPECT_EQ(addresses[1][15], 0x01);
    EXPECT_FALSE(SetHostIPv6Addresses({"not an address"}));

    std::filesystem::create_directories(home_.Root() / "dmi");
    std::ofstream(home_.Root() / "dmi" / "sys_vendor") << "Example Corp  \n";
    SetDmiFolder((home_.Root() / "dmi").string());
    // Trailing blanks and the newline are trimmed from the value, and an absent entry reads as an
    // empty string.
    EXPECT_EQ(win32::facts::DmiValue("sys_vendor"), "Example Corp");
    EXPECT_EQ(win32::facts::DmiValue("product_name"), "");
    // This path would lead back to the file just read, so the empty answer shows that the name
    // itself is refused.
    EXPECT_EQ(win32::facts::DmiValue("../dmi/sys_vendor"), "");
}

}  // namespace
