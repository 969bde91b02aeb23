#pragma once
// Shared by the meeting wrappers' tests: a fresh per-user folder and engine stand-in per test,
// the engine started on this thread (the main thread), and sinks that record what reached
// them and on which thread.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/SDKHelper.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/ScratchHome.h"
#include "win32/testing/Pump.h"

namespace meetingtest {

namespace fake = HLVSDK::testing;
using win32::testing::PumpUntil;

struct AuthSink : IAuthServiceMgrEvent {
    void onAuthenticationReturn(int result) override { Note("auth " + std::to_string(result)); }
    void onLoginRet(int status, HLVSDK::IAccountInfo*) override { Note("login " + std::to_string(status)); }
    void onLogout() override { Note("logout"); }
    void onSDKIdentityExpired() override { Note("expired"); }
    void Note(std::string event) {
        events.push_back(std::move(event));
        offMainThread |= std::this_thread::get_id() != mainThread;
    }
    std::vector<std::string> events;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
};

// Records the name of every forwarded event (and the first arguments that tests look at).
struct MeetingSink : IMeetingserviceMgrEvent {
    void onMeetingStatusChanged(int status, int result) override {
        Note("status " + std::to_string(status) + " " + std::to_string(result));
    }
    void onRecording2MP4Done(bool, int, const wchar_t*) override { Note("onRecording2MP4Done"); }
    void onRecording2MP4Processing(int) override { Note("onRecording2MP4Processing"); }
    void onUserJoin(HLVSDK::IList<unsigned int>*, const wchar_t*) override { Note("onUserJoin"); }
    void onUserLeft(HLVSDK::IList<unsigned int>*, const wchar_t*) override { Note("onUserLeft"); }
    void onRemoteControlStatus(int, unsigned int) override { Note("onRemoteControlStatus"); }
    void onSharingStatus(int, unsigned int) override { Note("onSharingStatus"); }
    void onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>*, const wchar_t*) override {
        Note("onUserAudioStatusChange");
    }
    void onRecordingStatus(int) override { Note("onRecordingStatus"); }
    void onChatMessage(HLVSDK::IChatMsgInfo*, const wchar_t*) override { Note("onChatMessage"); }
    void onChatStatusChanged(const HLVSDK::ChatStatus*) override { Note("onChatStatusChanged"); }
    void onUserVideoStatusChange(unsigned int, int) override { Note("onUserVideoStatusChange"); }
    void onHostChangeNotification(unsigned int) override { Note("onHostChangeNotification"); }
    void onCoHostChanged(unsigned int, bool) override { Note("onCoHostChanged"); }
    void onSpotlightVideoChangeNotification(bool on, unsigned int) override {
        Note(on ? "spotlight on" : "spotlight off");
    }
    void onRecordPriviligeChanged(bool) override { Note("onRecordPriviligeChanged"); }
    void onLowOrRaiseHandStatusChanged(bool, unsigned int) override { Note("onLowOrRaiseHandStatusChanged"); }
    void onUserNameChanged(unsigned int, const wchar_t*) override { Note("onUserNameChanged"); }
    void onCalloutStatusNotify(int status) override { Note("callout " + std::to_string(status)); }
    void onParingH323Result(int, uint64_t) override { Note("onParingH323Result"); }
    void onInviteEntryClicked() override { Note("onInviteEntryClicked"); }
    void onInviteBtnClicked() override { Note("onInviteBtnClicked"); }
    void onOtherUIButtonClicked() override { Note("onOtherUIButtonClicked"); }
    void onEndMeetingBtnClicked() override { Note("onEndMeetingBtnClicked"); }
    void onAudioBtnClicked(unsigned int, int) override { Note("onAudioBtnClicked"); }
    void onCustomLiveStreamMenuClicked() override { Note("onCustomLiveStreamMenuClicked"); }
    void onWebinarPromptResult(int) override { Note("onWebinarPromptResult"); }
    void onWebinarDepromptResult(int) override { Note("onWebinarDepromptResult"); }
    void onWebinarSomeStatus0() override { Note("onWebinarSomeStatus0"); }
    void onWebinarSomeStatus1() override { Note("onWebinarSomeStatus1"); }
    void onWebinarSomeStatus2() override { Note("onWebinarSomeStatus2"); }
    void onWebinarSomeStatus3() override { Note("onWebinarSomeStatus3"); }
    void onWebinarSomeStatus4() override { Note("onWebinarSomeStatus4"); }
    void onWebinarSomeStatus5() override { Note("onWebinarSomeStatus5"); }
    void onAttendeeAudioStatusChange(unsigned int, bool, bool) override {
        Note("onAttendeeAudioStatusChange");
    }
    void onUIHookerMessage(int kind, MSG message) override {
        Note("hook " + std::to_string(kind) + " " + std::to_string(message.message));
    }
    void onQAConnectStatus(int) override { Note("onQAConnectStatus"); }
    void onAddQuestion(const wchar_t*, bool) override { Note("onAddQuestion"); }
    void onAddAnswer(const wchar_t*, bool) override { Note("onAddAnswer"); }
    void onQuestionStatus1(const wchar_t*) override { Note("onQuestionStatus1"); }
    void onQuestionStatus2(const wchar_t*) override { Note("onQuestionStatus2"); }
    void onQuestionStatus3(const wchar_t*) override { Note("onQuestionStatus3"); }
    void onQuestionStatus4(const wchar_t*) override { Note("onQuestionStatus4"); }
    void onQuestionStatus5(const wchar_t*) override { Note("onQuestionStatus5"); }
    void onQuestionStatus6(const wchar_t*) override { Note("onQuestionStatus6"); }
    void onUpvoteQuestion(const wchar_t*, bool) override { Note("onUpvoteQuestion"); }
    void onRevokeUpvoteQuestion(const wchar_t*, bool) override { Note("onRevokeUpvoteQuestion"); }
    void onQAMeetingStatusChange1(bool) override { Note("onQAMeetingStatusChange1"); }
    void onQAMeetingStatusChange2(bool) override { Note("onQAMeetingStatusChange2"); }
    void onQAMeetingStatusChange3(bool) override { Note("onQAMeetingStatusChange3"); }
    void onQAMeetingStatusChange4(bool) override { Note("onQAMeetingStatusChange4"); }
    void onQARefreshData() override { Note("onQARefreshData"); }
    void onConfigurationNotice(const wchar_t*) override { Note("onConfigurationNotice"); }
    void onWatingRoomUserJoin(unsigned int) override { Note("onWatingRoomUserJoin"); }
    void onWatingRoomUserLeft(unsigned int) override { Note("onWatingRoomUserLeft"); }
    void onLiveStreamStatusChange(int) override { Note("onLiveStreamStatusChange"); }
    void onMeetingAudioData(HLVSDK::AudioRawData* data) override {
        std::lock_guard<std::mutex> lock(audioMutex);
        audioThreads.push_back(std::this_thread::get_id());
        audioBytes += data->GetBufferLen();
    }
    void onUserAudioData(HLVSDK::AudioRawData*, uint32_t) override {}

