/*
 * Supplies the base class and the logging window that the window tests share. UseSkins packs the
 * layouts and points the static resource settings at the archive, so it has to run before a
 * RecordingWnd is created. From then on the window appends what it receives to public lists and
 * calls whichever hooks are set, while flags such as keepOnClose and takeKeysAt change how it
 * answers. TearDown puts the screen and the resource path back for the next test.
 */
#pragma once
// Windows for the library's own tests: layouts zipped into a password-protected archive
// in a per-test folder, a WindowImplBase with a chosen class and skin that records what
// reaches it, and the test driver.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "duilib/DuiLib.h"
#include "duilib/testing/UiDriver.h"
#include "platform/duilib/SkinFixture.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/ScreenSetup.h"

namespace duitest {

constexpr DWORD kPopupStyle =
    0x96C80000;  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
constexpr DWORD kPopupExStyle = 0x100;

class RecordingWnd : public DuiLib::WindowImplBase {
public:
    RecordingWnd(std::wstring className, std::wstring skin)
        : className_(std::move(className)), skin_(std::move(skin)) {}

    // The pointer leads into className_, so it holds as long as the window object does.
    LPCTSTR GetWindowClassName() const override { return className_.c_str(); }
    std::wstring GetSkinFile() override { return skin_; }
    void InitWindow() override {
        // Recorded before the hook runs, so anything the hook adds to events comes after it.
        events.push_back(L"InitWindow");
        if (onInit) {
            onInit(*this);
        }
    }
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override {
        events.push_back(std::wstring(L"CreateControl:") + pstrClass);
        // Without a hook the answer is null, meaning that this window has no control for the tag.
        return createControl ? createControl(pstrClass) : nullptr;
    }
    void Notify(DuiLib::TNotifyUI& msg) override {
        // Noted before the hook and the base class act, so the list keeps arrival order even if
        // one of them raises further notifications. A click on btn reads "click:btn".
        notes.push_back(msg.sType + L":" + msg.pSender->GetName());
        if (onNotify) {
            onNotify(msg);
        }
        WindowImplBase::Notify(msg);
    }
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
        // Written after the base call, so this value stands whatever the base left there. With
        // keepOnClose the close counts as handled and the window is only hidden; otherwise the
        // message passes on.
        bHandled = keepOnClose ? TRUE : FALSE;
        if (keepOnClose) {
            ::ShowWindow(m_hWnd, SW_HIDE);
        }
        return 0;
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        bHandled = FALSE;
        if (uMsg == WM_TIMER) {
            // For WM_TIMER, wParam is the timer's id.
            timers.push_back(wParam);
        }
        if (uMsg == WM_KEYDOWN) {
            bHandled = SawKey("custom") ? TRUE : FALSE;
            // The hook runs for every key-down that gets this far, also when the stage takes the
            // key.
            if (onCustomKey) {
                onCustomKey(*this, wParam);
            }
        }
        (void)lParam;
        return 0;
    }
    // Key-downs at each stage they pass: the pre-message filter, the OnKeyDown slot,
    // HandleCustomMessage. A stage named in takeKeysAt marks them handled there.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        // SawKey stands behind the message test, so other messages leave no stage. A key taken
        // here never reaches the base handler.
        if (uMsg == WM_KEYDOWN && SawKey("filter")) {
            bHandled = true;
            return 0;
        }
        return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
    }
    LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        WindowImplBase::OnKeyDown(uMsg, wParam, lParam, bHandled);
        // Replaces the base class's answer, so takeKeysAt alone decides whether the key counts as
        // handled.
        bHandled = SawKey("slot") ? TRUE : FALSE;
        return 0;
    }
    // With swallowKeyDown the window answers every key-down itself and passes none on.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_KEYDOWN && swallowKeyDown) {
            // Recorded directly, since takeKeysAt has no say at this stage.
            keyStages.push_back("HandleMessage");
            return 0;
        }
        return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    }
    DuiLib::CPaintManagerUI& Manager() { return m_pm; }

    std::vector<std::string> keyStages;
    // Takes the names "filter", "slot" and "custom"; empty by default, so keys pass through all
    // three.
    std::set<std::string> takeKeysAt;
    bool swallowKeyDown = false;
    std::function<void(RecordingWnd&, WPARAM)> onCustomKey;
    std::vector<std::wstring> events;
    std::vector<std::wstring> notes;
    std::vector<WPARAM> timers;
    bool keepOnClose = false;
    std::function<void(RecordingWnd&)> onInit;
    std::function<void(DuiLib::TNotifyUI&)> onNotify;
    std::function<DuiLib::CControlUI*(LPCTSTR)> createControl;

private:
    bool SawKey(const char* stage) {
        // Recorded before the answer is worked out, so a stage is listed whether or not it takes
        // the key.
        keyStages.push_back(stage);
        return takeKeysAt.count(stage) != 0;
    }

    std::wstring className_;
    std::wstring skin_;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "Test-Skin-7";

    void UseSkins(const std::map<std::string, std::string>& layouts) {
        for (const auto& [name, xml] : layouts) {
            folder_.Write(name, xml);
        }
        folder_.Zip("Skin.zip", kPassword);
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        DuiLib::CPaintManagerUI::SetResourcePath(folder_.Path().wstring().c_str());
        // The wide literal must equal kPassword, since the archive is packed with one and opened
        // with the other.
        ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(L"Skin.zip", false, L"Test-Skin-7"));
    }
    // Fixtures that override this destroy their windows first and then call it.
    void TearDown() override {
        win32::testing::ResetScreen();
        // The path is static and names this test's folder, so it must not carry over to the next
        // test.
        DuiLib::CPaintManagerUI::SetResourcePath(L"");
    }

    TempFolder folder_;
    DuiLib::testing::UiDriver driver_;
};

}  // namespace duitest
