// The portal tabs: the five browsers the main window makes at its pages' addresses (a VIP
// user's on the user's own web domain), which tab shows for which page, load state and sign-in,
// the error panel's reload, the reload of all tabs, and the scripts the window runs in the
// meeting page (the join view once, the storage cleared at log-out).
#include <memory>
#include <string>

#include "browser/CEFWebkitUI.h"
#include "cef/String.h"
#include "cef/testing/CefTesting.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "ui/MainWindowPages.h"
#include "win32/WindowPlacement.h"

namespace {

using testsupport::SessionEndpoints;
using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::PageRequests;
using uitest::PagesLoaded;
using uitest::ScriptsRun;
using uitest::UiWindow;
using uitest::Webkit;
using namespace std::chrono_literals;

const wchar_t* const kTabs[] = {L"meeting_ie", L"contact_ie", L"schedule_ie", L"file_ie"};

// Which of the tab browsers and panels are visible, as one text: "meeting_ie wolcome_page ...".
std::wstring Shown(MainSession& main) {
    std::wstring shown;
    for (LPCTSTR name : {L"meeting_ie", L"contact_ie", L"schedule_ie", L"file_ie", L"wolcome_page",
                         L"login_loading_panel", L"ie_error"}) {
        if (main.window.IsControlVisible(name))
            shown += (shown.empty() ? L"" : L" ") + std::wstring(name);
    }
    return shown;
}

TEST_F(MainWindowTest, ThePortalMakesItsFiveBrowsersAtThePagesOfTheWebBase) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(PagesLoaded(main));
        const std::string web = service_.BaseUrl();
        EXPECT_EQ(Webkit(main, L"im")->GetURL().ToString(), web + "win/WebIm/index");
        EXPECT_EQ(Webkit(main, L"meeting_ie")->GetURL().ToString(), web + "win/meeting");
        EXPECT_EQ(Webkit(main, L"contact_ie")->GetURL().ToString(), web + "win/contact");
        EXPECT_EQ(Webkit(main, L"schedule_ie")->GetURL().ToString(), web + "win/schedule");
        EXPECT_EQ(Webkit(main, L"file_ie")->GetURL().ToString(), web + "win/file");
        EXPECT_EQ(cef::testing::OpenBrowserIds().size(), 5u);
        // Each browser is a child window of the main window, registered with it.
        for (LPCTSTR name : kTabs) {
            const int id = Webkit(main, name)->GetBrowserIdentifier();
            EXPECT_EQ(gdata::GlobalData::getInstance().getBrowserWindow(id), main.Handle()) << name;
            EXPECT_EQ(std::wstring(Webkit(main, name)->GetClass()), L"CEFWebkitUI");
        }
        // The IM page stays hidden whatever happens.
        EXPECT_FALSE(main.window.IsControlVisible(L"im"));
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, AVipUsersPortalComesFromItsOwnWebDomain) {
    auto vip = MakeVipUser();
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(PagesLoaded(main));
        EXPECT_EQ(Webkit(main, L"meeting_ie")->GetURL().ToString(),
                  service_.BaseUrl() + "vip-web/win/meeting");
        EXPECT_EQ(Webkit(main, L"im")->GetURL().ToString(), service_.BaseUrl() + "vip-web/win/WebIm/index");
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(PageRequests(service_, "/win/meeting"), 0u);
}

