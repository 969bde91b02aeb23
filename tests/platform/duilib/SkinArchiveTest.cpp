/*
 * Checks reading layouts from a password-protected zip, first through the archive class alone and
 * then through a dialog build that uses the static resource settings. SetUp writes two layouts and
 * packs them, and each test opens the result with its own archive object or settings. Failures are
 * judged by the error text, which must give the reason. One test rewrites size fields inside the
 * packed file before opening it, to show that a claimed size alone is enough for a refusal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "duilib/Control.h"
#include "duilib/DialogBuilder.h"
#include "duilib/PaintManager.h"
#include "duilib/SkinArchive.h"
#include "platform/duilib/SkinFixture.h"
#include "support/ScratchHome.h"

namespace {

using DuiLib::CDialogBuilder;
using DuiLib::CPaintManagerUI;
using DuiLib::CSkinArchive;

const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200"><VerticalLayout name="root"><Label name="lbl_msg" text="你好"/></VerticalLayout></Window>)";

class SkinArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("AlertWnd.xml", kLayout);
        folder_.Write("sub/Item.xml", "<Label name=\"item\"/>");
        // Zip packs what is in the folder at this moment, so the layouts have to be written first.
        archive_ = folder_.Zip("Skin.zip", "s3cret-Pass").string();
    }
    // The resource type is static and outlives the test, so it is set back for whatever runs next
    // in the process.
    void TearDown() override { CPaintManagerUI::SetResourceType(DuiLib::UILIB_FILE); }

    duitest::TempFolder folder_;
    std::string archive_;
};

TEST_F(SkinArchiveTest, RightPasswordReadsEntriesByName) {
    CSkinArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(archive_, "s3cret-Pass", &error)) << error;
    std::string content;
    ASSERT_TRUE(archive.Read("AlertWnd.xml", content, &error)) << error;
    EXPECT_EQ(content, kLayout);
    // The entry is stored with a forward slash; a name asked for with a backslash finds it as
    // well.
    ASSERT_TRUE(archive.Read("sub\\Item.xml", content, &error)) << error;
    EXPECT_EQ(content, "<Label name=\"item\"/>");
    EXPECT_FALSE(archive.Read("Missing.xml", content, &error));
    EXPECT_NE(error.find("no entry Missing.xml"), std::string::npos) << error;
}

TEST_F(SkinArchiveTest, OpeningFailsWithAClearReasonAndNeverShowsThePassword) {
    std::string notZip = (folder_.Path() / "plain.txt").string();
    std::ofstream(notZip) << "just text";
    std::string fifo = (folder_.Path() / "fifo.zip").string();
    // A plain open of a FIFO for reading blocks until a writer opens the other end. None does
    // here, so such an open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string huge = (folder_.Path() / "huge.zip").string();
    std::ofstream(huge) << "PK";
    // Extends the two bytes to 2 GiB, far over the limit of 67108864 (64 MiB); where the file
    // system supports sparse files this takes almost no disk space.
    std::filesystem::resize_file(huge, 2ull << 30);
    struct Case {
        std::string path;
        std::string password;
        std::string reason;
    } cases[] = {
        {archive_, "wrong-Pass", "wrong password"},
        {archive_, "", "no password"},
        {(folder_.Path() / "absent.zip").string(), "s3cret-Pass", "cannot open the file"},
        {notZip, "s3cret-Pass", "not a zip archive"},
        {fifo, "s3cret-Pass", "the file is not a regular file"},  // refused at once, no writer awaited
        {huge, "s3cret-Pass", "the file is larger than 67108864 bytes"},
    };
    for (const Case& c : cases) {
        CSkinArchive archive;
        std::string error;
        EXPECT_FALSE(archive.Open(c.path, c.password, &error)) << c.path;
        EXPECT_FALSE(archive.IsOpen());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        // Searching for an empty string succeeds at position 0 in any text, so the row without a
        // password has to skip this check.
        if (!c.password.empty()) {
            EXPECT_EQ(error.find(c.password), std::string::npos) << error;
        }
    }
}

// Sets the uncompressed size that the archive's headers give for `entry` (its data stays).
void ClaimSize(const std::string& archive, const std::string& entry, uint32_t size) {
    std::string bytes = testsupport::ReadFileBytes(archive);
    // Zip headers store numbers low byte first: 2147483648 (0x80000000) is written as 00 00 00 80.
    auto put32 = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // Going through unsigned char keeps bytes of 0x80 and above from turning negative when
    // widened.
    auto get16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    int patched = 0;
    // A central directory header has 46 fixed bytes before its name, so this bound keeps every
    // offset used below inside the buffer.
    for (size_t at = 0; at + 46 < bytes.size(); ++at) {
        // In a local file header the name length is at 26, the uncompressed size at 22 and the
        // name at 30. Comparing the length too keeps a longer name that merely begins with the
        // entry's name from matching.
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, entry.size(), entry) == 0 &&
            get16(at + 26) == entry.size()) {
            put32(at + 22);
            ++patched;
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 &&
                   bytes.compare(at + 46, entry.size(), entry) == 0 && get16(at + 28) == entry.size()) {
            // The central directory header has the size at 24, with the name length at 28 and the
            // name at 46.
            put32(at + 24);
            ++patched;
        }
    }
    // A fatal assertion in a helper returns from the helper alone: the archive then stays as it
    // was and the calling test runs on.
    ASSERT_EQ(patched, 2) << "the entry's two headers";
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
}

// A layout that claims two gigabytes is refused by its claim: nothing is inflated or held.
TEST_F(SkinArchiveTest, AnEntryClaimingGigabytesIsRefusedBeforeItIsRead) {
    folder_.Write("Big.xml", kLayout);
    folder_.Zip("Skin.zip", "s3cret-Pass");  // appended after the entries already there
    ClaimSize(archive_, "Big.xml", 2u << 30);

    CSkinArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(archive_, "s3cret-Pass", &error)) << error;
    std::string content = "earlier";
    EXPECT_FALSE(archive.Read("Big.xml", content, &error));
    EXPECT_NE(error.find("Big.xml: the entry claims 2147483648 bytes, larger than 16777216 bytes"),
              std::string::npos)
        << error;
    // The refusal concerns one entry: the same open archive still reads another, whose text
    // replaces what content held.
    ASSERT_TRUE(archive.Read("AlertWnd.xml", content, &error)) << error;
    EXPECT_EQ(content, kLayout);
}

TEST_F(SkinArchiveTest, LayoutsLoadThroughTheResourceSettingsOnlyWithThePassword) {
    CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
    // The archive is named relative to this path, so the path is set before SetResourceZip.
    CPaintManagerUI::SetResourcePath(folder_.Path().wstring().c_str());

    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(L"Skin.zip", false, L"s3cret-Pass"));
    CPaintManagerUI manager;
    CDialogBuilder builder;
    DuiLib::CControlUI* root = builder.Create(L"AlertWnd.xml", nullptr, nullptr, &manager);
    ASSERT_NE(root, nullptr) << std::string(builder.GetLastErrorMessage().begin(),
                                            builder.GetLastErrorMessage().end());
    manager.AttachDialog(root);
    ASSERT_NE(manager.FindControl(L"lbl_msg"), nullptr);
    EXPECT_EQ(manager.FindControl(L"lbl_msg")->GetText(), L"你好");
    EXPECT_EQ(manager.GetInitSize().cx, 300);

    // The failed call does not leave the earlier archive in use: the build below reports the wrong
    // password instead of loading the layout.
    EXPECT_FALSE(CPaintManagerUI::SetResourceZip(L"Skin.zip", true, L"wrong"));
    CDialogBuilder failing;
    EXPECT_EQ(failing.Create(L"AlertWnd.xml", nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(failing.GetLastErrorMessage().find(L"wrong password"), std::wstring::npos);
}

}  // namespace
