/*
 * Checks how language files are parsed, how the interface language is chosen and how small
 * settings are stored. Files are written into a scratch home, and the system language and module
 * path are set through test hooks that TearDown resets. Since a process keeps the language it
 * first finds, tests of that choice fork a child, which inherits the prepared state and sends its
 * answer back through a pipe. The last tests read the shipped language files and the default
 * configuration.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "core/DefaultConfig.h"
#include "core/Language.h"
#include "core/LanguageTable.h"
#include "core/Text.h"
#include "support/LogCapture.h"
#include "support/ScratchHome.h"
#include "win32/testing/SystemFacts.h"

namespace {

namespace fs = std::filesystem;

// The language is fixed for a process once found, so each choice is made in a child.
std::string InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string answer = body();
        ssize_t ignored = write(pipeEnds[1], answer.data(), answer.size());
        (void)ignored;
        // Leaves without running exit handlers or flushing buffers inherited from the parent, and
        // keeps the child from going on with the rest of the tests.
        _exit(0);
    }
    // The parent has to drop its own write end, or read would never report the end of the data.
    close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    ssize_t got = 0;
    // Reads to the end before waiting: a child with more to say than the pipe holds would block in
    // write and never exit.
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        answer.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A crash or a failed exit in the child becomes a text that no test expects, so it shows up as
    // a mismatch.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { win32::testing::ResetSystemFacts(); }

    // Binary mode keeps the bytes as given, which the cases with invalid UTF-8 and a bare carriage
    // return rely on.
    void Write(const fs::path& file, const std::string& text) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path UserFolder() const { return home_.Data() / "OrsenTest"; }
    void Configure(const std::string& text) const { Write(UserFolder() / "config.ini", text); }
    std::string Path(const std::string& name) const { return (home_.Root() / name).string(); }

    testsupport::ScratchHome home_;
};

// The values are raw strings, so the backslashes reach the file as written. In the second item
// "\\n" becomes one backslash followed by a plain n, not a line break, and the unknown "\x" stays
// as it is, like a single backslash at the end.
TEST_F(LanguageTest, ValuesAreUnescapedAfterEntities) {
    Write(home_.Root() / "a.lang",
          "<Texts>\n"
          R"(<Item key="newline" value="a\nb"/>)"
          R"(<Item key="others" value="t\tr\r\\n \x"/>)"
          R"(<Item key="trailing" value="end\"/>)"
          R"(<Item key="entities" value="&lt;&amp;&#x4E2D;&quot;"/>)"
          R"(<Item key="chinese" value="会议  开始"/>)"
          "</Texts>");
    LanguageTable table;
    table.Load(Path("a.lang"));
    EXPECT_EQ(table.Lookup("newline"), L"a\nb");
    EXPECT_EQ(table.Lookup("others"), L"t\tr\r\\n \\x");
    EXPECT_EQ(table.Lookup("trailing"), L"end\\");
    EXPECT_EQ(table.Lookup("entities"), L"<&中\"");
    EXPECT_EQ(table.Lookup("chinese"), L"会议  开始");
    EXPECT_EQ(table.Lookup("absent"), L"");
}

// The element before the first Item is skipped, but after it the element name no longer matters:
// Other is read too. An entry without a value, or with bytes that are not UTF-8, looks up as
// empty.
TEST_F(LanguageTest, ReadingStartsAtTheFirstItemAndTheLastDuplicateWins) {
    Write(home_.Root() / "a.lang",
          "<?xml version=\"1.0\"?><Any>"
          R"(<Early key="early" value="skipped"/>)"
          R"(<Item key="k" value="first"/>)"
          R"(<Other key="other" value="read"/>)"
          R"(<Item value="no key"/><Item key="novalue"/>)"
          "<Item key=\"bad\" value=\"\xFF\xFE\"/>"
          R"(<Item key="k" value="second"/>)"
          "</Any>");
    LanguageTable table;
    table.Load(Path("a.lang"));
    EXPECT_EQ(table.Lookup("early"), L"");
    EXPECT_EQ(table.Lookup("other"), L"read");
    EXPECT_EQ(table.Lookup("k"), L"second");
    EXPECT_EQ(table.Lookup("novalue"), L"");
    EXPECT_EQ(table.Lookup("bad"), L"");

    // A broken or missing file leaves what the table holds.
    Write(home_.Root() / "broken.lang", "<Any><Item key=\"k\" value=\"third\"></Any>");
    // The Item in this file is never closed, so its "third" must not replace the value already
    // held.
    table.Load(Path("broken.lang"));
    table.Load(Path("missing.lang"));
    EXPECT_EQ(table.Lookup("k"), L"second");
}

// A language file or config.ini that is no such file (a FIFO, a device, a huge file) is
// refused at once: the defaults stand, and one log line says why.
TEST_F(LanguageTest, WhatIsNoLanguageFileIsRefusedAtOnce) {
    // Opening a FIFO that has no writer would normally block, and reading the zero device would
    // never end, so both have to be refused by file type before any reading.
    ASSERT_EQ(mkfifo(Path("fifo.lang").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", home_.Root() / "zero.lang");
    Write(home_.Root() / "huge.lang", R"(<L><Item key="k" value="v"/></L>)");
    // The entry at the start stays valid, so only the size, 2 GiB against a limit of 4 MiB, can be
    // the reason for the refusal.
    fs::resize_file(home_.Root() / "huge.lang", 2ull << 30);
    const std::pair<const char*, const char*> cases[] = {{"fifo.lang", "is not a regular file"},
                                                         {"zero.lang", "is not a regular file"},
                                                         {"huge.lang", "is larger than 4194304 bytes"}};
    for (const auto& [name, reason] : cases) {
        testsupport::LogCapture log;
        LanguageTable table;
        table.Load(Path(name));
        EXPECT_EQ(table.Lookup("k"), L"") << name;
        EXPECT_NE(log.Text().find("language file " + Path(name) + " " + reason + "; not read"),
                  std::string::npos)
            << log.Text();
    }

    fs::create_directories(UserFolder());
    ASSERT_EQ(mkfifo((UserFolder() / "config.ini").c_str(), 0600), 0);
    // With config.ini unusable, the answer has to come from this system language.
    win32::testing::SetUserDefaultUILanguage(1028);
    EXPECT_EQ(InChild([] { return GetLanguage(); }), "zh-TW");
}

TEST_F(LanguageTest, LanguageComesFromConfigOrTheSystem) {
    struct Case {
        const char* config;  // nullptr: no config.ini
        LANGID system;
        const char* expected;
    };
    // Without a usable setting, 2052 gives zh-CN, 1028 and 3076 give zh-TW, and 4100 and 1033 give
    // en-US. Section and key names ignore case, the value ERROR counts as unset, and ten
    // characters are cut to nine. An empty value is kept as empty and does not fall back to the
    // system.
    const Case cases[] = {
        {nullptr, 2052, "zh-CN"},
        {nullptr, 1028, "zh-TW"},
        {nullptr, 3076, "zh-TW"},
        {nullptr, 4100, "en-US"},
        {nullptr, 1033, "en-US"},
        {"[Local]\nLanguage=ERROR\n", 1028, "zh-TW"},
        {"[local]\nlanguage = fr-FR\n", 2052, "fr-FR"},
        {"[Local]\nLanguage=0123456789\n", 2052, "012345678"},
        {"[Local]\nLanguage=\n", 2052, ""},
        {"[Local]\nLanguage=zh_Hant-1\n", 2052, "zh_Hant-1"},
        // Only letters, digits, "-" and "_": anything else is no tag, and the system decides.
        {"[Local]\nLanguage=zh\rTW\n", 2052, "zh-CN"},
        {"[Local]\nLanguage=en US\n", 1028, "zh-TW"},
        {"[Local]\nLanguage=../x\n", 1033, "en-US"},
        {"[Local]\nLanguage=fr;FR\n", 1033, "en-US"},
        {"[Local]\nLanguage=d\xC3\xA9\n", 1033, "en-US"},
    };
    for (const Case& c : cases) {
        // Removes the file of the previous case, so that a null config really means there is none.
        fs::remove(UserFolder() / "config.ini");
        if (c.config)
            Configure(c.config);
        // Set in the parent before the fork, so the child starts with it.
        win32::testing::SetUserDefaultUILanguage(c.system);
        EXPECT_EQ(InChild([] { return GetLanguage(); }), c.expected) << (c.config ? c.config : "no config");
    }

    Configure("[Local]\nLanguage=zh-TW\n");
    // SetLanguage only takes effect for the next process: the child that calls it still answers
    // zh-TW, and the one started afterwards finds en-US.
    EXPECT_EQ(InChild([] {
                  std::string before = GetLanguage();
                  SetLanguage(L"en-US");
                  return before + " " + GetLanguage();
              }),
              "zh-TW zh-TW");
    EXPECT_EQ(InChild([] { return GetLanguage(); }), "en-US");
}

TEST_F(LanguageTest, InitConfigLoadsTheChosenLanguageBesideTheExecutable) {
    // Language files are looked up in "locales" beside this path, so the test controls which
    // exist: only zh-TW.lang.
    win32::testing::SetModulePath((home_.Root() / "bin" / "OrsenTest").wstring());
    Write(home_.Root() / "bin" / "locales" / "zh-TW.lang",
          R"(<L><Item key="HalvoDesk" value="哈沃"/><Item key="Empty" value=""/></L>)");
    Configure("[Local]\nLanguage=zh-TW\n");
    auto texts = [] {
        InitConfig();
        // Covers a key with a text, a key whose text is empty and a missing key; the last two both
        // give the default passed in.
        return WideToUtf8(GetLangString("HalvoDesk", L"Halvo") + L"|" + GetLangString("Empty", L"默认") +
                          L"|" + GetLangString("Absent", L"提示"));
    };
    EXPECT_EQ(InChild(texts), "哈沃|默认|提示");

    // None of these settings leads to an existing language file, so all three lookups give their
    // defaults.
    for (const char* language : {"fr-FR", "../bin/x", ""}) {
        Configure(std::string("[Local]\nLanguage=") + language + "\n");
        EXPECT_EQ(InChild(texts), "Halvo|默认|提示") << language;
    }
}

TEST_F(LanguageTest, ShippedLanguageFilesHoldTheirTexts) {
    const fs::path folder = fs::path(std::getenv("HALVO_SOURCE_DIR")) / "resources" / "locales";
    for (const char* tag : {"zh-CN", "zh-TW", "en-US"}) {
        LanguageTable table;
        table.Load((folder / (std::string(tag) + ".lang")).string());
        EXPECT_EQ(table.Lookup("HalvoDesk"), L"Halvo") << tag;
        EXPECT_FALSE(table.Lookup("SDKInitFailed").empty()) << tag;
    }
}

TEST_F(LanguageTest, ShippedLanguageFilesNameTheSameKeysEachOnce) {
    // A key given twice silently takes its later text; a key one language lacks shows the
    // built-in Chinese default in that language.
    const fs::path folder = fs::path(std::getenv("HALVO_SOURCE_DIR")) / "resources" / "locales";
    // Finds at most one entry per line and expects key as the first attribute, so the shipped
    // files have to keep that layout for the comparison to cover them fully.
    const std::regex keyPattern("<Item key=\"([^\"]+)\"");
    std::map<std::string, std::set<std::string>> keysOf;
    for (const char* tag : {"zh-CN", "zh-TW", "en-US"}) {
        std::ifstream file(folder / (std::string(tag) + ".lang"));
        std::string line;
        while (std::getline(file, line)) {
            std::smatch found;
            if (std::regex_search(line, found, keyPattern)) {
                // insert reports false in second when the key is already in the set.
                EXPECT_TRUE(keysOf[tag].insert(found[1]).second) << tag << " names " << found[1] << " twice";
            }
        }
    }
    // Compared before zh-CN is completed below; together the two comparisons tie all three files
    // to the same keys.
    EXPECT_EQ(keysOf["en-US"], keysOf["zh-TW"]);
    // Simplified Chinese leaves "StartMeeting" to its built-in texts, which differ by use.
    keysOf["zh-CN"].insert("StartMeeting");
    EXPECT_EQ(keysOf["zh-CN"], keysOf["zh-TW"]);
}

// Reading a missing setting gives an empty text and creates no file; only the write does.
TEST_F(LanguageTest, DefaultConfigReadsNineCharactersAndIsCreatedByTheFirstWrite) {
    EXPECT_EQ(ReadDefaultConfig("EnableSubtitleInfo"), "");
    EXPECT_FALSE(fs::exists(UserFolder() / "DefaultConfig.ini"));
    WriteDefaultConfig("EnableSubtitleInfo", "true");
    EXPECT_TRUE(fs::exists(UserFolder() / "DefaultConfig.ini"));
    EXPECT_EQ(ReadDefaultConfig("EnableSubtitleInfo"), "true");

    WriteDefaultConfig("RecordingSettings", "0123456789");
    // Ten characters were written and nine come back; the next line shows that key names ignore
    // case.
    EXPECT_EQ(ReadDefaultConfig("RecordingSettings"), "012345678");
    EXPECT_EQ(ReadDefaultConfig("enablesubtitleinfo"), "true");
    EXPECT_EQ(ReadDefaultConfig("EnableVideoPreviewDialog"), "");
}

}  // namespace
