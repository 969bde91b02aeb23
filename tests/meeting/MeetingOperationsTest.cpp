// CMeetingServiceMgr's set-up and meeting operations against the engine stand-in: what Init
// creates and writes on a first run, the join and start rules for the engine's join options,
// leaving and ending, and the release order.

#include <fstream>

#include "core/DefaultConfig.h"
#include "core/GlobalData.h"
#include "core/Paths.h"
#include "meeting/MeetingFixture.h"

namespace meetingtest {
namespace {

using MeetingOperationsTest = MeetingFixture;

TEST_F(MeetingOperationsTest, FirstInitWritesTheFirstRunDefaults) {
    ASSERT_TRUE(meeting_->Init());
    std::wstring folder = GetDocumentsDir() + L"/hlv";
    fake::Settings engine = fake::CurrentSettings();
    EXPECT_EQ(engine.recordingPath, folder);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder)));
    EXPECT_FALSE(engine.videoPreviewDialog);
    EXPECT_TRUE(engine.videoOffWhenJoin);
    EXPECT_TRUE(engine.autoJoinAudio);
    EXPECT_TRUE(engine.advancedFeatureTab);
    EXPECT_FALSE(ReadDefaultConfig("RecordingSettings").empty());
    EXPECT_EQ(ReadDefaultConfig("EnableVideoPreviewDialog"), "false");
    EXPECT_EQ(ReadDefaultConfig("EnableAutoTurnOffVideoWhenJoinMeeting"), "true");
    // Pages: general, audio, video, recording, virtual background (the engine's answer),
    // statistics on; accessibility off; screen share on; the last three off.
    EXPECT_EQ(fake::LastCall("uistrategy.ConfigurePages")->arguments, "11111101000");
    EXPECT_EQ(meeting_->GetRecordingFolder(), folder);

    EXPECT_TRUE(meeting_->Init());
    EXPECT_EQ(fake::CallCount("CreateMeetingService"), 1);
}

TEST_F(MeetingOperationsTest, LaterRunsKeepTheEnginesOwnValues) {
    WriteDefaultConfig("RecordingSettings", "/elsewhere");
    WriteDefaultConfig("EnableVideoPreviewDialog", "false");
    WriteDefaultConfig("EnableAutoTurnOffVideoWhenJoinMeeting", "true");
    fake::SetRecordingPath(std::nullopt);
    fake::SetVirtualBackgroundSupported(false);
    ASSERT_TRUE(meeting_->Init());
    fake::Settings engine = fake::CurrentSettings();
    EXPECT_FALSE(engine.recordingPath);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(GetDocumentsDir() + L"/hlv")));
    EXPECT_TRUE(engine.videoPreviewDialog);
    EXPECT_FALSE(engine.videoOffWhenJoin);
    EXPECT_EQ(fake::LastCall("uistrategy.ConfigurePages")->arguments, "11110101000");
    EXPECT_EQ(meeting_->GetRecordingFolder(), L"") << "the engine has no folder";
}

TEST_F(MeetingOperationsTest, APartlyFailedInitIsRetriedWithTheSameMeetingService) {
    fake::SetMissing("setting");
    EXPECT_FALSE(meeting_->Init());
    fake::SetMissing("setting", false);
    EXPECT_TRUE(meeting_->Init());
    EXPECT_EQ(fake::CallCount("CreateMeetingService"), 1);
    EXPECT_EQ(fake::CallCount("CreateSettingService"), 2);

    fake::SetResult("CreateMeetingService", HLVSDK::SDKERR_SERVICE_FAILED);
    CMeetingServiceMgr other;
    EXPECT_FALSE(other.Init());
    EXPECT_FALSE(other.Join(1, false, false, false, false, L"Ann", 0, nullptr));
    EXPECT_EQ(other.GetMeetingStatus(), 0);
}

