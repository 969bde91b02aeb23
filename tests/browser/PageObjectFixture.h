#pragma once
// What the page object's tests share: the program's page runtime (tests/browser/PageRuntime.h)
// as a test environment, a test with a service page open and the main window's stand-in
// registered, and one with a meeting under way on the engine's stand-in.
//
// A test calls page functions as a page would, with its own script through the renderer
// (Call, Answer), and then reads what reached the main window (Take, TakeOne).

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "browser/PageRuntime.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/SDKHelper.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "win32/testing/Pump.h"

namespace pagetest {

namespace fake = HLVSDK::testing;

class PageEnvironment : public ::testing::Environment {
public:
    static PageRuntime& Runtime() {
        static PageRuntime* runtime = new PageRuntime;  // its services outlive every test
        return *runtime;
    }
    void SetUp() override { ASSERT_TRUE(Runtime().Start()); }
    void TearDown() override { Runtime().Stop(); }
};

class PageObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session().resetSession();
        Session().resetJoinMeetingInfo2();
        Session().setSubtitleStyle(SubtitleStyle());
        Session().setOptionFlags(OptionFlags());
        Session().setTelephoneID(L"");
        Session().setLiveStreaming(false);
        Session().setMainWnd(Main().Handle());
        Main().Messages().clear();
        Main().onMessage = nullptr;
        Env().pages.Add("/portal.html", "<html><title>portal</title></html>");
        portal_ = Open(Env().pages.Url("/portal.html"));
        ASSERT_TRUE(portal_);
        Session().setBrowserWindow(portal_->Id(), Host());
    }

    void TearDown() override {
        for (auto& browser : open_)
            browser->Close();
        win32::testing::PumpPending();
        Main().Messages().clear();
        Main().onMessage = nullptr;
        Session().resetSession();
        Session().resetJoinMeetingInfo2();
    }

    static PageRuntime& Env() { return PageEnvironment::Runtime(); }
    static MainWindowStandIn& Main() { return MainWindowStandIn::Get(); }
    // The window that hosts the portal page.
    static HWND Host() { return Main().HostHandle(); }

    static LoginUserInfo User() {
        LoginUserInfo user;
        user.UserId = L"u-42";
        user.IMId = L"13800000000";
        user.EnterpriseId = L"ent-7";
        user.Token = L"token-abc";
        user.ContactToken = L"contact-xyz";
        user.ApiTicket = L"ticket-1";
        user.Authority = L"admin";
        user.MeetingCapability = 4;
        user.HaveContacts = true;
        user.ShowContacts = true;
        user.AllowCustomLive = true;
        user.ContactExpires = static_cast<int32_t>(std::time(nullptr) + 3600);
        return user;
    }
    static void SignIn(const LoginUserInfo& user = User()) { Session().setLoginInfo(user); }

    // Opens a browser on `url` and waits until its page has loaded; closed after the test.
    CefRefPtr<PageBrowser> Open(const std::string& url) {
        CefRefPtr<PageBrowser> browser = PageBrowser::Open(url);
        EXPECT_TRUE(browser) << url;
        if (browser)
            open_.push_back(browser);
        return browser;
    }

    // Runs `code` in the page of `browser` (the portal page by default) and then handles what
    // it posted; what the stand-in handled during the call was sent.
    CefRefPtr<CefV8Value> Call(const std::string& code, CefRefPtr<PageBrowser> browser = nullptr) {
        Main().inCall = true;
        CefRefPtr<CefV8Value> value = cef::testing::Evaluate((browser ? browser : portal_)->Id(), code);
        Main().inCall = false;
        win32::testing::PumpPending();
        return value;
    }
    std::string Answer(const std::string& code, CefRefPtr<PageBrowser> browser = nullptr) {
        return Describe(Call(code, browser));
    }

    // The messages received since the last look.
    std::vector<Received> Take() {
        std::vector<Received> messages;
        messages.swap(Main().Messages());
        return messages;
    }
    // The one message received since the last look (a failure when there is another number).
    Received TakeOne() {
        std::vector<Received> messages = Take();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? Received{} : messages.front();
    }

    CefRefPtr<PageBrowser> portal_;
    std::vector<CefRefPtr<PageBrowser>> open_;
};

// The engine started, the meeting account logged in and, unless a test says otherwise, a
// meeting under way with this client as its host (a test may leave engine objects out).
class InMeetingTest : public PageObjectTest {
protected:
    void SetUp() override {
        fake::Reset();
        for (const std::string& object : missing_)
            fake::SetMissing(object);
        ASSERT_TRUE(CSDKHelper::Init());
        Session().createAuthServiceMgr();
        Session().createMeetingServiceMgr();
        CAuthServiceMgr* auth = Session().getAuthServiceMgr();
        ASSERT_TRUE(auth->Init());
        ASSERT_TRUE(auth->SDKAuth());
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return auth->IsSDKAuthSuccess(); }));
        HLVSDK::LoginParam login;
        login.userName = L"ann@example.test";
        login.password = L"account-password";
        ASSERT_TRUE(auth->Login(login));
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return auth->IsSDKLoginSuccess(); }));
        ASSERT_TRUE(Meeting()->Init());
        if (startMeeting_) {
            ASSERT_TRUE(Meeting()->Start(987654321, false, false, false, false, -1));
            ASSERT_TRUE(win32::testing::PumpUntil(
                [&] { return Meeting()->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }));
        }
        PageObjectTest::SetUp();
        fake::ClearCalls();
    }

    void TearDown() override {
        PageObjectTest::TearDown();
        Session().releaseMeetingServiceMgr();
        Session().releaseAuthServiceMgr();
        fake::Reset();
    }

    static CMeetingServiceMgr* Meeting() { return Session().getMeetingServiceMgr(); }

    bool startMeeting_ = true;
    std::vector<std::string> missing_;  // engine objects the engine does not hand out
};

}  // namespace pagetest
