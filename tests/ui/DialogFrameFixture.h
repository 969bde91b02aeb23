#pragma once
// The dialog frame's tests: the build's skin archive (opened with the password the build
// zipped it with), a plain skinned window to serve as owner or dialog, and the driver.

#include <gtest/gtest.h>

#include <string>

#include "duilib/DuiLib.h"
#include "duilib/testing/UiDriver.h"
#include "support/BuildSkin.h"
#include "ui/dialogs/WindowShape.h"
#include "win32/Win32.h"
#include "win32/testing/ScreenSetup.h"
#include "win32/testing/SystemFacts.h"

namespace uitest {

using testsupport::BuildSkinPassword;

// A window of any class on a skin of the archive.
class PlainWnd : public DuiLib::WindowImplBase {
public:
    PlainWnd(std::wstring className, std::wstring skin)
        : className_(std::move(className)), skin_(std::move(skin)) {}
    LPCTSTR GetWindowClassName() const override { return className_.c_str(); }
    std::wstring GetSkinFile() override { return skin_; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) override {
        bHandled = FALSE;
        if (uMsg == WM_TIMER) {
            ++timerTicks;
        }
        return 0;
    }
    // Creates it as the windows are created, then gives it a place and size.
    bool Open(HWND owner, RECT rc) {
        if (Create(owner, L"", kDialogStyle, kDialogExStyle) == nullptr) {
            return false;
        }
        MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
        return true;
    }
    int timerTicks = 0;

private:
    std::wstring className_;
    std::wstring skin_;
};

class DialogFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = SKIN_ARCHIVE_DIR;
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        DuiLib::CPaintManagerUI::SetResourcePath(std::wstring(folder.begin(), folder.end()).c_str());
        ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(L"Skin.zip", false, BuildSkinPassword().c_str()));
    }
    void TearDown() override {
        win32::testing::ResetScreen();
        win32::testing::ResetSystemFacts();
    }

    DuiLib::testing::UiDriver driver_;
};

}  // namespace uitest