TEST_F(MeetingOperationsTest, JoinRulesForTheEnginesJoinOptions) {
    struct Case {
        bool audioOff, videoOff, muteOnJoin, videoOffOnJoin;
        int joinType;
        bool expectMute, expectVideoOff;
    };
    const Case cases[] = {
        {true, true, false, false, 0, true, true},    // the meeting asks: both switched on
        {false, false, true, true, 1, false, false},  // a join of type 1 switches set options off
        {false, false, true, true, 0, true, true},    // any other type leaves them on
        {false, false, false, false, 1, false, false}, {true, false, true, true, 1, true, false},
    };
    LogIn();
    ASSERT_TRUE(meeting_->Init());
    for (const Case& c : cases) {
        ASSERT_TRUE(meeting_->SetMuteAudioWhenJoinMeeting(c.muteOnJoin));
        ASSERT_TRUE(meeting_->SetTurnOffVideoWhenJoinMeeting(c.videoOffOnJoin));
        ASSERT_TRUE(meeting_->Join(55501, c.audioOff, c.videoOff, c.muteOnJoin, c.videoOffOnJoin, L"Ann",
                                   c.joinType, nullptr));
        SCOPED_TRACE(testing::Message()
                     << "audioOff " << c.audioOff << " videoOff " << c.videoOff << " type " << c.joinType);
        EXPECT_EQ(meeting_->IsMuteAudioWhenJoinMeeting(), c.expectMute);
        EXPECT_EQ(meeting_->IsTurnOffVideoWhenJoinMeeting(), c.expectVideoOff);
        EXPECT_EQ(fake::LastJoin().videoOff, c.videoOff);
        ASSERT_TRUE(PumpUntil([this] { return InMeetingNow(); }));
        ASSERT_TRUE(meeting_->LeaveMeeting());
        ASSERT_TRUE(
            PumpUntil([this] { return meeting_->GetMeetingStatus() == HLVSDK::MEETING_STATUS_ENDED; }));
    }
}

TEST_F(MeetingOperationsTest, JoinByNumberWithPasswordAndWhileInAMeeting) {
    LogIn();
    ASSERT_TRUE(meeting_->Join(123456789012, false, false, false, false, L"Ann", 0, L"pass"));
    fake::JoinRecord join = fake::LastJoin();
    EXPECT_FALSE(join.start);
    EXPECT_EQ(join.userType, HLVSDK::USER_TYPE_SIGNED_IN);
    EXPECT_EQ(join.meetingNumber, 123456789012u);
    EXPECT_EQ(join.displayName, L"Ann");
    EXPECT_EQ(join.password, std::optional<std::wstring>(L"pass"));
    ASSERT_TRUE(PumpUntil([this] { return meeting_->IsInMeeting(true) && InMeetingNow(); }));
    EXPECT_TRUE(sink_.Heard("onMeetingStatusChanged(1,0)"));
    EXPECT_TRUE(sink_.Heard("onMeetingStatusChanged(3,0)"));
    EXPECT_EQ(meeting_->GetMeetingInfo()->GetMeetingNumber(), 123456789012u);

    // In a meeting a join joins nothing, says so, and touches nothing but the status query.
    fake::ClearCalls();
    EXPECT_FALSE(meeting_->Join(42, true, true, false, false, L"Ann", 1, nullptr));
    for (const fake::Call& call : fake::Calls())
        EXPECT_EQ(call.operation, "meeting.GetMeetingStatus");

    ASSERT_TRUE(meeting_->LeaveMeeting());
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onMeetingStatusChanged(7,0)"); }));
    for (const wchar_t* empty : {L"", static_cast<const wchar_t*>(nullptr)}) {
        ASSERT_TRUE(meeting_->Join(77, false, false, false, false, L"Ann", 0, empty));
        EXPECT_FALSE(fake::LastJoin().password) << "no password is set";
        ASSERT_TRUE(PumpUntil([this] { return InMeetingNow(); }));
        ASSERT_TRUE(meeting_->LeaveMeeting());
        ASSERT_TRUE(PumpUntil([this] { return !meeting_->IsInMeeting(false); }));
    }

    fake::SetResult("meeting.Join", HLVSDK::SDKERR_WRONG_STATE);
    EXPECT_FALSE(meeting_->Join(78, false, false, false, false, L"Ann", 0, nullptr));
}

TEST_F(MeetingOperationsTest, StartAppliesTheSettingsEvenInAMeeting) {
    EnterMeeting(true);
    fake::JoinRecord start = fake::LastJoin();
    EXPECT_TRUE(start.start);
    EXPECT_EQ(start.meetingNumber, 987654321u);
    EXPECT_EQ(start.userType, HLVSDK::USER_TYPE_SIGNED_IN);
    EXPECT_FALSE(fake::CurrentSettings().stereoAudio) << "switched off before every start";
    ASSERT_TRUE(meeting_->SetMuteAudioWhenJoinMeeting(false));

    EXPECT_TRUE(meeting_->Start(111, true, false, false, false, -1));
    EXPECT_EQ(fake::CallCount("meeting.Start"), 1) << "no second start";
    EXPECT_TRUE(meeting_->IsMuteAudioWhenJoinMeeting()) << "the audio rule ran first";

    // Start mode -1 never switches a set option off.
    EXPECT_TRUE(meeting_->Start(111, false, false, true, false, -1));
    EXPECT_TRUE(meeting_->IsMuteAudioWhenJoinMeeting());
}

