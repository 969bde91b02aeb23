// The engine's network helper against the engine stand-in and a real local store: the session
// state creates it once and hands it the stored proxy, the engine's credential question is
// answered only for a proxy the user switched on, and a certificate is never trusted.

#include "core/GlobalData.h"
#include "db/dbhelper.h"
#include "meeting/MeetingFixture.h"
#include "meeting/NetworkHelper.h"

namespace meetingtest {
namespace {

class NetworkHelperTest : public MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        ASSERT_TRUE(dbhelper::GetInstance().initDB());
    }
    void TearDown() override {
        gdata::GlobalData::getInstance().releaseNetworkHelper();
        dbhelper::GetInstance().DeleteHttpProxy();
        dbhelper::GetInstance().CloseDB();
        MeetingFixture::TearDown();
    }

    static void StoreProxy(bool enabled) {
        ASSERT_TRUE(dbhelper::GetInstance().SaveHttpProxy(enabled ? 1 : 0, "127.0.0.1", "3128", "proxy-user",
                                                          "proxy-pass"));
    }
};

TEST_F(NetworkHelperTest, TheSessionCreatesOneHelperAndHandsItTheStoredProxy) {
    StoreProxy(true);
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    CNetworkHelper* helper = session.getNetworkHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(session.getNetworkHelper(), helper);
    EXPECT_EQ(fake::CallCount("CreateNetworkConnectionHelper"), 1);
    EXPECT_EQ(fake::ConfiguredProxy(), L"127.0.0.1:3128");
    EXPECT_EQ(fake::LastCall("network.ConfigureProxy")->arguments, "127.0.0.1:3128,false");

    // The proxy page hands over a proxy the user saved later.
    EXPECT_EQ(helper->ConfigureProxy(L"10.0.0.8:8080"), HLVSDK::SDKERR_OK);
    EXPECT_EQ(fake::ConfiguredProxy(), L"10.0.0.8:8080");

    session.releaseNetworkHelper();
    EXPECT_EQ(fake::CallCount("DestroyNetworkConnectionHelper"), 1);
    session.releaseNetworkHelper();  // nothing left
    EXPECT_EQ(fake::CallCount("DestroyNetworkConnectionHelper"), 1);
}

TEST_F(NetworkHelperTest, ADisabledOrMissingProxyIsNotHandedToTheEngine) {
    for (bool stored : {false, true}) {
        fake::ClearCalls();
        if (stored)
            StoreProxy(false);
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        ASSERT_NE(session.getNetworkHelper(), nullptr);
        EXPECT_EQ(fake::CallCount("network.ConfigureProxy"), 0) << stored;
        EXPECT_EQ(fake::ConfiguredProxy(), L"");
        session.releaseNetworkHelper();
    }
}

TEST_F(NetworkHelperTest, CredentialsGoOnlyToASwitchedOnProxy) {
    CNetworkHelper* helper = gdata::GlobalData::getInstance().getNetworkHelper();
    ASSERT_NE(helper, nullptr);
    struct Case {
        const char* what;
        std::optional<bool> stored;  // absent: no proxy row
        bool answered;
    };
    const Case cases[] = {{"no proxy stored", std::nullopt, false},
                          {"stored, switched off", false, false},
                          {"stored, switched on", true, true}};
    for (const Case& c : cases) {
        dbhelper::GetInstance().DeleteHttpProxy();
        if (c.stored)
            StoreProxy(*c.stored);
        auto answer = fake::AskProxyCredentials(L"127.0.0.1", 3128);
        ASSERT_TRUE(PumpUntil([&] { return answer->answered || answer->cancelled; })) << c.what;
        EXPECT_EQ(answer->answered, c.answered) << c.what;
        EXPECT_EQ(answer->cancelled, !c.answered) << c.what;
        EXPECT_EQ(answer->userName, c.answered ? L"proxy-user" : L"") << c.what;
        EXPECT_EQ(answer->password, c.answered ? L"proxy-pass" : L"") << c.what;
    }
}

TEST_F(NetworkHelperTest, ACertificateThatDidNotVerifyIsDeclined) {
    ASSERT_NE(gdata::GlobalData::getInstance().getNetworkHelper(), nullptr);
    fake::RaiseProxyDetectComplete();
    auto answer = fake::AskAboutCertificate(L"meeting.example");
    ASSERT_TRUE(PumpUntil([&] { return answer->declined; }));
}

TEST_F(NetworkHelperTest, WithoutTheEnginesHelperTheEngineGoesOnWithoutTheProxy) {
    fake::SetMissing("network");
    CNetworkHelper helper;
    EXPECT_FALSE(helper.Init());
    EXPECT_EQ(helper.ConfigureProxy(L"127.0.0.1:3128"), HLVSDK::SDKERR_NOT_INITIALISED);
    EXPECT_FALSE(helper.Uninit());
    EXPECT_EQ(fake::CallCount("network.ConfigureProxy"), 0);

    fake::SetMissing("network", false);
    EXPECT_TRUE(helper.Init());
    EXPECT_TRUE(helper.Init()) << "once";
    EXPECT_EQ(fake::CallCount("CreateNetworkConnectionHelper"), 2);
    EXPECT_TRUE(helper.Uninit());
}

TEST_F(NetworkHelperTest, NoQuestionReachesAHelperDeletedWithoutUninit) {
    StoreProxy(true);
    ASSERT_TRUE(meeting_->Init());
    auto helper = std::make_unique<CNetworkHelper>();
    ASSERT_TRUE(helper->Init());
    helper.reset();
    auto answer = fake::AskProxyCredentials(L"127.0.0.1", 3128);
    auto certificate = fake::AskAboutCertificate(L"meeting.example");
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_IDLE);  // a marker behind the questions
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onMeetingStatusChanged(0,0)"); }));
    EXPECT_FALSE(answer->answered || answer->cancelled);
    EXPECT_FALSE(certificate->declined);
}

}  // namespace
}  // namespace meetingtest
