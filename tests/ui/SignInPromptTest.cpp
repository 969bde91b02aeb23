// The meeting check-in prompt: its countdown, its sizes, the check-in against the backend
// and a layout that lacks one of its controls.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/GlobalData.h"
#include "net/ClientServicesHome.h"
#include "net/HttpRequest.h"
#include "net/TlsClientContext.h"
#include "support/CheckInEndpoint.h"
#include "support/TestService.h"
#include "ui/DialogLanguage.h"
#include "ui/MainWindowProbe.h"
#include "ui/SkinWithout.h"
#include "ui/dialogs/SignInToPromptWnd.h"
#include "win32/testing/ManualClock.h"
#include "win32/testing/ScreenSetup.h"

namespace {

using DuiLib::testing::UiWindow;
using testsupport::Reply;
using namespace std::chrono_literals;

// Opens the check-in prompt, steps a hand-moved clock where time matters, pumps messages and reads
// labels, panels and size back through UiWindow. SignInPromptTest first opens a probe main window;
// each prompt gets its handle, and the probe's message list shows what the prompt sent to it.
// CheckInTest adds a local HTTPS service, an endpoint that records check-ins and a logged-in user,
// so that one click can be followed through the request to the toast in that list. Screen, skin
// and clock are set up before the prompt is created.
constexpr DWORD kTopmostExStyle = 0x108;

class SignInPromptTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        ASSERT_TRUE(main_.Open(nullptr, RECT{100, 100, 1100, 800}));
    }
    // The probe goes before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        DestroyWindow(main_.GetHWND());
        uitest::DialogFrameTest::TearDown();
    }

    // Opened as the main window opens it: modeless and topmost.
    bool Open(CSignInToPromptWnd& prompt) {
        return prompt.Create(nullptr, L"签到", kDialogStyle, kTopmostExStyle) != nullptr;
    }

    uitest::MainWindowProbe main_;
};

