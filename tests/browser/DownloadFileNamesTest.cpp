// Local names of downloaded files: a name from outside cut to a safe leaf, and a path in the
// folder that takes nothing that is there (files, links, partial downloads) or promised.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "browser/DownloadFileNames.h"
#include "core/Text.h"

namespace {

namespace fs = std::filesystem;

TEST(DownloadFileNamesTest, ANameFromOutsideBecomesASafeLeaf) {
    struct Case {
        std::wstring name;
        std::wstring leaf;
    };
    const std::wstring longStem(300, L'\u4f1a');  // three bytes each in UTF-8
    const Case cases[] = {
        {L"meeting.mp4", L"meeting.mp4"},
        {L"../../x", L"x"},
        {L"/etc/passwd", L"passwd"},
        {L"a\\b", L"b"},
        {L"dir/", L""},
        {L"..", L""},
        {L"a/..", L""},
        {L".", L""},
        {L"\u3000 report.mp4 \t", L"report.mp4"},
        {L"re\x01"
         L"c\x1f\x7f\x85\u2028.mp4",
         L"rec.mp4"},
        {L".hidden", L".hidden"},
        {longStem + L".mp4", std::wstring(78, L'\u4f1a') + L".mp4"},  // 234 + 4 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeLeafName(c.name), c.leaf) << WideToUtf8(c.name);
}

TEST(DownloadFileNamesTest, APathTakesNothingThatIsThereOrPromised) {
    std::string made = (fs::temp_directory_path() / "halvo-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const fs::path folder = fs::path(made) / "rec";
    fs::create_directories(folder);
    const std::string base = folder.string();
    auto none = [](const std::string&) { return false; };

    EXPECT_EQ(UniqueLocalPath(base + "/", L"a.mp4", none), base + "/a.mp4");
    std::ofstream(folder / "a.mp4") << "x";
    std::ofstream(folder / "a (1).mp4.download") << "x";           // a download under way
    fs::create_symlink(folder / "nowhere", folder / "a (2).mp4");  // a dangling link
    auto promised = [&](const std::string& path) { return path == base + "/a (3).mp4"; };
    EXPECT_EQ(UniqueLocalPath(base, L"a.mp4", promised), base + "/a (4).mp4");
    EXPECT_EQ(UniqueLocalPath(base, L".hidden", none), base + "/.hidden");
    std::ofstream(folder / "noext") << "x";
    EXPECT_EQ(UniqueLocalPath(base, L"noext", none), base + "/noext (1)");
    EXPECT_EQ(UniqueLocalPath(base, L"a.mp4", [](const std::string&) { return true; }), "") << "none free";
    EXPECT_EQ(UniqueLocalPath(base, L"", none), "");
    EXPECT_EQ(UniqueLocalPath("", L"a.mp4", none), "");
    fs::remove_all(made);
}

}  // namespace
