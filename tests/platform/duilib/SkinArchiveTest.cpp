#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "duilib/Control.h"
#include "duilib/DialogBuilder.h"
#include "duilib/PaintManager.h"
#include "duilib/SkinArchive.h"
#include "platform/duilib/SkinFixture.h"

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
        archive_ = folder_.Zip("Skin.zip", "s3cret-Pass").string();
    }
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
    ASSERT_TRUE(archive.Read("sub\\Item.xml", content, &error)) << error;
    EXPECT_EQ(content, "<Label name=\"item\"/>");
    EXPECT_FALSE(archive.Read("Missing.xml", content, &error));
    EXPECT_NE(error.find("no entry Missing.xml"), std::string::npos) << error;
}

TEST_F(SkinArchiveTest, OpeningFailsWithAClearReasonAndNeverShowsThePassword) {
    std::string notZip = (folder_.Path() / "plain.txt").string();
    std::ofstream(notZip) << "just text";
    struct Case {
        std::string path;
        std::string password;
        std::string reason;
    } cases[] = {
        {archive_, "wrong-Pass", "wrong password"},
        {archive_, "", "no password"},
        {(folder_.Path() / "absent.zip").string(), "s3cret-Pass", "cannot open the file"},
        {notZip, "s3cret-Pass", "not a zip archive"},
    };
    for (const Case& c : cases) {
        CSkinArchive archive;
        std::string error;
        EXPECT_FALSE(archive.Open(c.path, c.password, &error)) << c.path;
        EXPECT_FALSE(archive.IsOpen());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        if (!c.password.empty()) {
            EXPECT_EQ(error.find(c.password), std::string::npos) << error;
        }
    }
}

TEST_F(SkinArchiveTest, LayoutsLoadThroughTheResourceSettingsOnlyWithThePassword) {
    CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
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

    EXPECT_FALSE(CPaintManagerUI::SetResourceZip(L"Skin.zip", true, L"wrong"));
    CDialogBuilder failing;
    EXPECT_EQ(failing.Create(L"AlertWnd.xml", nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(failing.GetLastErrorMessage().find(L"wrong password"), std::wstring::npos);
}

}  // namespace