// Seconds are split by 60: 125 gives 2 and 5, padded to "02" and "05". Minutes never roll over
// into hours, so 6000 seconds shows three digits, "100", and two digits are a minimum and not a
// fixed width.
TEST_F(SignInPromptTest, TheCountdownShowsMinutesAndSecondsWithTwoDigitsAtLeast) {
    const struct {
        uint32_t seconds;
        std::wstring minutes;
        std::wstring rest;
    } cases[] = {
        {125, L"02", L"05"},
        {600, L"10", L"00"},
        {6000, L"100", L"00"},
        {59, L"00", L"59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        CSignInToPromptWnd prompt(CSignInToPromptWnd::kTimedPrompt, c.seconds, 1, L"m-1", main_.GetHWND());
        ASSERT_TRUE(Open(prompt));
        UiWindow window(prompt.GetHWND());
        EXPECT_EQ(window.Text(L"minute_label"), c.minutes);
        EXPECT_EQ(window.Text(L"second_label"), c.rest);
        EXPECT_FALSE(window.IsControlVisible(L"sign_in_panel"));
        EXPECT_TRUE(window.IsControlVisible(L"sign_in_timing_panel"));
        EXPECT_EQ(window.Text(L"minute_unit_label"), L"分");
        EXPECT_EQ(window.Text(L"second_unit_label"), L"秒");
        EXPECT_EQ(window.Text(L"sign_in_timing_label"), L"请您在有效期内完成会议签到");
        DestroyWindow(prompt.GetHWND());
    }
}

// The prompt closes on tick max(seconds, 1), so ticksOpen is one less than that. Zero seconds
// behaves like one: it neither closes at once nor wraps the unsigned count round to a huge value.
TEST_F(SignInPromptTest, ATimedPromptClosesItselfWhenItsSecondsAreUp) {
    const struct {
        uint32_t seconds;
        int ticksOpen;  // ticks after which it is still open
    } cases[] = {{2, 1}, {1, 0}, {0, 0}, {125, 124}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        win32::testing::ManualClock clock;
        CSignInToPromptWnd prompt(CSignInToPromptWnd::kTimedPrompt, c.seconds, 1, L"m-1", main_.GetHWND());
        ASSERT_TRUE(Open(prompt));
        UiWindow window(prompt.GetHWND());
        for (int tick = 0; tick < c.ticksOpen; ++tick) {
            clock.Advance(1000ms);
            driver_.Pump();
        }
        ASSERT_TRUE(window.IsOpen());
        // After 124 of 125 ticks one second is left, still shown with its leading zero.
        if (c.seconds == 125) {
            EXPECT_EQ(window.Text(L"second_label"), L"01");
        }
        // Splitting the last second into 999 ms and 1 ms pins the moment of closing: a timer that
        // fires even slightly early fails the first check, a late one the second.
        clock.Advance(999ms);
        driver_.Pump();
        EXPECT_TRUE(window.IsOpen());
        clock.Advance(1ms);
        driver_.Pump();
        EXPECT_FALSE(window.IsOpen())
            << "closed " << c.seconds << " seconds after it opened, at least one tick";
        EXPECT_TRUE(main_.messages.empty()) << "a prompt that runs out sends nothing";
    }
}

// The 3 seconds passed here have no effect in plain mode. Ten minutes is 200 times that, so a
// countdown started by mistake would have closed the window long before the check.
TEST_F(SignInPromptTest, APlainPromptNeverClosesByItself) {
    win32::testing::ManualClock clock;
    CSignInToPromptWnd prompt(CSignInToPromptWnd::kPlainPrompt, 3, 1, L"m-1", main_.GetHWND());
    ASSERT_TRUE(Open(prompt));
    UiWindow window(prompt.GetHWND());
    EXPECT_TRUE(window.IsControlVisible(L"sign_in_panel"));
    EXPECT_FALSE(window.IsControlVisible(L"sign_in_timing_panel"));
    EXPECT_EQ(window.Text(L"sign_in_label"), L"主持人需要您进行会议签到");
    EXPECT_EQ(window.Text(L"frame_title_label"), L"签到");
    EXPECT_EQ(window.Text(L"sign_in_button"), L"签到");
    EXPECT_EQ(window.Text(L"minute_label"), L"") << "no countdown";
    clock.Advance(10min);
    driver_.Pump();
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(window.ClassName(), L"CSignInToPromptWnd");
    DestroyWindow(prompt.GetHWND());
}

// Sizes are the 96 dpi size times dpi / 96, with the fraction cut off: 171 * 1.5 = 256.5 gives
// 256, and 450 * 2.25 = 1012.5 gives 1012. With the scaling rule's 240 dpi the last case would
// come out at 1125 by 370 instead.
TEST_F(SignInPromptTest, ItsSizeFollowsTheMainMonitorsPlainFactor) {
    const struct {
        int mode;
        UINT dpi;
        int width;
        int height;
    } cases[] = {
        {CSignInToPromptWnd::kPlainPrompt, 96, 450, 148},
        {CSignInToPromptWnd::kPlainPrompt, 144, 675, 222},
        {CSignInToPromptWnd::kTimedPrompt, 96, 450, 171},
        {CSignInToPromptWnd::kTimedPrompt, 144, 675, 256},
        // The scaling rule makes 216 dpi 240; the size takes the plain 2.25.
        {CSignInToPromptWnd::kPlainPrompt, 216, 1012, 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The screen has to be in place before the prompt is created, because the prompt takes its
        // size from the monitor's dpi while it opens.
        win32::testing::SetScreen(3840, 2160, c.dpi);
        CSignInToPromptWnd prompt(c.mode, 30, 1, L"m-1", main_.GetHWND());
        ASSERT_TRUE(Open(prompt));
        RECT rc = UiWindow(prompt.GetHWND()).Rect();
        // Opening sets the size alone; the window stays at the screen's origin and is not centred.
        EXPECT_EQ(rc.left, 0);
        EXPECT_EQ(rc.top, 0);
        EXPECT_EQ(rc.right - rc.left, c.width);
        EXPECT_EQ(rc.bottom - rc.top, c.height);
        DestroyWindow(prompt.GetHWND());
    }
}

// Mode 3 stands for a value that is neither plain nor timed. The two seconds passed with it must
// not start a countdown, which is why the clock moves well beyond them.
TEST_F(SignInPromptTest, AnUnknownModeLeavesTheLayoutAsTheSkinHasIt) {
    win32::testing::ManualClock clock;
    CSignInToPromptWnd prompt(3, 2, 1, L"m-1", main_.GetHWND());
    ASSERT_TRUE(Open(prompt));
    UiWindow window(prompt.GetHWND());
    // This equals the timed prompt's height at 96 dpi; the plain prompt would have shrunk it to
    // 148.
    EXPECT_EQ(window.Rect().bottom - window.Rect().top, 171) << "the skin's own height";
    EXPECT_EQ(window.Text(L"sign_in_button"), L"签到");
    clock.Advance(5000ms);
    driver_.Pump();
    EXPECT_TRUE(window.IsOpen()) << "no countdown";
    DestroyWindow(prompt.GetHWND());
}

// One missing control switches off the whole setup, not just its own label: texts, panel switching
// and countdown all stay out. The removed label belongs to the timed layout, and its absence still
// leaves the title empty.
TEST_F(SignInPromptTest, WithoutOneOfItsControlsThePromptStaysAsTheSkinHasIt) {
    // This swaps the skin archive, so it must come before the prompt loads its layout.
    uitest::SkinWithout skin("SignInToPromptWnd.xml", "second_unit_label");
    win32::testing::ManualClock clock;
    CSignInToPromptWnd prompt(CSignInToPromptWnd::kTimedPrompt, 2, 1, L"m-1", main_.GetHWND());
    ASSERT_TRUE(Open(prompt));
    UiWindow window(prompt.GetHWND());
    EXPECT_EQ(window.Text(L"frame_title_label"), L"") << "no texts";
    EXPECT_EQ(window.Text(L"minute_label"), L"");
    // A complete timed prompt hides this panel, so seeing it proves that the switch to the timed
    // layout did not happen.
    EXPECT_TRUE(window.IsControlVisible(L"sign_in_panel")) << "no layout";
    clock.Advance(5000ms);
    driver_.Pump();
    EXPECT_TRUE(window.IsOpen()) << "no countdown: it waits for its button";
    DestroyWindow(prompt.GetHWND());
}

class CheckInTest : public SignInPromptTest {
protected:
    // The prompt's request needs all of this before the click: the API host pointed at the local
    // service's port, the test CA so that the TLS handshake succeeds, and a login whose token the
    // request carries.
    void SetUp() override {
        SignInPromptTest::SetUp();
        nettest::PointEndpointsAt({{"ApiHost", service_.Port()}});
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        LoginUserInfo user;
        user.UserId = L"u-1";
        user.Token = L"token-7";
        gdata::GlobalData::getInstance().setLoginInfo(user);
    }
    void TearDown() override {
        gdata::GlobalData::getInstance().resetSession();
        // Requests still running are waited for while the windows and the service exist, since the
        // service is a member and goes only after TearDown.
        EXPECT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
        SignInPromptTest::TearDown();
    }

    // Checks in with the button; the toast the main window received ("" for none).
    std::wstring CheckInAndToast(CSignInToPromptWnd& prompt) {
        UiWindow window(prompt.GetHWND());
        EXPECT_TRUE(window.Click(L"sign_in_button"));
        // The request is answered in its own time, so the queue is pumped until the window is
        // gone. The extra pump after it delivers a toast that may still be queued for the main
        // window.
        EXPECT_TRUE(driver_.PumpUntil([&] { return !window.IsOpen(); })) << "the prompt closes either way";
        driver_.Pump();
        // The first toast in the list wins, so a caller that checks in more than once must clear
        // the list in between. A toast without text also comes back as "".
        for (const uitest::ReceivedMessage& received : main_.messages)
            if (received.message == WM_UI_TOAST) {
                EXPECT_EQ(received.lParam, 3000);
                return received.text.value_or(L"");
            }
        return L"";
    }

    // Declared before the endpoint, which is built on it and, by reverse destruction order, goes
    // first.
    testsupport::TestService service_{testsupport::TestService::Https};
    testsupport::CheckInEndpoint checkIn_{service_};
};

TEST_F(CheckInTest, TheCheckInIsSentWithTheMeetingTheOrderAndTheToken) {
    CSignInToPromptWnd prompt(CSignInToPromptWnd::kPlainPrompt, 0, 3, L"m-4711", main_.GetHWND());
    ASSERT_TRUE(Open(prompt));
    EXPECT_EQ(prompt.GetOrderNum(), 3);
    EXPECT_EQ(CheckInAndToast(prompt), L"签到完成");
    auto checkIns = checkIn_.CheckIns();
    ASSERT_EQ(checkIns.size(), 1u);
    EXPECT_EQ(checkIns[0].token, "token-7");
    EXPECT_EQ(checkIns[0].body["MeetingId"].asString(), "m-4711");
    // The order number must travel as a JSON number; "3" as text would fail here. The size check
    // below rules out any member besides these two.
    ASSERT_TRUE(checkIns[0].body["OrderNum"].isInt());
    EXPECT_EQ(checkIns[0].body["OrderNum"].asInt(), 3);
    EXPECT_EQ(checkIns[0].body.size(), 2u);
    EXPECT_TRUE(checkIns[0].request.secure);
}

// Success needs a Code that is the number 0. A missing Code, "0" as text, a body that is not JSON
// and an HTTP 500 all count as failures, so nothing falls back to zero by default.
TEST_F(CheckInTest, OnlyCodeZeroIsACheckInAndThePromptClosesEitherWay) {
    const struct {
        const char* what;
        Reply reply;
        std::wstring toast;
    } cases[] = {
        {"Code 0", Reply::Json(R"({"Code":0,"Message":"ok"})"), L"签到完成"},
        {"Code 1", Reply::Json(R"({"Code":1,"Message":"closed"})"), L"签到失败"},
        {"HTTP failure", Reply::Status(500), L"签到失败"},
        {"no Code", Reply::Json(R"({"Message":"ok"})"), L"签到失败"},
        {"Code as text", Reply::Json(R"({"Code":"0"})"), L"签到失败"},
        {"no JSON", Reply::Text("<html>"), L"签到失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, CheckInAndToast would return the toast of the previous case.
        main_.messages.clear();
        checkIn_.Answer(c.reply);
        // With the clock held still the 600 second countdown cannot run, so the closing comes from
        // the click alone.
        win32::testing::ManualClock clock;
        CSignInToPromptWnd prompt(CSignInToPromptWnd::kTimedPrompt, 600, 1, L"m-1", main_.GetHWND());
        ASSERT_TRUE(Open(prompt));
        EXPECT_EQ(CheckInAndToast(prompt), c.toast);
    }
    // The endpoint counts across the whole loop: six cases, six requests. A retry after the 500,
    // for instance, would make it seven.
    EXPECT_EQ(checkIn_.CheckIns().size(), 6u) << "one request each, never retried";
}

TEST_F(CheckInTest, WithTheMainWindowGoneTheToastIsFreedAndThePromptStillCloses) {
    CSignInToPromptWnd prompt(CSignInToPromptWnd::kPlainPrompt, 0, 1, L"m-1", main_.GetHWND());
    ASSERT_TRUE(Open(prompt));
    // Destroyed after the prompt has taken the handle, so the prompt holds a dead one when the
    // answer arrives. The probe object and its list live on, which lets the helper still look for
    // a toast.
    DestroyWindow(main_.GetHWND());
    EXPECT_EQ(CheckInAndToast(prompt), L"");
}

}  // namespace
