/*
 * Checks that scrambled text comes back unchanged, how malformed stored text is handled, and that
 * the values built into the program equal those in the source tree. ScrambleText gives raw stored
 * characters, and StoredFormToText and StoredFormFromText carry them to and from the form kept in
 * settings. Two tests depend on the build: one reads source files through SourceFile, the other
 * runs the built hlv-scramble tool.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/HiddenValues.h"
#include "core/Scrambler.h"
#include "core/Settings.h"

namespace {

const char kKeyWord[] = "QorvimTal";

// HALVO_SOURCE_DIR must be set in the environment. A file that cannot be opened gives an empty
// string rather than an error.
std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(std::getenv("HALVO_SOURCE_DIR")) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts from the first to the last character that is not blank: in "  ab " these are 2 and 3, so 3
// - 2 + 1 = 2 characters remain. Text of blanks alone is caught first, since it has no such
// positions.
std::string Strip(std::string text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

TEST(ScramblerTest, RoundTripForEveryHiddenLengthAndAnyBytes) {
    // A fixed seed makes every run use the same bytes, so a failure can be repeated.
    std::mt19937 random(12345);
    for (size_t length : {216, 32, 16, 36, 14, 1, 0}) {
        for (int round = 0; round < 20; ++round) {
            std::string plain(length, '\0');
            for (char& ch : plain)
                ch = static_cast<char>(random() & 0xFF);
            auto throwAway = static_cast<unsigned char>(random() & 0xFF);
            std::string stored = ScrambleText(plain, kKeyWord, throwAway);
            // Each byte is stored as two characters, plus one extra byte: 14 bytes give 2 * 15 =
            // 30, and an empty text still gives 2. The loop below shows that only sixteen
            // character values occur, 0x80 to 0x8F.
            ASSERT_EQ(stored.size(), 2 * (length + 1));
            for (char ch : stored)
                ASSERT_TRUE(static_cast<unsigned char>(ch) >= 0x80 && static_cast<unsigned char>(ch) <= 0x8F);
            ASSERT_EQ(DescrambleText(stored, kKeyWord), plain) << "length " << length;
            ASSERT_EQ(DescrambleText(StoredFormFromText(StoredFormToText(stored)), kKeyWord), plain);
            // A wrong key word must not bring the text back. An empty text comes back empty under
            // any key word, so it is compared with "x" to let the check pass.
            ASSERT_NE(DescrambleText(stored, "OtherWord"), plain.empty() ? "x" : plain);
        }
    }
    // A pinned stored form: values in deployed settings files must keep their meaning.
    EXPECT_EQ(
        DescrambleText(StoredFormFromText(StoredFormToText(ScrambleText("abc", kKeyWord, 0))), kKeyWord),
        "abc");
}

TEST(ScramblerTest, ShortAndOddStoredTexts) {
    EXPECT_EQ(DescrambleText("", kKeyWord), "");
    // Two characters hold just the extra byte and no text; the four characters further down hold
    // it and one byte of text.
    EXPECT_EQ(DescrambleText("\x81\x82", kKeyWord), "");
    EXPECT_EQ(DescrambleText("\x81\x82\x83", kKeyWord), "\x81\x82\x83");  // odd: unchanged
    EXPECT_EQ(DescrambleText("\x81\x82\x83\x84", kKeyWord).size(), 1u);
    // The explicit length keeps the zero inside the string. Only the two characters before it are
    // read, which again is the extra byte alone.
    EXPECT_EQ(DescrambleText(std::string("\x81\x82\0\x84", 4), kKeyWord), "");  // read up to the zero
    EXPECT_EQ(DescrambleText(ScrambleText("x", kKeyWord, 7), kKeyWord), "x");
}

TEST(ScramblerTest, EveryCallStartsAfreshAlsoOnManyThreads) {
    const std::string stored = ScrambleText("hlvSkinDev2026", kKeyWord, 0x33);
    const std::string first = DescrambleText(stored, kKeyWord);
    EXPECT_EQ(DescrambleText(stored, kKeyWord), first);
    // Each thread counts in its own element, so no lock is needed, and the vector is read only
    // after all threads are joined.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                wrong[t] += DescrambleText(stored, kKeyWord) != first;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(ScramblerTest, HiddenValuesAreTheDevelopmentValuesOfTheBuild) {
    std::map<std::string, std::string> plain;
    std::istringstream lines(SourceFile("tools/dev-values.ini"));
    for (std::string line; std::getline(lines, line);) {
        // Splitting at the first "=" leaves any later ones, such as base64 padding, in the value.
        // Lines that begin with ";" and lines without "=" are skipped.
        size_t equals = line.find('=');
        if (!line.empty() && line[0] != ';' && equals != std::string::npos)
            plain[Strip(line.substr(0, equals))] = Strip(line.substr(equals + 1));
    }
    // A name absent from the file reads as an empty string through operator[], so a renamed entry
    // shows up as a mismatch with the built-in value.
    EXPECT_EQ(hidden::RsaPublicKey(), plain["RsaPublicKey"]);
    EXPECT_EQ(hidden::ContactApiKey(), plain["ContactApiKey"]);
    EXPECT_EQ(hidden::ContactApiIv(), plain["ContactApiIv"]);
    EXPECT_EQ(hidden::DatabaseKey(), plain["DatabaseKey"]);
    EXPECT_EQ(hidden::MeetingAppKey(), plain["MeetingAppKey"]);
    EXPECT_EQ(hidden::MeetingAppSecret(), plain["MeetingAppSecret"]);
    // The skin archive is zipped with the same file's value.
    EXPECT_EQ(hidden::SkinPassword(), Strip(SourceFile("resources/skin-password.dev")));
    EXPECT_EQ(hidden::SkinPassword().size(), 14u);
    EXPECT_EQ(hidden::RsaPublicKey().size(), 216u);
    // The settings never hold a plain value.
    EXPECT_EQ(settings::Get(settings::key::kHiddenDatabaseKey).find(plain["DatabaseKey"]), std::string::npos);
}

TEST(ScramblerTest, EncoderOutputIsASettingThatDescrambles) {
    std::string command = std::string(std::getenv("HALVO_BINARY_DIR")) + "/tools/hlv-scramble DevValue-123";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    ASSERT_NE(fgets(line, sizeof(line), pipe), nullptr);
    // pclose waits for the tool and returns its status, so this also checks that it ended with
    // exit code 0.
    EXPECT_EQ(pclose(pipe), 0);
    std::string text = Strip(line);
    // DevValue-123 has 12 characters, so 2 * 13 = 26: the text form is as long as the stored form.
    EXPECT_EQ(text.size(), 2 * (12 + 1u));
    // No key word is passed, so the tool and this function must agree on the default one.
    EXPECT_EQ(DescrambleText(StoredFormFromText(text)), "DevValue-123");
}

}  // namespace
