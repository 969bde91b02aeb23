// The single-instance hand-over between real processes: copies of a helper program that runs
// the start-up's single-instance step (InstanceHelper.cpp) and, as the running instance, a
// hidden window of the client's class. Each test copies the helper into its own folder, so
// that ending "other instances of this executable" can never reach another test's processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CopyDataLink.h"
#include "core/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/ScratchHome.h"
#include "win32/Activation.h"
#include "win32/CrossProcessWindows.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/Activation.h"
#include "win32/testing/CrossProcess.h"
#include "win32/testing/Pump.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

constexpr char kLink[] = "--url=orsen://halvo.example/join?num=123456789&pwd=p1&name=Li";

class SingleInstanceTest : public ::testing::Test {
protected:
    // A copy of the helper in `folder` below the test's home.
    std::string Helper(const std::string& folder = "bin") {
        fs::path target = home_.Root() / folder / "instance_helper";
        if (!fs::exists(target)) {
            fs::create_directories(target.parent_path());
            fs::copy_file(INSTANCE_HELPER, target);
        }
        return target.string();
    }

    static bool ExitedWith(const std::optional<int>& status, int code) {
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
    }
    static bool Killed(const std::optional<int>& status) {
        return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
    }

    testsupport::ScratchHome home_;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheFirstAndLeaves) {
    ChildProcess first(Helper(), {"instance", ""});
    ASSERT_TRUE(first.WaitForLine("holder"));

    ChildProcess second(Helper(), {"instance", kLink});
    EXPECT_TRUE(ExitedWith(second.Wait(), 0));
    EXPECT_EQ(second.Lines(), std::vector<std::string>{"handed-over"});  // no window of its own

    EXPECT_EQ(first.WaitForLine("link "), std::string("link ") + kLink);
    // A start without a link only brings the first one forward.
    ChildProcess third(Helper(), {"instance", ""});
    EXPECT_TRUE(ExitedWith(third.Wait(), 0));
    EXPECT_EQ(third.Lines(), std::vector<std::string>{"handed-over"});
    first.Kill(SIGTERM);
    first.Wait();
    EXPECT_EQ(first.Lines(), (std::vector<std::string>{"holder", std::string("link ") + kLink}));
}

TEST_F(SingleInstanceTest, AnInstanceWithoutAWindowIsEndedAndTheSecondTakesItsPlace) {
    ChildProcess stale(Helper(), {"no-window"});
    ASSERT_EQ(stale.WaitForLine("holder"), "holder");

    auto started = std::chrono::steady_clock::now();
    ChildProcess second(Helper(), {"instance", kLink});
    ASSERT_EQ(second.WaitForLine("holder"), "holder");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));  // one pause
    EXPECT_TRUE(Killed(stale.Wait()));
}

TEST_F(SingleInstanceTest, AWindowThatDoesNotAnswerInTimeCountsAsNone) {
    ChildProcess hung(Helper(), {"hung", ""});
    ASSERT_EQ(hung.WaitForLine("holder"), "holder");

    ChildProcess second(Helper(), {"instance", kLink});
    ASSERT_EQ(second.WaitForLine("holder"), "holder");
    EXPECT_TRUE(Killed(hung.Wait()));
    EXPECT_EQ(hung.Lines(), std::vector<std::string>{"holder"});  // the link never reached it
}

TEST_F(SingleInstanceTest, TheWindowIgnoresRecordsThatAreNoLaunchLink) {
    ChildProcess first(Helper(), {"instance", ""});
    ASSERT_TRUE(first.WaitForLine("holder"));
    const std::string big(5000, 'x');  // 10000 bytes of UTF-16
    struct Send {
        std::string tag, bytes, text;
    };
    const Send sends[] = {
        {"2", "12", "abcde"},  // another tag
        {"1", "5", "abcde"},   // an odd byte count
        {"1", "0", "abcde"},   // nothing
        {"1", "10002", big},   // above 8 KiB
        {"1", "6", "abcdef"},  // the count decides: "abc", without a terminator
    };
    for (const Send& send : sends) {
        ChildProcess sender(Helper(), {"send", send.tag, send.bytes, send.text});
        EXPECT_TRUE(ExitedWith(sender.Wait(), 0)) << send.tag << " " << send.bytes;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first.WaitForLine(""), "refused") << i;
    EXPECT_EQ(first.WaitForLine(""), "link abc");
}

