// The page object's dispatch: which pages it answers, the hooks that run before the
// functions, the first of a name, names without a function, and the argument counts of each
// family of functions.

#include "browser/PageObjectFixture.h"
#include "browser/PageOrigins.h"
#include "support/LogCapture.h"

namespace pagetest {
namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new PageEnvironment);

using PageDispatchTest = PageObjectTest;

std::string Origin(const TestService& service, const std::string& host = "127.0.0.1") {
    return service.BaseUrl(host);
}

TEST_F(PageDispatchTest, TheOriginRuleTakesTheWebHostTheUsersPageDomainAndTheListedHostsOverHttps) {
    const std::string web = Origin(Env().service);
    const std::string port = std::to_string(Env().service.Port());
    PageOrigins origins;
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {web + "portal.html?token=1#x", true},
        {"HTTPS://127.0.0.1:" + port + "/upper", true},
        {"http://127.0.0.1:" + port + "/", false},   // the web host, but not https
        {"https://localhost:" + port + "/", false},  // another host name for the same machine
        {"https://127.0.0.1/", false},               // the web host's address on another port
        {Origin(Env().foreign) + "page.html", false},
        {Origin(Env().drive, "localhost") + "other/path", true},  // listed, with its port
        {Origin(Env().drive) + "", false},                        // listed as localhost only
        {"https://app.other.example:8443/", true},
        {"https://app.other.example/", false},
        {"https://user:pass@evil.example/@127.0.0.1:" + port + "/", false},
        {"https://127.0.0.1:" + port + ".evil.example/", false},
        {"file:///etc/passwd", false},
        {"about:blank", false},
        {"data:text/html,<b>x</b>", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"127.0.0.1:" + port + "/no-scheme", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(origins.AllowsUrl(CefString(entry.url).ToWString()), entry.allowed) << entry.url;

    LoginUserInfo vip = User();
    vip.H5Domain = CefString(Origin(Env().foreign)).ToWString();
    SignIn(vip);
    PageOrigins forVip;
    EXPECT_TRUE(forVip.AllowsUrl(CefString(Origin(Env().foreign) + "vip.html").ToWString()));
    EXPECT_EQ(PageOrigins::OriginOf(L"https://u:p@Example.COM:443/a?token=t#f"), L"https://example.com");
    EXPECT_EQ(PageOrigins::OriginOf(L"https://example.com:8443/a?b"), L"https://example.com:8443");
}

// Every function, with its own arguments and with odd ones, from a page of another origin.
TEST_F(PageDispatchTest, APageOfAnotherOriginGetsUndefinedFromEveryFunctionAndReachesNothing) {
    SignIn();
    Session().setStoredData(L"kept");
    Env().foreignPages.Add("/foreign.html", "<title>foreign</title>");
    CefRefPtr<PageBrowser> foreign = Open(Origin(Env().foreign) + "foreign.html");
    ASSERT_TRUE(foreign);
    Session().setBrowserWindow(foreign->Id(), Host());
    testsupport::LogCapture log;
    std::string script =
        "var model = 'm', page = 'p', opt = 'o', currentTime = new Date(), stayTime = 1, answers = [];";
    for (const std::string& name : PageFunctionNames()) {
        for (const char* arguments : {"", "'https://x.example/?q=1'", "1, 2", "'{\"MeetingNo\":5}', true, 3"})
            script += "answers.push(typeof raw." + name + "(" + arguments + "));";
        script += "if (app." + name + ") answers.push(typeof app." + name + "('{\"autoClose\":1}', 7));";
    }
    script += "answers.filter(function(a) { return a !== 'undefined'; }).join(',');";
    EXPECT_EQ(Answer(script, foreign), "s:");
    EXPECT_TRUE(Take().empty()) << "nothing posted or sent";
    EXPECT_EQ(Session().getStoredData(), L"kept");
    EXPECT_FALSE(Session().getJoinMeetingInfo2().Pending);
    const std::string origin = "https://127.0.0.1:" + std::to_string(Env().foreign.Port());
    EXPECT_NE(log.Text().find("page object: GetToken refused for the page of " + origin + "\n"),
              std::string::npos);
    EXPECT_EQ(log.Text().find("foreign.html"), std::string::npos) << "only the origin is logged";
}

TEST_F(PageDispatchTest, AForeignFrameInAServicePageIsRefusedWhileItsParentIsServed) {
    SignIn();
    const std::string frameUrl = Origin(Env().foreign) + "frame.html";
    Env().foreignPages.Add("/frame.html",
                           "<script>console.log('frame token', typeof app.GetToken());</script>");
    Env().pages.Add("/parent.html",
                    "<script>console.log('parent token', app.GetToken());</script><iframe src=\"" + frameUrl +
                        "\"></iframe>");
    CefRefPtr<PageBrowser> parent = Open(Env().pages.Url("/parent.html"));
    ASSERT_TRUE(parent);
    ASSERT_TRUE(
        win32::testing::PumpUntil([&] { return cef::testing::ConsoleTexts(parent->Id()).size() >= 2; }));
    std::vector<std::wstring> lines = cef::testing::ConsoleTexts(parent->Id());
    EXPECT_EQ(lines[0], L"parent token token-abc");
    EXPECT_EQ(lines[1], L"frame token undefined");
}

TEST_F(PageDispatchTest, ListedHostsAndTheUsersOwnPageDomainAreServedAndASignInChangesTheVerdict) {
    SignIn();
    Env().drivePages.Add("/middle/index.html", "<title>drive</title>");
    CefRefPtr<PageBrowser> drive = Open(Origin(Env().drive, "localhost") + "middle/index.html");
    ASSERT_TRUE(drive);
    EXPECT_EQ(Answer("app.GetMobileNo()", drive), "s:13800000000");

    Env().foreignPages.Add("/vip.html", "<title>vip</title>");
    CefRefPtr<PageBrowser> vipPage = Open(Origin(Env().foreign) + "vip.html");
    ASSERT_TRUE(vipPage);
    EXPECT_EQ(Answer("typeof app.GetMobileNo()", vipPage), "s:undefined");
    LoginUserInfo vip = User();
    vip.H5Domain = CefString(Origin(Env().foreign)).ToWString();
    SignIn(vip);
    EXPECT_EQ(Answer("app.GetMobileNo()", vipPage), "s:13800000000") << "the user's own page domain";
    SignIn();
    EXPECT_EQ(Answer("typeof app.GetMobileNo()", vipPage), "s:undefined") << "not another user's";
}

TEST_F(PageDispatchTest, SubtitleAndTimedProcessHooksRunBeforeTheFunctions) {
    EXPECT_EQ(Answer("app.getSubtitlesConfig()"),
              "s:{\"fontSize\":16,\"isOpenSubtitles\":false,\"isOpenSummary\":false,\"position\":0,"
              "\"textColor\":\"0xFFFFFF\"}");
    EXPECT_TRUE(Take().empty());

    EXPECT_EQ(Answer("app.showSubtitles()"), "undefined") << "acted on, but reported as not handled";
    Received shown = TakeOne();
    EXPECT_EQ(shown.message, WM_WEB_SUBTITLE_CONFIG);
    EXPECT_EQ(shown.text, L"ShowSubtitle");
    EXPECT_TRUE(Session().getSubtitleStyle().isShowSubtitles);

    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.shortProcessReportHandler('{\"eventCode\":\"13\",\"eventType\":\"1\"}')"),
              "undefined")
        << "its prepared answer is dropped: no function bears the name";
    EXPECT_NE(log.Text().find("H5NotifyQueltSDK jsonStr:{\"eventCode\":\"13\",\"eventType\":\"1\"}"),
              std::string::npos);
    EXPECT_EQ(Answer("raw.shortProcessReportHandler()"), "undefined");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageDispatchTest, NamesWithoutAFunctionAreUndefinedAndTheFirstOfANameRunsAlone) {
    EXPECT_EQ(Answer("typeof app.isUserDeprompt"), "s:function") << "the script declares it";
    EXPECT_EQ(Answer("app.isUserDeprompt(5)"), "undefined");
    EXPECT_EQ(Answer("raw.noSuchFunction(1)"), "undefined");
    EXPECT_TRUE(Take().empty());

    // ChangeUserName is in the script and in the functions twice; one call posts once.
    EXPECT_EQ(Answer("app.ChangeUserName(16778240, 'Zoë')"), "true");
    Received renamed = TakeOne();
    EXPECT_EQ(renamed.message, WM_WEB_CHANGE_USER_NAME);
    EXPECT_EQ(renamed.text, L"Zoë");
    EXPECT_EQ(renamed.lParam, 16778240);
}