    void Note(std::string event) { events.push_back(std::move(event)); }
    bool Heard(const std::string& event) const {
        for (const std::string& seen : events) {
            if (seen == event)
                return true;
        }
        return false;
    }
    std::vector<std::string> events;
    std::mutex audioMutex;
    std::vector<std::thread::id> audioThreads;
    size_t audioBytes = 0;
};

// A started engine, an initialised and authenticated auth manager, and a meeting manager.
class MeetingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("HALVO_SETTINGS", (home_.Root() / "settings.ini").c_str(), 1);
        settings::Reload();
        fake::Reset();
        ASSERT_TRUE(CSDKHelper::Init());
        auth_ = std::make_unique<CAuthServiceMgr>();
        auth_->SetEvent(&authSink_);
        meeting_ = std::make_unique<CMeetingServiceMgr>();
        meeting_->SetEvent(&sink_);
    }

    void TearDown() override {
        meeting_.reset();
        auth_.reset();
        fake::Reset();
        unsetenv("HALVO_SETTINGS");
    }

    // Authenticates the application and logs the meeting account in.
    void LogIn() {
        ASSERT_TRUE(auth_->Init());
        ASSERT_TRUE(auth_->SDKAuth());
        ASSERT_TRUE(PumpUntil([this] { return auth_->IsSDKAuthSuccess(); }));
        HLVSDK::LoginParam login;
        login.userName = L"ann@example.test";
        login.password = L"account-password";
        ASSERT_TRUE(auth_->Login(login));
        ASSERT_TRUE(PumpUntil([this] { return auth_->IsSDKLoginSuccess(); }));
    }

    // Logs in and starts a meeting (this client is its host), or joins one.
    void EnterMeeting(bool asHost = true) {
        LogIn();
        ASSERT_TRUE(meeting_->Init());
        bool accepted = asHost ? meeting_->Start(987654321, false, false, false, false, -1)
                               : meeting_->Join(987654321, false, false, false, false, L"Ann", 0, nullptr);
        ASSERT_TRUE(accepted);
        ASSERT_TRUE(PumpUntil([this] { return InMeetingNow(); }));
    }

    // The engine reports the meeting joined (IsInMeeting is already true while connecting).
    bool InMeetingNow() { return meeting_->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }

    testsupport::ScratchHome home_;
    AuthSink authSink_;
    MeetingSink sink_;
    std::unique_ptr<CAuthServiceMgr> auth_;
    std::unique_ptr<CMeetingServiceMgr> meeting_;
};

}  // namespace meetingtest
