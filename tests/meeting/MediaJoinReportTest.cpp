// The media-join report against the test service over HTTPS and the engine stand-in: the body
// carries the engine's meeting and this client's engine user id where the engine knows them,
// the record's values where it does not, and nothing is sent for a record that names no
// meeting or without a meeting manager.

#include <json/json.h>

#include <fstream>

#include "core/GlobalData.h"
#include "core/LoginUserInfo.h"
#include "core/Text.h"
#include "meeting/MeetingFixture.h"
#include "net/BusinessLogic.h"
#include "net/TlsClientContext.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

namespace meetingtest {
namespace {

using testsupport::Reply;
using testsupport::TestService;

constexpr char kPath[] = "/v22/message/mediaAttendeeJoin";

// A function that returns a value cannot use the ASSERT macros, so a body that does not parse is
// reported here and the caller's comparisons then fail too.
Json::Value Body(const testsupport::RecordedRequest& request) {
    Json::Value body;
    EXPECT_TRUE(Json::Reader().parse(request.body, body)) << request.body;
    return body;
}

class MediaJoinReportTest : public MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        const std::string caFile = testsupport::TestCertificates::Get().caFile;
        // The stream is a temporary, closed at the end of this statement, so the settings are
        // fully written before Reload() reads them. The port comes from the running service, which
        // is why the file is written for each test.
        std::ofstream(home_.Root() / "settings.ini") << "[Endpoints]\nApiHost = 127.0.0.1:" << service_.Port()
                                                     << "\n[Tls]\nCaFile = " << caFile << "\n";
        settings::Reload();
        // The client must accept the test authority's certificate, or the HTTPS request would fail
        // in the handshake and never be counted.
        ASSERT_TRUE(net::InstallClientTlsContext(caFile));
        service_.On("POST", kPath, Reply::Json(R"({"Code":4005})"));

        LoginUserInfo user;
        user.UserId = L"u-1";
        user.Token = L"token-abc";
        session().setLoginInfo(user);
        // The report takes its meeting from the session's manager, so the fixture's own one is
        // given up and the login and join below go through the session's.
        meeting_.reset();
        session().createMeetingServiceMgr();
        manager_ = session().getMeetingServiceMgr();
        LogIn();
        ASSERT_TRUE(manager_->Join(55501234, false, false, false, false, L"Ann", 0, nullptr));
        ASSERT_TRUE(
            PumpUntil([this] { return manager_->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }));

        // The record differs from the joined meeting on purpose: number 11112222 here against
        // 55501234 in Join(), so a test can tell which source a reported value came from.
        record_.MeetingId = L"m-7";
        record_.MeetingUUId = L"record-uuid";
        record_.MeetingNo = 11112222;
        record_.MeetingType = 2;
        record_.MeetingFrom = 3;
    }
    // The session is a single instance shared by all tests, so its manager and its login are
    // dropped here to keep them out of the next test. A test may have released the manager
    // already, so releasing twice has to work.
    void TearDown() override {
        session().releaseMeetingServiceMgr();
        session().resetSession();
        MeetingFixture::TearDown();
    }

    static gdata::GlobalData& session() { return gdata::GlobalData::getInstance(); }

    TestService service_{TestService::Https};
    // Borrowed from the session and stale once the session releases its manager; a test that
    // recreates the manager asks the session for it again.
    CMeetingServiceMgr* manager_ = nullptr;
    JoinMeetingInfo record_;
};

TEST_F(MediaJoinReportTest, TheEnginesMeetingAndThisClientsUserIdAreReported) {
    CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(record_, 3);
    // Nothing is pumped or waited for between the call and this count, so the request must have
    // finished before the call returned.
    ASSERT_EQ(service_.RequestCount(), 1u) << "the caller waited for the request";
    const testsupport::RecordedRequest request = service_.Requests()[0];
    EXPECT_EQ(request.path, kPath);
    EXPECT_EQ(request.Header("v-token"), "token-abc");
    EXPECT_TRUE(request.secure);

    HLVSDK::IMeetingInfo* info = manager_->GetMeetingInfo();
    ASSERT_NE(info, nullptr);
    Json::Value body = Body(request);
    EXPECT_EQ(body["MeetingId"], "m-7");
    EXPECT_EQ(body["MeetingUUId"], WideToUtf8(info->GetMeetingId()));
    // The number is the joined meeting's and not the record's 11112222, while the meeting id, type
    // and origin still come from the record.
    EXPECT_EQ(body["MeetingNo"].asUInt64(), 55501234u);
    EXPECT_EQ(body["MeetingType"], 2);
    EXPECT_EQ(body["Status"], 3);
    EXPECT_EQ(body["Token"], "token-abc");
    EXPECT_EQ(body["TMUserId"].asUInt(), fake::SelfUserId());
    EXPECT_EQ(body["MeetingFrom"], 3);
    // The eight fields checked above are the whole body; a field added to the report fails here.
    EXPECT_EQ(body.size(), 8u);
}

TEST_F(MediaJoinReportTest, WithoutTheEnginesInformationTheRecordsValuesAreReported) {
    fake::SetMissing("meetinginfo");
    fake::SetMissing("participants");  // no list: nobody is marked as this client
    // The manager is replaced after the two parts are marked missing, so the new one cannot hold
    // on to any it obtained earlier. It is initialised but joins no meeting.
    session().releaseMeetingServiceMgr();
    session().createMeetingServiceMgr();
    ASSERT_TRUE(session().getMeetingServiceMgr()->Init());

    CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(record_, 3);
    ASSERT_EQ(service_.RequestCount(), 1u);
    Json::Value body = Body(service_.Requests()[0]);
    EXPECT_EQ(body["MeetingUUId"], "record-uuid");
    EXPECT_EQ(body["MeetingNo"].asUInt64(), 11112222u);
    // An unknown engine user id is reported as 0 and does not stop the report.
    EXPECT_EQ(body["TMUserId"], 0) << "still sent";
}

TEST_F(MediaJoinReportTest, NothingIsSentForARecordThatNamesNoMeetingOrWithoutAManager) {
    // Zero and negative numbers name no meeting. Read as unsigned, the negative ones would look
    // like large valid numbers, and the last does not fit in 32 bits.
    for (int64_t number : {int64_t{0}, int64_t{-1}, int64_t{-9000000000}}) {
        JoinMeetingInfo invalid = record_;
        invalid.MeetingNo = number;
        CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(invalid, 3);
    }
    // Each remaining call lacks one thing: this record keeps its valid number and loses its id,
    // and the last call uses the complete record but has no manager.
    JoinMeetingInfo noId = record_;
    noId.MeetingId.clear();
    CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(noId, 3);
    session().releaseMeetingServiceMgr();
    CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(record_, 3);
    // One count at the end covers all five calls, which is enough because each of them would have
    // sent its request before returning.
    EXPECT_EQ(service_.RequestCount(), 0u);
}

}  // namespace
}  // namespace meetingtest