TEST_F(PageDispatchTest, TheTwoIrregularDeclarationsOfTheScript) {
    SignIn();
    EXPECT_EQ(Answer("try { app.updateDataPoint('ignored'); 'no error' } catch (e) { e.name }"),
              "s:ReferenceError")
        << "its native takes the page's globals, which this page lacks";
    EXPECT_EQ(
        Answer("var model = 'portal', page = 'tab', opt = 'click', currentTime = new Date(1700000000000),"
               " stayTime = 12; app.updateDataPoint('ignored')"),
        "true");
    std::vector<Json::Value> points = dbhelper::GetInstance().getDataPoints();
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].size(), 1u);
    EXPECT_EQ(points[0][0]["Page"].asString(), "portal");
    EXPECT_EQ(points[0][0]["Control"].asString(), "tab");
    EXPECT_EQ(points[0][0]["EnevtType"].asString(), "click");
    EXPECT_EQ(points[0][0]["EnevtTime"].asInt64(), 1700000000);
    EXPECT_EQ(points[0][0]["StaySeconds"].asInt64(), 12);
    EXPECT_EQ(points[0][0]["UserId"].asString(), "13800000000");
    dbhelper::GetInstance().deleteDataPoints(points[0]);

    EXPECT_EQ(Answer("app.ChangeUserName.length"), "2") << "the later assignment stands";
}

