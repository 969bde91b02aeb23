/*
 * Exercises reading, listing, writing and deleting INI entries through the profile calls, wide and
 * narrow. Tests put raw bytes into a scratch folder, make the calls on that path and compare
 * either the returned buffer and count or the whole file afterwards. Comparing the whole file
 * shows that an edit leaves unrelated lines alone. The last test puts things that are no INI file
 * at the path and checks that they are neither read nor replaced.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/LogCapture.h"
#include "support/ScratchHome.h"
#include "win32/Error.h"
#include "win32/Ini.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    std::wstring Path(const char* name) const { return (home_.Root() / name).wstring(); }
    std::string Contents(const char* name) const { return testsupport::ReadFileBytes(home_.Root() / name); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next call reads it.
    void Write(const char* name, const std::string& text) const {
        std::ofstream(home_.Root() / name, std::ios::binary) << text;
    }

    testsupport::ScratchHome home_;
};

TEST_F(IniTest, ReadsValuesTheWayWindowsDoes) {
    // The text mixes a byte order mark, both line endings, a repeated key and a repeated section,
    // so that each case below can single out one rule.
    Write("a.ini",
          "\xEF\xBB\xBF; comment\r\n"
          "[Local]\r\n"
          "  Language = zh-CN  \r\n"
          "Quoted=\"  spaced  \"\n"
          "Single='x'\n"
          "Half=\"open\n"
          ";Hidden=1\n"
          "Empty=\n"
          "Language=second\n"
          "Long=0123456789\n"
          "Wide=中文\n"
          "[local]\n"
          "Other=in the second section of the same name\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* fallback;
        // Counted in characters with the terminator: "Long" read with size 10 yields the nine
        // characters 012345678.
        DWORD size;
        std::wstring expected;
    };
    // The first of two equal keys wins, and so does the first of two equal sections. Only a
    // matched pair of quotes is removed. A key with an empty value yields the empty text, not the
    // fallback, while a fallback that is used loses its trailing blanks.
    const Case cases[] = {
        {L"Local", L"Language", L"Error", 10, L"zh-CN"},
        {L"LOCAL", L"language", L"Error", 10, L"zh-CN"},
        {L"Local", L"Quoted", L"", 20, L"  spaced  "},
        {L"Local", L"Single", L"", 20, L"x"},
        {L"Local", L"Half", L"", 20, L"\"open"},
        {L"Local", L"Hidden", L"none", 20, L"none"},
        {L"Local", L"Empty", L"fallback", 20, L""},
        {L"Local", L"Long", L"", 10, L"012345678"},
        {L"Local", L"Wide", L"", 10, L"中文"},
        {L"Local", L"Other", L"first section only  ", 40, L"first section only"},
        {L"Local", L"Missing", nullptr, 10, L""},
        {L"Nowhere", L"Language", L"Error", 10, L"Error"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[64];
        DWORD copied =
            GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, c.size, Path("a.ini").c_str());
        EXPECT_EQ(std::wstring(buffer), c.expected) << c.key;
        EXPECT_EQ(copied, c.expected.size()) << c.key;
    }
    wchar_t buffer[10];
    EXPECT_EQ(GetPrivateProfileStringW(L"Local", L"Language", L"Error", buffer, 10, Path("none.ini").c_str()),
              5u);
    EXPECT_EQ(std::wstring(buffer), L"Error");
}

TEST_F(IniTest, ListsSectionsAndKeys) {
    Write("a.ini", "[One]\na=1\nb=2\n[Two]\n");
    wchar_t buffer[16];
    // A null section lists the section names, each closed by a zero, with one more zero after the
    // last. The count leaves out that final zero: 8 here, hence copied + 1. The expected text
    // needs an explicit length, or it would stop at its first zero.
    DWORD copied = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 16, Path("a.ini").c_str());
    EXPECT_EQ(std::wstring(buffer, copied + 1), std::wstring(L"One\0Two\0\0", 9));
    copied = GetPrivateProfileStringW(L"one", nullptr, L"", buffer, 16, Path("a.ini").c_str());
    EXPECT_EQ(std::wstring(buffer, copied + 1), std::wstring(L"a\0b\0\0", 5));
    // Two of the five places go to the closing zeros, so the list is cut to three characters, just
    // enough for "One".
    copied = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 5, Path("a.ini").c_str());
    EXPECT_EQ(copied, 3u);
    EXPECT_EQ(std::wstring(buffer, 5), std::wstring(L"One\0\0", 5));
}

TEST_F(IniTest, WritesKeepTheRestOfTheFile) {
    const std::wstring path = Path("w.ini");
    // Neither the file nor the section exists yet, and the write creates both.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Local", L"Language", L"en-US", path.c_str()));
    EXPECT_EQ(Contents("w.ini"), "[Local]\nLanguage=en-US\n");

    Write("w.ini", "; keep me\n[Local]\nlanguage = zh-CN\n\n[Other]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileStringW(L"LOCAL", L"Language", L"zh-TW", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Local", L"Added", L"v", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"New", L"k", L"line\nInjected=1", path.c_str()));
    // The section header keeps its spelling, while the key line is rewritten in the caller's.
    // "Added" goes after the section's last key, ahead of the blank line. The value is cut at its
    // line break, so it cannot add a line of its own.
    EXPECT_EQ(Contents("w.ini"),
              "; keep me\n[Local]\nLanguage=zh-TW\nAdded=v\n\n[Other]\nx=1\n[New]\nk=line\n");

    // A null value deletes the key, and a null key deletes the whole section. The blank line
    // before [Other] belongs to [Local] and stays.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Local", L"Added", nullptr, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Other", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Contents("w.ini"), "; keep me\n[Local]\nLanguage=zh-TW\n\n[New]\nk=line\n");

    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(L"Local", L"k", L"v", Path("missing/w.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(IniTest, NarrowCallsSpeakCodePage936) {
    const std::string path = (home_.Root() / "a.ini").string();
    const char* chinese = "\xD6\xD0\xCE\xC4";  // 中文 in code page 936
    ASSERT_TRUE(WritePrivateProfileStringA("Local", "RecordingSettings", chinese, path.c_str()));
    // The caller passes code page 936 bytes, but the file holds the same text in UTF-8.
    EXPECT_EQ(Contents("a.ini"), "[Local]\nRecordingSettings=中文\n");

    char buffer[10];
    // Narrow calls count bytes, so two characters give 4.
    EXPECT_EQ(GetPrivateProfileStringA("Local", "RecordingSettings", "", buffer, 10, path.c_str()), 4u);
    EXPECT_EQ(std::string(buffer), chinese);
    // A cut never splits a double-byte character.
    EXPECT_EQ(GetPrivateProfileStringA("Local", "RecordingSettings", "", buffer, 4, path.c_str()), 2u);
    // Size 4 leaves three bytes for text. The third would be the first half of the second
    // character, so the cut moves back to two.
    EXPECT_EQ(std::string(buffer), "\xD6\xD0");
}

// Something at the path that is no INI file (a FIFO, a device, a huge file) reads as missing
// at once, with one log line, and a write leaves it as it is.
TEST_F(IniTest, WhatIsNoIniFileReadsAsMissingAndIsNeverReplaced) {
    ASSERT_EQ(mkfifo(home_.File("fifo.ini").c_str(), 0600), 0);
    // This device never reaches an end of file, so reading it to the end would not finish.
    std::filesystem::create_symlink("/dev/zero", home_.Root() / "zero.ini");
    Write("huge.ini", "[Local]\nLanguage=zh-TW\n");
    // The file grows to 2 GiB behind a valid entry, so getting the fallback shows that zh-TW was
    // not read from it.
    std::filesystem::resize_file(home_.Root() / "huge.ini", 2ull << 30);
    for (const char* name : {"fifo.ini", "zero.ini", "huge.ini"}) {
        SCOPED_TRACE(name);
        // A capture for each name keeps the counts apart: one line for the read and one for the
        // write make two.
        testsupport::LogCapture log;
        wchar_t value[10] = {};
        EXPECT_EQ(GetPrivateProfileStringW(L"Local", L"Language", L"Error", value, 10, Path(name).c_str()),
                  5u);
        EXPECT_EQ(std::wstring(value), L"Error");
        EXPECT_FALSE(WritePrivateProfileStringW(L"Local", L"Language", L"en-US", Path(name).c_str()));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        const std::string text = log.Text();
        EXPECT_NE(text.find("INI file " + home_.File(name)), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;  // one a call
    }
    EXPECT_EQ(std::filesystem::status(home_.Root() / "fifo.ini").type(), std::filesystem::file_type::fifo);
    // status() follows links and is_symlink() does not, so this would notice a write that swapped
    // the link for a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(home_.Root() / "zero.ini"));
    EXPECT_EQ(std::filesystem::file_size(home_.Root() / "huge.ini"), 2ull << 30);
}

}  // namespace
