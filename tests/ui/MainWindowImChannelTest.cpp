// The IM channel of the main window: the IM login through the hidden IM page once both the
// meeting account and the page are ready, and what each connection event of the page does
// (the offline banner, the reload of the tab shown, the status report, the toasts, the
// IPv6 report in their place, and the log-outs of an unknown or displaced account).
#include <string>
#include <vector>

#include "core/Md5.h"
#include "ui/ImChannelFixture.h"

namespace {

using testsupport::ImPageEndpoint;
using uitest::ImChannelTest;
using uitest::MainSession;
using namespace std::chrono_literals;

// Each test signs in a main window, runs events as scripts in its IM page and reads the effects
// from the service's recorded requests, the window's controls, the toasts and the log. Much of it
// rests on counting: page loads are compared before and after an event, and the bodies sent to
// this path give the status reports in order. Such a count is of use only once the requests of the
// start are in, which is why bodies first wait for ImLoggedIn and often settle. A test that needs
// another course of the login sets up a held reply or another page answer before RunOne.
constexpr const char* kStatusPath = "/v22/user/imStatus";

// Counts GET requests whose path matches exactly, over all requests recorded since they were last
// cleared. A page already loaded at sign-in is included, so callers checking for a reload compare
// with an earlier count.
size_t PageLoads(const testsupport::TestService& service, const std::string& path) {
    size_t count = 0;
    for (const auto& request : service.Requests())
        count += request.method == "GET" && request.path == path ? 1 : 0;
    return count;
}

// Works out the expected IM password independently of the window: the MD5 text of UserId followed
// directly by EnterpriseId, cut to its first 20 characters. The ids "a" and "b" are hashed as
// "ab", so their order matters.
std::string DerivedPassword(const Json::Value& user) {
    return Md5String(user["UserId"].asString() + user["EnterpriseId"].asString()).substr(0, 20);
}

TEST_F(ImChannelTest, ThePageLoadingAfterTheEngineLoginStartsTheLoginOnceWithItsTextsEscaped) {
    // The value is 138'00\00, with one quote and one backslash. Put into a single-quoted script
    // text unescaped, the quote would end the text early and the backslash would start an escape,
    // so the page would not receive the same id.
    user_["IMId"] = "138'00\\00";
    RunOne(
        [&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            Settle(main);
            const std::vector<Json::Value> logins = PageCalls(main, "Login");
            // Counted after settling, so a second login started by the other of the two conditions
            // would be seen.
            ASSERT_EQ(logins.size(), 1u);
            EXPECT_EQ(logins[0][0].asString(), "138'00\\00");
            EXPECT_EQ(PagePassword(main), DerivedPassword(user_));
            main.Close(CLOSE_CODE_QUIT);
        },
        true);
    const std::string log = LogText();
    EXPECT_NE(log.find("IM Begin Login IM"), std::string::npos);
    // The log must tell that the login began without containing the password used for it.
    EXPECT_EQ(log.find(DerivedPassword(user_)), std::string::npos);
}

TEST_F(ImChannelTest, AnEngineLoginAfterThePageHasLoadedStartsTheLoginThen) {
    auto gate = std::make_shared<testsupport::Gate>();
    // Answers the account login with ordinary data but holds the reply at the gate, so the IM page
    // is certain to be there first. The handler and the reply share ownership of the gate, which
    // therefore lasts as long as either needs it.
    service_.On("POST", "/v22/auth/loginByVToken", [&, gate](const testsupport::RecordedRequest& request) {
        Json::Value reply;
        reply["Code"] = 0;
        reply["Data"] = testsupport::SessionEndpoints::LoginData(
            user_, testsupport::ParseJsonObject(request.body)["Mobile"].asString(), false);
        testsupport::Reply held = testsupport::Reply::Json(uitest::CompactJson(reply));
        held.hold = gate;
        return held;
    });
    RunOne([&](MainSession& main) {
        ASSERT_NE(ImBrowser(main), 0);
        Settle(main);
        // With the page present and the account login still held, no IM login may have been tried;
        // this is the half of the condition that the release then completes.
        EXPECT_TRUE(PageCalls(main, "Login").empty());
        gate->Release();
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        EXPECT_EQ(PageCalls(main, "Login").size(), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(ImChannelTest, ConnectionEventsDriveTheBannerTheTabsReloadAndOneStatusReportPerChange) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // The sign-in itself sends the first report, status 1. It has to be in before the steps
        // start, since their lists count from it.
        ASSERT_TRUE(main.Until([&] { return Bodies(kStatusPath).size() == 1; }));
        EXPECT_FALSE(main.window.IsControlVisible(L"layout_offline_tips"));

        const struct {
            const char* event;
            bool bannerShown;
            // Starting from {1}, the first onIMOffline adds 0 and its repeat adds nothing, the
            // first onIMOnline adds 1, and neither its repeat nor onIMConnect adds more. Reports
            // follow changes, while the tab reloads at every step.
            std::vector<int> statuses;  // every report so far
        } steps[] = {
            {"onIMOffline", true, {1, 0}},     {"onIMOffline", true, {1, 0}},
            {"onIMOnline", false, {1, 0, 1}},  {"onIMOnline", false, {1, 0, 1}},
            {"onIMConnect", false, {1, 0, 1}},
        };
        for (const auto& step : steps) {
            // Taken anew for each step, because every event, even a repeated one, must bring
            // exactly one further load.
            const size_t loads = PageLoads(service_, "/win/meeting");
            InPage(main, ImPageEndpoint::Event(step.event));
            // The tab shown (the meeting tab) loads again.
            ASSERT_TRUE(main.Until([&] { return PageLoads(service_, "/win/meeting") == loads + 1; }))
                << step.event;
            // The reload has been seen, but a surplus report could still be under way; settling
            // lets it arrive before the lists are compared.
            Settle(main);
            EXPECT_EQ(main.window.IsControlVisible(L"layout_offline_tips"), step.bannerShown) << step.event;
            std::vector<int> statuses;
            for (const Json::Value& body : Bodies(kStatusPath)) {
                statuses.push_back(body["Status"].asInt());
                EXPECT_EQ(body["Platform"], 0);
                EXPECT_EQ(body["Mobile"], "13800000000");
            }
            EXPECT_EQ(statuses, step.statuses) << step.event;
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(ImChannelTest, BeforeAnyTabIsShownAConnectionEventReloadsNoTab) {
    // The meeting page, whose load makes it the tab shown, does not come.
    auto gate = std::make_shared<testsupport::Gate>();
    // The request for the meeting page is recorded when it arrives, but its answer waits at the
    // gate, so the page does not finish loading while the event is handled.
    testsupport::Reply held = testsupport::Reply::Text("<html><body>meeting</body></html>");
    held.hold = gate;
    service_.On("GET", "/win/meeting", held);
    RunOne(
        [&](MainSession& main) {
            ASSERT_TRUE(ImLoggedIn(main));
            ASSERT_TRUE(main.Until([&] { return Bodies(kStatusPath).size() == 1; }));
            InPage(main, ImPageEndpoint::Event("onIMOffline"));
            // The banner proves that the event was handled, so the unchanged load counts below are
            // not merely early.
            ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"layout_offline_tips"); }));
            Settle(main);
            for (const char* page : {"/win/contact", "/win/schedule", "/win/file"})
                EXPECT_EQ(PageLoads(service_, page), 1u) << page;
            // This one load is the held request of the start. A reload caused by the event would
            // make it two.
            EXPECT_EQ(PageLoads(service_, "/win/meeting"), 1u);
            // The held answer is let go before the window closes, so that no request is left
            // waiting while the run ends.
            gate->Release();
            main.Close(CLOSE_CODE_QUIT);
        },
        true);
}

TEST_F(ImChannelTest, AnOfflineEventBeforeAnyOnlineReportSendsNoStatus) {
    // Set up after the fixture's own arrangements so that the login gets no answer. Without an
    // answer no online report goes out, and there is no status that an offline event could change.
    ImPageEndpoint silent(service_, ImPageEndpoint::LoginAnswer::Silent);
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        InPage(main, ImPageEndpoint::Event("onIMOffline"));
        ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(L"layout_offline_tips"); }));
        // A failed login is tried as well, after the banner has shown that the offline event was
        // handled; neither may produce a report.
        InPage(main, ImPageEndpoint::Event("onIMLoginFail"));
        Settle(main);
        EXPECT_TRUE(Bodies(kStatusPath).empty());
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(ImChannelTest, ErrorsAndTimeOutsShowTheirToastsUnlessTheHostHasAGlobalIPv6Address) {
    const struct {
        std::string script;
        std::wstring toast;  // empty: none
        bool bannerShown;
    } cases[] = {
        {ImPageEndpoint::Error(300), L"300:网络异常，推送服务出错", true},
        {ImPageEndpoint::Error(301), L"301:网络异常，推送服务出错", true},
        {ImPageEndpoint::Error(302), L"", true},
        {ImPageEndpoint::Event("onIMLoginTimeout"), L"IM连接超时", false},
    };
    // Both rounds include fe80::1, a link-local address that does not count as global. The second
    // adds 2001:db8::7, and that address alone switches all four cases from toast, banner and
    // reload to the address report.
    for (const bool withIPv6 : {false, true}) {
        ASSERT_TRUE(
            win32::testing::SetHostIPv6Addresses(withIPv6 ? std::vector<std::string>{"fe80::1", "2001:db8::7"}
                                                          : std::vector<std::string>{"fe80::1"}));
        for (const auto& entry : cases) {
            toasts_.clear();
            // Without this, an address report from an earlier case would end the wait in the
            // second round at once.
            service_.ClearRequests();
            RunOne([&](MainSession& main) {
                ASSERT_TRUE(ImLoggedIn(main));
                Settle(main);
                RecordToasts(main);
                const size_t loads = PageLoads(service_, "/win/meeting");
                InPage(main, entry.script);
                // With a global address the report replaces everything else: no toast, no banner
                // and no reload, not even for errors that otherwise bring all three.
                if (withIPv6) {
                    ASSERT_TRUE(main.Until([&] { return !Bodies("/v22/user/reportIPV6Addr").empty(); }));
                    Settle(main);
                    EXPECT_TRUE(toasts_.empty()) << entry.script;
                    EXPECT_FALSE(main.window.IsControlVisible(L"layout_offline_tips")) << entry.script;
                    EXPECT_EQ(PageLoads(service_, "/win/meeting"), loads) << entry.script;
                } else {
                    // Error 302 has no toast to wait for, so its case relies on the settling below
                    // to show that none comes.
                    if (!entry.toast.empty()) {
                        ASSERT_TRUE(main.Until([&] { return !toasts_.empty(); })) << entry.script;
                    }
                    Settle(main);
                    EXPECT_EQ(toasts_, entry.toast.empty() ? std::vector<std::wstring>{}
                                                           : std::vector<std::wstring>{entry.toast})
                        << entry.script;
                    EXPECT_EQ(main.window.IsControlVisible(L"layout_offline_tips"), entry.bannerShown)
                        << entry.script;
                    // Banner and reload go together: the errors expect loads + 1, the login
                    // time-out expects loads unchanged.
                    EXPECT_EQ(PageLoads(service_, "/win/meeting"), loads + (entry.bannerShown ? 1 : 0))
                        << entry.script;
                    EXPECT_TRUE(Bodies("/v22/user/reportIPV6Addr").empty()) << entry.script;
                }
                main.Close(CLOSE_CODE_QUIT);
            });
        }
    }
    // The address list is not tied to a single window, so it is set back to the link-local one for
    // tests that run later.
    ASSERT_TRUE(win32::testing::SetHostIPv6Addresses({"fe80::1"}));
}