// How many arguments each family takes: a wrong count changes nothing and answers as the
// family does; those marked "at least" ignore the rest.
TEST_F(PageDispatchTest, ArgumentCountsByFamily) {
    SignIn();
    const struct {
        const char* call;
        const char* answer;
        size_t messages;
    } cases[] = {
        {"raw.ShowIndividualDialog()", "false", 0},
        {"raw.ShowIndividualDialog('a', 'b')", "false", 0},
        {"raw.ShowIndividualDialog('a')", "true", 1},
        {"raw.StartMeeting('topic')", "undefined", 0},
        {"raw.StartMeeting('topic', 'p', 3)", "undefined", 0},
        {"raw.SkipToMeeting()", "false", 0},
        {"raw.storeData()", "undefined", 0},
        {"raw.OpenUrl()", "false", 0},
        {"raw.updateDataPoint('a', 'b', 'c', 1)", "false", 0},
        {"raw.Logout(1, 2, 3)", "true", 1},
        {"raw.GetMobileNo('ignored')", "s:13800000000", 0},
        {"raw.SpotlightVideo(true)", "false", 0},
        {"raw.SetAsHost()", "false", 0},
        {"raw.SetAsHost(1, 2)", "false", 0},
        {"raw.ChangeUserName(1)", "false", 0},
        {"raw.SendChat4WebinarMeeting(1, 'x')", "false", 0},
        {"raw.RaiseHand(1, 2)", "true", 1},
        {"raw.LowerHand()", "false", 0},
        {"raw.RecodingPermission(1)", "false", 0},
        {"raw.JoinVoiceMeeting()", "false", 0},
        {"raw.JoinVoiceMeeting('1', '2')", "false", 0},
        {"raw.AllowOrDisallowAttendeeTalk(1)", "false", 0},
        {"raw.QuestionSetting(true)", "false", 0},
        {"raw.GetQuestionCount()", "false", 0},
        {"raw.GetQuestionList()", "undefined", 0},
        {"raw.onIMReceiveMessages()", "undefined", 0},
        {"raw.onIMReceiveMessages('a', 'b')", "undefined", 0},
        {"raw.onIMError()", "undefined", 0},
        {"raw.RequestError(10331)", "false", 0},
        {"raw.StartLiveStream()", "false", 0},
        {"raw.StartLiveStream('{\"autoClose\":0}', 'more')", "true", 1},
        {"raw.OpenLocalBrowser('{\"url\":\"https://a.example/\"}', 2)", "true", 1},
        {"raw.rsaCodecHandler()", "s:", 0},
        {"raw.onSubtitlesConfigChange()", "undefined", 0},
        {"raw.onSubtitlesConfigChange(7)", "false", 0},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Answer(entry.call), entry.answer) << entry.call;
        EXPECT_EQ(Take().size(), entry.messages) << entry.call;
    }
}

TEST_F(PageDispatchTest, APageWhoseBrowserNoWindowRegisteredIsStillServed) {
    SignIn();
    Session().removeBrowserWindow(portal_->Id());
    EXPECT_EQ(Answer("app.GetEnterpriseInfo()"), "s:ent-7");
    EXPECT_EQ(Answer("app.ShowMyMeetingDialog('https://app.example/mine')"), "true");
    Received shown = TakeOne();
    EXPECT_EQ(shown.wParam, 0u) << "no host window";
    EXPECT_EQ(Answer("app.CloseWindow()"), "undefined");
    EXPECT_TRUE(Take().empty()) << "nothing to close";
}

}  // namespace
}  // namespace pagetest