TEST_F(MeetingOperationsTest, InstantStartLeaveAndEnd) {
    LogIn();
    ASSERT_TRUE(meeting_->StartInstantMeeting());
    EXPECT_TRUE(fake::LastJoin().start);
    EXPECT_EQ(fake::LastJoin().meetingNumber, 0u);
    ASSERT_TRUE(PumpUntil([this] { return InMeetingNow(); }));
    EXPECT_NE(meeting_->GetMeetingInfo()->GetMeetingNumber(), 0u);
    EXPECT_TRUE(meeting_->StartInstantMeeting()) << "already in a meeting";
    EXPECT_EQ(fake::CallCount("meeting.Start"), 1);

    ASSERT_TRUE(meeting_->EndMeeting());
    EXPECT_EQ(fake::LastCall("meeting.Leave")->arguments, "true");
    ASSERT_TRUE(PumpUntil([this] { return !meeting_->IsInMeeting(false); }));
    EXPECT_TRUE(meeting_->LeaveMeeting()) << "outside a meeting: nothing to leave";
    EXPECT_TRUE(meeting_->EndMeeting());
    EXPECT_EQ(fake::CallCount("meeting.Leave"), 1);

    // A participant who is not the host cannot end the meeting for everybody.
    fake::SetJoinSequence({{1, 0}, {3, 0}});
    ASSERT_TRUE(meeting_->Join(5, false, false, false, false, L"Ann", 0, nullptr));
    ASSERT_TRUE(PumpUntil([this] { return InMeetingNow(); }));
    EXPECT_FALSE(meeting_->EndMeeting());
    EXPECT_TRUE(meeting_->LeaveMeeting());
}

TEST_F(MeetingOperationsTest, StatusesThatAreNotInAMeeting) {
    LogIn();
    ASSERT_TRUE(meeting_->Init());
    for (auto [status, inMeeting] : {std::pair{0, false},
                                     {1, true},
                                     {3, true},
                                     {6, true},
                                     {7, false},
                                     {8, false},
                                     {11, true},
                                     {12, true}}) {
        fake::RaiseMeetingStatus(status);
        ASSERT_TRUE(PumpUntil([this, status = status] { return meeting_->GetMeetingStatus() == status; }));
        EXPECT_EQ(meeting_->IsInMeeting(false), inMeeting) << status;
    }
}

TEST_F(MeetingOperationsTest, UninitDestroysTheSettingServiceOnlyAfterTheMeetingService) {
    EXPECT_TRUE(meeting_->Uninit()) << "nothing created";
    ASSERT_TRUE(meeting_->Init());
    fake::SetResult("DestroyMeetingService", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(meeting_->Uninit());
    EXPECT_EQ(fake::CallCount("DestroySettingService"), 0);

    fake::ClearResult("DestroyMeetingService");
    CMeetingServiceMgr second;
    ASSERT_TRUE(second.Init());
    EXPECT_TRUE(second.Uninit());
    EXPECT_EQ(fake::CallCount("DestroySettingService"), 1);
    EXPECT_EQ(second.GetMeetingService(), nullptr);
    EXPECT_FALSE(second.MuteVideo());
}

TEST_F(MeetingOperationsTest, TheSessionStateOwnsOneManagerOfEachKind) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    EXPECT_EQ(session.getMeetingPassword(), L"") << "no meeting manager";
    session.createMeetingServiceMgr();
    CMeetingServiceMgr* manager = session.getMeetingServiceMgr();
    ASSERT_NE(manager, nullptr);
    session.createMeetingServiceMgr();
    EXPECT_EQ(session.getMeetingServiceMgr(), manager);

    LogIn();
    ASSERT_TRUE(manager->Join(4242, false, false, false, false, L"Ann", 0, L"pw42"));
    ASSERT_TRUE(
        PumpUntil([manager] { return manager->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }));
    EXPECT_EQ(session.getMeetingPassword(), L"pw42");
    session.releaseMeetingServiceMgr();
    EXPECT_EQ(session.getMeetingServiceMgr(), nullptr);
    EXPECT_EQ(fake::CallCount("DestroyMeetingService"), 1);

    session.createAuthServiceMgr();
    ASSERT_TRUE(session.getAuthServiceMgr()->Init());
    session.releaseAuthServiceMgr();
    EXPECT_EQ(session.getAuthServiceMgr(), nullptr);
    EXPECT_EQ(fake::CallCount("DestroyAuthService"), 1);
    session.releaseAuthServiceMgr();  // nothing left to release
}

}  // namespace
}  // namespace meetingtest