TEST_F(ImChannelTest, AnUnknownImUserEndsTheWindowWith220) {
    ImPageEndpoint unknown(service_, ImPageEndpoint::LoginAnswer::UserNotFound);
    // The body only waits and never closes the window: the page's answer to the login has to end
    // it.
    uitest::ProgramRun run = RunOne(
        [&](MainSession& main) { EXPECT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }, 20s)); });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_IM_USER_NOT_FOUND}));
    EXPECT_NE(LogText().find("IM Login User Not Found"), std::string::npos);
}

TEST_F(ImChannelTest, ASignInElsewhereLogsOutOnceWith219AndForgetsTheStoredUser) {
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // The stored user must exist at this point, or finding it empty after the run would prove
        // nothing.
        ASSERT_FALSE(StoredLocalUser().empty());
        // The page reports it twice; the page object waits for the window each time.
        InPage(main, ImPageEndpoint::Event("onIMDisconnect") + ";" + ImPageEndpoint::Event("onIMDisconnect"));
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_SIGNED_IN_ELSEWHERE}));
    EXPECT_TRUE(StoredLocalUser().empty());
    const std::string log = LogText();
    const size_t first = log.find("logout code : 219");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character after the first hit, so any second log-out line would be
    // found. Together with the single close code this shows that the repeated event was ignored.
    EXPECT_EQ(log.find("logout code : 219", first + 1), std::string::npos);
}

TEST_F(ImChannelTest, NumbersOfTheBlockWithoutAMeaningChangeNothing) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        // Counts requests of every kind, so a stray message number that started any traffic at all
        // would be noticed.
        const size_t requests = service_.RequestCount();
        for (UINT message : {2229u, 2236u, 2300u, 2323u})
            PostMessageW(main.Handle(), message, 1, 2);
        // PostMessageW only queues the numbers; they must have been taken from the queue before
        // the checks mean anything.
        Settle(main);
        EXPECT_TRUE(IsWindow(main.Handle()));
        EXPECT_EQ(service_.RequestCount(), requests);
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