TEST_F(MainWindowTest, ATabShowsOnlyWithItsPageLoadedAndTheMeetingAccountLoggedIn) {
    // The file page cannot be had; the sign-in waits until the test lets it go on.
    testsupport::Reply cut = testsupport::Reply::Status(200);
    cut.cut = testsupport::Cut::ResetBeforeReply;
    service_.On("GET", "/win/file", cut);
    auto gate = std::make_shared<testsupport::Gate>();
    service_.On("POST", "/v22/auth/loginByVToken", [&, gate](const testsupport::RecordedRequest& request) {
        Json::Value reply;
        reply["Code"] = 0;
        reply["Data"] = SessionEndpoints::LoginData(
            user_, testsupport::ParseJsonObject(request.body)["Mobile"].asString(), false);
        testsupport::Reply held = testsupport::Reply::Json(uitest::CompactJson(reply));
        held.hold = gate;
        return held;
    });
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(PagesLoaded(main));
        // The meeting page has loaded and is the current tab, but nobody is logged in yet.
        EXPECT_EQ(Shown(main), L"wolcome_page login_loading_panel");
        ASSERT_TRUE(main.window.Click(L"btn_file"));
        EXPECT_EQ(Shown(main), L"ie_error");
        EXPECT_EQ(main.window.Text(L"reload_tips_label"), L"网络加载异常");
        EXPECT_EQ(main.window.Text(L"reload_web_btn"), L"刷新");

        gate->Release();
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        main.Until([] { return false; }, 100ms);
        EXPECT_EQ(Shown(main), L"ie_error");
        ASSERT_TRUE(main.window.Click(L"btn_startMeeting"));
        EXPECT_EQ(Shown(main), L"meeting_ie");
        HWND browserWindow = cef::testing::FindBrowser(Webkit(main, L"meeting_ie")->GetBrowserIdentifier())
                                 ->GetHost()
                                 ->GetWindowHandle();
        EXPECT_TRUE(IsWindowVisible(browserWindow));
        ASSERT_TRUE(main.window.Click(L"btn_schedule"));
        EXPECT_EQ(Shown(main), L"schedule_ie");
        EXPECT_FALSE(IsWindowVisible(browserWindow));

        // The error panel's reload asks for the failed page again; the welcome page shows
        // until it has loaded.
        service_.On("GET", "/win/file", testsupport::Reply::Text("<html><body>files</body></html>"));
        ASSERT_TRUE(main.window.Click(L"btn_file"));
        const size_t fileBefore = PageRequests(service_, "/win/file");
        const size_t meetingBefore = PageRequests(service_, "/win/meeting");
        ASSERT_TRUE(main.window.Click(L"reload_web_btn"));
        EXPECT_EQ(Shown(main), L"wolcome_page login_loading_panel");
        ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"file_ie"); }));
        EXPECT_EQ(Shown(main), L"file_ie");
        EXPECT_EQ(PageRequests(service_, "/win/file"), fileBefore + 1);
        EXPECT_EQ(PageRequests(service_, "/win/meeting"), meetingBefore);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, ReloadingAllTabsShowsTheWelcomePageUntilEachHasLoadedAgain) {
    RunOne([&](MainSession& main) {
        // The pages' load ends are handled, and the sign-in shows a loaded tab at once.
        ASSERT_TRUE(PagesLoaded(main));
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        ASSERT_TRUE(main.window.Click(L"btn_mail"));
        EXPECT_EQ(Shown(main), L"contact_ie");
        const size_t before = PageRequests(service_, "/win/schedule");
        PostMessageW(main.Handle(), WM_UI_RELOAD_TABS, 0, 0);
        ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"wolcome_page"); }));
        EXPECT_EQ(Shown(main), L"wolcome_page login_loading_panel");
        const auto pages = {"/win/meeting", "/win/contact", "/win/schedule", "/win/file"};
        EXPECT_TRUE(main.Until([&] {
            for (const char* page : pages) {
                if (PageRequests(service_, page) <= before)
                    return false;
            }
            return Shown(main) == L"contact_ie";
        })) << WideToUtf8(Shown(main));
        ASSERT_TRUE(PagesLoaded(main));
        for (const char* page : pages)
            EXPECT_EQ(PageRequests(service_, page), before + 1) << page;

        // The management platform is no tab: after it, the next showTab shows none of them.
        ASSERT_TRUE(main.window.Click(L"btn_manager"));
        EXPECT_EQ(Shown(main), L"contact_ie");
        PostMessageW(main.Handle(), WM_UI_RELOAD_TABS, 0, 0);
        EXPECT_TRUE(main.Until([&] { return Shown(main).empty(); })) << WideToUtf8(Shown(main));
        EXPECT_EQ(main.window.Text(L"lbl_manager"), L"管理后台");
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheJoinViewOpensOnceAndALogOutClearsTheMeetingPagesStorage) {
    loginCloseCode_ = CLOSE_CODE_SIGNED_IN_VERIFIED;
    uitest::ProgramRun run = RunOne(
        [&](MainSession& main) {
            // The meeting page may have loaded before this runs: the request is seen consumed,
            // by the one script it ran.
            ASSERT_TRUE(PagesLoaded(main));
            EXPECT_FALSE(main.frame.IsJoinViewRequested());
            DuiLib::CCEFWebkitUI* meeting = Webkit(main, L"meeting_ie");
            EXPECT_EQ(ScriptsRun(meeting), (std::vector<std::wstring>{L"gotoJoinMeeting()"}));
            PostMessageW(main.Handle(), WM_UI_RELOAD_TABS, 0, 0);
            // Once the window has asked for the pages again, they load anew.
            ASSERT_TRUE(main.Until([&] { return !uitest::Queued(main.Handle(), WM_UI_RELOAD_TABS); }));
            ASSERT_TRUE(PagesLoaded(main));
            EXPECT_EQ(ScriptsRun(meeting), (std::vector<std::wstring>{L"gotoJoinMeeting()"}));
            const int id = meeting->GetBrowserIdentifier();
            PostMessageW(main.Handle(), WM_LOGOUT_REQUEST, 0, 0);
            ASSERT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }));
            std::vector<std::wstring> scripts;
            for (const auto& script : cef::testing::ExecutedScripts(id))
                scripts.push_back(script.code);
            EXPECT_EQ(scripts, (std::vector<std::wstring>{L"gotoJoinMeeting()", L"clearStorage()"}));
        },
        true);
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
}

}  // namespace