TEST_F(SingleInstanceTest, OnlyOtherProcessesOfThisVeryExecutableAreEnded) {
    ChildProcess one(Helper(), {"idle"});
    ChildProcess two(Helper(), {"idle"});
    ChildProcess namesake(Helper("elsewhere"), {"idle"});  // same name, another path
    for (ChildProcess* child : {&one, &two, &namesake})
        ASSERT_EQ(child->WaitForLine("ready"), "ready");

    ChildProcess killer(Helper(), {"kill-others"});
    EXPECT_TRUE(ExitedWith(killer.Wait(), 0));
    EXPECT_TRUE(Killed(one.Wait()));
    EXPECT_TRUE(Killed(two.Wait()));
    EXPECT_FALSE(namesake.Wait(std::chrono::milliseconds(0)));  // still running
}

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The peer-credential check of both ends, with a foreign user simulated in this process.
TEST_F(SingleInstanceTest, AnotherUsersSocketIsRefusedBothWays) {
    ASSERT_TRUE(win32::ShareWindowsAcrossProcesses());
    WNDCLASSEXW form;
    form.lpfnWndProc = Quiet;
    form.lpszClassName = L"HLVForm";
    RegisterClassExW(&form);
    HWND mine = CreateWindowExW(0, L"HLVForm", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(mine);

    ChildProcess seesUs(Helper(), {"find"});
    EXPECT_TRUE(ExitedWith(seesUs.Wait(), 0));
    win32::testing::SimulateForeignPeers(true);
    ChildProcess refused(Helper(), {"find"});
    EXPECT_TRUE(ExitedWith(refused.Wait(), 1));
    win32::testing::SimulateForeignPeers(false);
    DestroyWindow(mine);

    ChildProcess other(Helper(), {"instance", ""});
    ASSERT_TRUE(other.WaitForLine("holder"));
    win32::testing::SimulateForeignPeers(true);
    EXPECT_EQ(FindWindowW(L"HLVForm", nullptr), nullptr);
    win32::testing::SimulateForeignPeers(false);
    EXPECT_NE(FindWindowW(L"HLVForm", nullptr), nullptr);
    win32::StopSharingWindows();
    EXPECT_EQ(FindWindowW(L"HLVForm", nullptr), nullptr);  // without the look-up: this process only
    UnregisterClassW(L"HLVForm", nullptr);
}

std::vector<std::wstring>* g_handedOver = nullptr;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        std::wstring link;
        g_handedOver->push_back(TakeCopiedLaunchLink(lParam, link) ? link : L"(refused)");
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Within one process: what ShowWnd does to the window it finds.
TEST(ShowWndTest, RestoresRaisesAndHandsTheLinkOverOnlyWhenThereIsOne) {
    std::vector<std::wstring> handedOver;
    g_handedOver = &handedOver;
    WNDCLASSEXW form;
    form.lpfnWndProc = Recording;
    form.lpszClassName = L"HLVForm";
    ASSERT_NE(RegisterClassExW(&form), 0);
    EXPECT_FALSE(ShowWnd(L"--url=x"));  // no window yet

    HWND window =
        CreateWindowExW(0, L"HLVForm", L"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other =
        CreateWindowExW(0, L"HLVForm", L"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    SetForegroundWindow(other);
    DestroyWindow(other);
    EXPECT_TRUE(ShowWnd(L""));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(handedOver.empty());

    // A window that took the link but could not come to the front still counts.
    win32::testing::LockForeground(true);
    EXPECT_TRUE(ShowWnd(L"--url=orsen://halvo.example/j?num=1"));
    win32::testing::LockForeground(false);
    EXPECT_EQ(handedOver, std::vector<std::wstring>{L"--url=orsen://halvo.example/j?num=1"});

    DestroyWindow(window);
    UnregisterClassW(L"HLVForm", nullptr);
    g_handedOver = nullptr;
}

}  // namespace
