// Starting the engine and authenticating against it: CSDKHelper and CAuthServiceMgr.

#include "core/HiddenValues.h"
#include "core/Language.h"
#include "core/Text.h"
#include "meeting/MeetingFixture.h"
#include "win32/Module.h"

namespace meetingtest {
namespace {

using AuthTest = MeetingFixture;

// fr-FR stands for a language without values of its own: it gets the same branding and engine
// language as zh-CN.
TEST(SdkStartupTest, LanguageChoosesBrandingAndEngineLanguage) {
    struct Case {
        const char* language;
        const wchar_t* branding;
        int languageId;
    };
    for (const Case& c : {Case{"en-US", L"Orsen", 1}, Case{"zh-TW", L"Halvo", 3}, Case{"zh-CN", L"Halvo", 2},
                          Case{"fr-FR", L"Halvo", 2}}) {
        CSDKHelper::EngineStartup startup = CSDKHelper::StartupFor(c.language);
        EXPECT_EQ(startup.brandingName, c.branding) << c.language;
        EXPECT_EQ(startup.languageId, c.languageId) << c.language;
    }
}

// The body reads the last start-up without calling Init() first, so it depends on the fixture
// having started the engine already.
TEST_F(AuthTest, InitPassesTheStartupValuesAndReportsARefusal) {
    fake::InitRecord init = fake::LastInit();
    CSDKHelper::EngineStartup expected = CSDKHelper::StartupFor(GetLanguage());
    EXPECT_EQ(init.webDomain, settings::GetWide(settings::key::kMeetingWebDomain));
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(init.webDomain.rfind(L"https://", 0), 0u);
    EXPECT_EQ(init.brandingName, expected.brandingName);
    EXPECT_EQ(init.language, expected.languageId);
    EXPECT_EQ(init.resourceModule, GetModuleHandleW(nullptr));
    EXPECT_EQ(init.smallIconId, 105u);
    EXPECT_EQ(init.bigIconId, 105u);

    // The running engine is cleaned up first so that the next Init() is a fresh start. A refused
    // start must leave nothing behind, which the second CleanUp() shows by returning false.
    EXPECT_TRUE(CSDKHelper::CleanUp());
    fake::SetResult("InitSDK", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(CSDKHelper::Init());
    EXPECT_FALSE(CSDKHelper::CleanUp()) << "nothing to clean up";
}

// A true return from SDKAuth() means only that the engine took the request. The result arrives
// while messages are pumped, so the success flag must still be false right after the call.
TEST_F(AuthTest, AuthenticationResultsReachTheSinkOnTheMainThread) {
    EXPECT_FALSE(auth_->SDKAuth()) << "no auth service yet";
    ASSERT_TRUE(auth_->Init());
    EXPECT_TRUE(auth_->IsInitialized());
    ASSERT_TRUE(auth_->SDKAuth());
    EXPECT_FALSE(auth_->IsSDKAuthSuccess()) << "the result comes later";
    ASSERT_TRUE(PumpUntil([this] { return !authSink_.events.empty(); }));
    EXPECT_EQ(authSink_.events, std::vector<std::string>{"auth 0"});
    EXPECT_FALSE(authSink_.offMainThread);
    EXPECT_TRUE(auth_->IsSDKAuthSuccess());
    EXPECT_TRUE(
        fake::AuthenticatedWith(Utf8ToWide(hidden::MeetingAppKey()), Utf8ToWide(hidden::MeetingAppSecret())));

    // Once authenticated, the client never asks again.
    EXPECT_TRUE(auth_->SDKAuth());
    // Three calls to SDKAuth() reach the engine once: the first stops for lack of a service, the
    // last because the success flag is already set.
    EXPECT_EQ(fake::CallCount("auth.SDKAuth"), 1);
}

// Authentication can fail in two ways: a result delivered later with a non-zero code, here 3, or a
// refusal returned by the call itself. Neither may set the flag, or the next SDKAuth() would
// return true without asking the engine.
TEST_F(AuthTest, FailedAuthenticationIsReportedAndCanBeRetried) {
    ASSERT_TRUE(auth_->Init());
    fake::SetAuthResult(3);
    ASSERT_TRUE(auth_->SDKAuth());
    ASSERT_TRUE(PumpUntil([this] { return !authSink_.events.empty(); }));
    EXPECT_EQ(authSink_.events.back(), "auth 3");
    EXPECT_FALSE(auth_->IsSDKAuthSuccess());

    fake::SetResult("auth.SDKAuth", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(auth_->SDKAuth()) << "an engine refusal is a failure at once";
    fake::ClearResult("auth.SDKAuth");
    fake::SetAuthResult(0);
    ASSERT_TRUE(auth_->SDKAuth());
    // This waits on the flag and not on the sink, whose list already holds "auth 3" and would end
    // a wait for a first event at once.
    ASSERT_TRUE(PumpUntil([this] { return auth_->IsSDKAuthSuccess(); }));
}

// Init() takes two steps, creating the service and registering for its events, and IsInitialized()
// is true only after both. The first attempt fails at creation and the second at registration; the
// third only has to register again, and the fourth finds everything done. Hence two creation calls
// for four attempts.
TEST_F(AuthTest, ACreationThatFailedIsTriedAgain) {
    fake::SetMissing("auth");
    EXPECT_FALSE(auth_->Init());
    fake::SetMissing("auth", false);
    fake::SetResult("auth.SetEvent", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(auth_->Init());
    EXPECT_FALSE(auth_->IsInitialized());
    fake::ClearResult("auth.SetEvent");
    EXPECT_TRUE(auth_->Init());
    EXPECT_TRUE(auth_->Init());
    // The retry after the failed registration used the service it had: no second one.
    EXPECT_EQ(fake::CallCount("CreateAuthService"), 2);
    EXPECT_TRUE(auth_->Uninit());
    EXPECT_EQ(fake::CallCount("DestroyAuthService"), 1);
}

// A service whose registration failed is kept for the next attempt, so two failed Init() calls
// create one. Uninit() must release it even though IsInitialized() never became true, and calling
// it twice must not destroy it twice.
TEST_F(AuthTest, AServiceWhoseRegistrationFailedIsDestroyedOnce) {
    fake::SetResult("auth.SetEvent", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(auth_->Init());
    EXPECT_FALSE(auth_->Init());
    EXPECT_EQ(fake::CallCount("CreateAuthService"), 1);
    EXPECT_TRUE(auth_->Uninit()) << "never created";
    EXPECT_TRUE(auth_->Uninit());
    EXPECT_EQ(fake::CallCount("DestroyAuthService"), 1);
}

TEST_F(AuthTest, LoginAndLogoutFollowTheEnginesStatuses) {
    EXPECT_TRUE(auth_->Logout()) << "not logged in: nothing to do";
    EXPECT_EQ(fake::CallCount("auth.Logout"), 0);
    LogIn();
    EXPECT_EQ(auth_->GetLoginStatus(), HLVSDK::LOGIN_SUCCESS);
    // The sink hears each stage in order: the authentication result, then login status 1, then 2
    // for success.
    EXPECT_EQ(authSink_.events, (std::vector<std::string>{"auth 0", "login 1", "login 2"}));
    auto login = fake::LastCall("auth.Login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->arguments, "1,ann@example.test,***,false");

    ASSERT_TRUE(auth_->Logout());
    ASSERT_TRUE(PumpUntil([this] { return authSink_.events.back() == "logout"; }));
    EXPECT_TRUE(auth_->IsSDKLoginSuccess()) << "only a later login status changes the flag";

    // The flag is still set from the first login at this point, so the failed login is what clears
    // it. Code that asks IsSDKLoginSuccess() after a logout therefore gets the earlier answer.
    fake::SetLoginStatus(HLVSDK::LOGIN_FAILED);
    HLVSDK::LoginParam again{1, L"ann@example.test", L"wrong", false};
    ASSERT_TRUE(auth_->Login(again));
    ASSERT_TRUE(PumpUntil([this] { return authSink_.events.back() == "login 3"; }));
    EXPECT_FALSE(auth_->IsSDKLoginSuccess());
}

// The manager updates its own flags whether or not a sink is set, so a null sink must be skipped
// without losing the state change.
TEST_F(AuthTest, EventsWithoutASinkOnlyUpdateTheFlags) {
    ASSERT_TRUE(auth_->Init());
    ASSERT_TRUE(auth_->SDKAuth());
    auth_->SetEvent(nullptr);  // cleared before the result is delivered
    ASSERT_TRUE(PumpUntil([this] { return auth_->IsSDKAuthSuccess(); }));
    fake::ExpireIdentity();
    ASSERT_TRUE(PumpUntil([] { return !fake::IsAuthenticated(); }));
    EXPECT_TRUE(authSink_.events.empty());

    auth_->SetEvent(&authSink_);
    fake::ExpireIdentity();
    ASSERT_TRUE(PumpUntil([this] { return !authSink_.events.empty(); }));
    // One entry only: the expiry that came while no sink was set is not replayed to the new one.
    EXPECT_EQ(authSink_.events, std::vector<std::string>{"expired"});
}

// Uninit() succeeds before Init() and when repeated, so callers need not track whether a service
// exists. Of the three calls only the middle one destroys something.
TEST_F(AuthTest, UninitReleasesTheServiceOnce) {
    EXPECT_TRUE(auth_->Uninit()) << "nothing created";
    ASSERT_TRUE(auth_->Init());
    EXPECT_TRUE(auth_->Uninit());
    EXPECT_FALSE(auth_->IsInitialized());
    EXPECT_TRUE(auth_->Uninit());
    EXPECT_EQ(fake::CallCount("DestroyAuthService"), 1);
}

}  // namespace
}  // namespace meetingtest
