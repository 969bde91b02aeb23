#include <gtest/gtest.h>

#include "core/ControlHelpers.h"
#include "core/WindowScaling.h"
#include "duilib/DuiLib.h"
#include "win32/testing/ScreenSetup.h"
#include "win32/testing/SystemFacts.h"

namespace {

using namespace DuiLib;

const wchar_t kLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <Font id="0" name="Sans" size="12" default="true"/>
  <VerticalLayout name="root">
    <Label name="offline_tips" text="old" tooltip="old tip" autocalcwidth="true"/>
    <Button name="settingbtn" text="设置"/>
    <Edit name="account_edit"/>
  </VerticalLayout>
</Window>)";

class ControlHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        CDialogBuilder builder;
        CControlUI* root = builder.Create(kLayout, nullptr, nullptr, &manager_);
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(manager_.AttachDialog(root));
    }
    CLabelUI* Label(const wchar_t* name) { return static_cast<CLabelUI*>(manager_.FindControl(name)); }

    CPaintManagerUI manager_;
};

TEST_F(ControlHelpersTest, EachHelperChangesTheNamedControl) {
    SetControlText(L"offline_tips", L"网络不可用，请检查你的网络", manager_);
    EXPECT_EQ(Label(L"offline_tips")->GetText(), L"网络不可用，请检查你的网络");
    SetControlToolTip(L"settingbtn", L"Settings", manager_);
    EXPECT_EQ(Label(L"settingbtn")->GetToolTip(), L"Settings");
    SetControlAttribute(L"offline_tips", L"textcolor", L"#FF112233", manager_);
    EXPECT_EQ(Label(L"offline_tips")->GetTextColor(), 0xFF112233u);
    SetControlVisible(L"settingbtn", false, manager_);
    EXPECT_FALSE(Label(L"settingbtn")->IsVisible());
    SetControlVisible(L"settingbtn", true, manager_);
    EXPECT_TRUE(Label(L"settingbtn")->IsVisible());

    EXPECT_FALSE(Label(L"offline_tips")->IsShowHtml());
    CallControlBoolSetter(L"offline_tips", true, manager_);
    EXPECT_TRUE(Label(L"offline_tips")->IsShowHtml());
    CallControlBoolSetter(L"offline_tips", false, manager_);
    EXPECT_FALSE(Label(L"offline_tips")->IsShowHtml());

    // An empty text is passed on: it clears.
    SetControlText(L"offline_tips", L"", manager_);
    SetControlToolTip(L"offline_tips", L"", manager_);
    EXPECT_EQ(Label(L"offline_tips")->GetText(), L"");
    EXPECT_EQ(Label(L"offline_tips")->GetToolTip(), L"");
}

// The markup switch belongs to labels and the controls built on them (buttons, edits); a
// container is left alone, and so are the labels inside it.
TEST_F(ControlHelpersTest, TheMarkupSwitchReachesLabelsOnly) {
    CallControlBoolSetter(L"root", true, manager_);
    for (const wchar_t* name : {L"offline_tips", L"settingbtn", L"account_edit"})
        EXPECT_FALSE(Label(name)->IsShowHtml()) << "inside the container: " << name;

    CallControlBoolSetter(L"settingbtn", true, manager_);
    CallControlBoolSetter(L"account_edit", true, manager_);
    EXPECT_TRUE(Label(L"settingbtn")->IsShowHtml()) << "a button is a label";
    EXPECT_TRUE(Label(L"account_edit")->IsShowHtml()) << "an edit is a label";
    EXPECT_FALSE(Label(L"offline_tips")->IsShowHtml()) << "only the named control";
}

TEST_F(ControlHelpersTest, AMissingControlIsSkipped) {
    SetControlText(L"no_such", L"x", manager_);
    SetControlToolTip(L"no_such", L"x", manager_);
    SetControlAttribute(L"no_such", L"text", L"x", manager_);
    SetControlVisible(L"no_such", false, manager_);
    CallControlBoolSetter(L"no_such", true, manager_);
    SetControlText(L"", L"x", manager_);
    EXPECT_EQ(Label(L"offline_tips")->GetText(), L"old");
    EXPECT_TRUE(Label(L"settingbtn")->IsVisible());
}

TEST_F(ControlHelpersTest, ScalingRuleSetsTheWindowsDpiExceptOnWindowsXp) {
    win32::testing::SetScreen(3840, 2160, 216);
    ApplyWindowScaling(manager_);
    EXPECT_EQ(manager_.GetDPI(), 240);

    CPaintManagerUI old;
    win32::testing::SetSystemVersion(5, 1);
    ApplyWindowScaling(old);
    EXPECT_EQ(old.GetDPI(), 96);

    win32::testing::ResetSystemFacts();
    win32::testing::ResetScreen();
}

}  // namespace
