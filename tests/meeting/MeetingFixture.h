#pragma once
// Shared by the meeting wrappers' tests: a fresh per-user folder and engine stand-in per test,
// the engine started on this thread (the main thread), and sinks that record what reached
// them and on which thread.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "core/Text.h"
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

inline std::string Text(const wchar_t* text) {
    return text ? WideToUtf8(text) : "null";
}

inline std::string Ids(HLVSDK::IList<unsigned int>* list) {
    std::string ids = "[";
    for (int i = 0; list && i < list->GetCount(); ++i)
        ids += (i ? " " : "") + std::to_string(list->GetItem(i));
    return ids + "]";
}

// Records each forwarded event as "operation(arguments)" and on which thread it came; `onEvent`
// runs first, as the main window's reaction would. Raw audio is recorded apart, under a lock.
struct MeetingSink : IMeetingserviceMgrEvent {
    template <class... Args>
    void Note(const char* operation, const Args&... args) {
        std::ostringstream line;
        line << std::boolalpha << operation << "(";
        int index = 0;
        ((line << (index++ ? "," : "") << args), ...);
        line << ")";
        offMainThread |= std::this_thread::get_id() != mainThread;
        if (onEvent)
            onEvent(line.str());
        events.push_back(line.str());
    }

    void onMeetingStatusChanged(int status, int result) override {
        Note("onMeetingStatusChanged", status, result);
    }
    void onRecording2MP4Done(bool success, int result, const wchar_t* path) override {
        Note("onRecording2MP4Done", success, result, Text(path));
    }
    void onRecording2MP4Processing(int percentage) override { Note("onRecording2MP4Processing", percentage); }
    void onUserJoin(HLVSDK::IList<unsigned int>* ids, const wchar_t* extra) override {
        Note("onUserJoin", Ids(ids), Text(extra));
    }
    void onUserLeft(HLVSDK::IList<unsigned int>* ids, const wchar_t* extra) override {
        Note("onUserLeft", Ids(ids), Text(extra));
    }
    void onRemoteControlStatus(int status, unsigned int userId) override {
        Note("onRemoteControlStatus", status, userId);
    }
    void onSharingStatus(int status, unsigned int userId) override {
        Note("onSharingStatus", status, userId);
    }
    void onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses,
                                 const wchar_t* extra) override {
        std::string list = "[";
        for (int i = 0; statuses && i < statuses->GetCount(); ++i) {
            HLVSDK::IUserAudioStatus* status = statuses->GetItem(i);
            list += (i ? " " : "") + std::to_string(status->GetUserId()) + ":" +
                    std::to_string(status->GetStatus());
        }
        Note("onUserAudioStatusChange", list + "]", Text(extra));
    }
    void onRecordingStatus(int status) override { Note("onRecordingStatus", status); }
    void onChatMessage(HLVSDK::IChatMsgInfo* m, const wchar_t* extra) override {
        Note("onChatMessage", m->GetSenderUserId(), Text(m->GetSenderDisplayName()), m->GetReceiverUserId(),
             Text(m->GetContent()), m->GetTimeStamp(), m->IsChatToAll(), Text(extra));
    }
    void onChatStatusChanged(const HLVSDK::ChatStatus* status) override {
        Note("onChatStatusChanged", status->isChatOff, status->isWebinarMeeting);
    }
    void onUserVideoStatusChange(unsigned int userId, int status) override {
        Note("onUserVideoStatusChange", userId, status);
    }
    void onHostChangeNotification(unsigned int userId) override { Note("onHostChangeNotification", userId); }
    void onCoHostChanged(unsigned int userId, bool isCoHost) override {
        Note("onCoHostChanged", userId, isCoHost);
    }
    void onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) override {
        Note("onSpotlightVideoChangeNotification", spotlighted, userId);
    }
    void onRecordPriviligeChanged(bool canRecord) override { Note("onRecordPriviligeChanged", canRecord); }
    void onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) override {
        Note("onLowOrRaiseHandStatusChanged", lowered, userId);
    }
    void onUserNameChanged(unsigned int userId, const wchar_t* name) override {
        Note("onUserNameChanged", userId, Text(name));
    }
    void onCalloutStatusNotify(int status) override { Note("onCalloutStatusNotify", status); }
    void onParingH323Result(int result, uint64_t meetingNumber) override {
        Note("onParingH323Result", result, meetingNumber);
    }
    void onInviteEntryClicked() override { Note("onInviteEntryClicked"); }
    void onInviteBtnClicked() override { Note("onInviteBtnClicked"); }
    void onOtherUIButtonClicked() override { Note("onOtherUIButtonClicked"); }
    void onEndMeetingBtnClicked() override { Note("onEndMeetingBtnClicked"); }
    void onAudioBtnClicked(unsigned int userId, int action) override {
        Note("onAudioBtnClicked", userId, action);
    }
    void onCustomLiveStreamMenuClicked() override { Note("onCustomLiveStreamMenuClicked"); }
    void onWebinarPromptResult(int result) override { Note("onWebinarPromptResult", result); }
    void onWebinarDepromptResult(int result) override { Note("onWebinarDepromptResult", result); }
    void onWebinarSomeStatus0() override { Note("onWebinarSomeStatus0"); }
    void onWebinarSomeStatus1() override { Note("onWebinarSomeStatus1"); }
    void onWebinarSomeStatus2() override { Note("onWebinarSomeStatus2"); }
    void onWebinarSomeStatus3() override { Note("onWebinarSomeStatus3"); }
    void onWebinarSomeStatus4() override { Note("onWebinarSomeStatus4"); }
    void onWebinarSomeStatus5() override { Note("onWebinarSomeStatus5"); }
    void onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) override {
        Note("onAttendeeAudioStatusChange", userId, canTalk, isAudioOn);
    }
    void onUIHookerMessage(int kind, MSG m) override {
        Note("onUIHookerMessage", kind, m.hwnd == fake::ControlPanel(), m.message, m.wParam, m.lParam, m.time,
             m.pt.x, m.pt.y);
    }
    void onQAConnectStatus(int status) override { Note("onQAConnectStatus", status); }
    void onAddQuestion(const wchar_t* id, bool success) override { Note("onAddQuestion", Text(id), success); }
    void onAddAnswer(const wchar_t* id, bool success) override { Note("onAddAnswer", Text(id), success); }
    void onQuestionStatus1(const wchar_t* id) override { Note("onQuestionStatus1", Text(id)); }
    void onQuestionStatus2(const wchar_t* id) override { Note("onQuestionStatus2", Text(id)); }
    void onQuestionStatus3(const wchar_t* id) override { Note("onQuestionStatus3", Text(id)); }
    void onQuestionStatus4(const wchar_t* id) override { Note("onQuestionStatus4", Text(id)); }
    void onQuestionStatus5(const wchar_t* id) override { Note("onQuestionStatus5", Text(id)); }
    void onQuestionStatus6(const wchar_t* id) override { Note("onQuestionStatus6", Text(id)); }
    void onUpvoteQuestion(const wchar_t* id, bool byMyself) override {
        Note("onUpvoteQuestion", Text(id), byMyself);
    }
    void onRevokeUpvoteQuestion(const wchar_t* id, bool byMyself) override {
        Note("onRevokeUpvoteQuestion", Text(id), byMyself);
    }
    void onQAMeetingStatusChange1(bool allowed) override { Note("onQAMeetingStatusChange1", allowed); }
    void onQAMeetingStatusChange2(bool allowed) override { Note("onQAMeetingStatusChange2", allowed); }
    void onQAMeetingStatusChange3(bool allowed) override { Note("onQAMeetingStatusChange3", allowed); }
    void onQAMeetingStatusChange4(bool allowed) override { Note("onQAMeetingStatusChange4", allowed); }
    void onQARefreshData() override { Note("onQARefreshData"); }
    void onConfigurationNotice(const wchar_t* notice) override {
        Note("onConfigurationNotice", Text(notice));
    }
    void onWatingRoomUserJoin(unsigned int userId) override { Note("onWatingRoomUserJoin", userId); }
    void onWatingRoomUserLeft(unsigned int userId) override { Note("onWatingRoomUserLeft", userId); }
    void onLiveStreamStatusChange(int status) override { Note("onLiveStreamStatusChange", status); }
    void onMeetingAudioData(HLVSDK::AudioRawData* data) override { Audio(data, "meeting"); }
    void onUserAudioData(HLVSDK::AudioRawData* data, uint32_t userId) override {
        Audio(data, "user " + std::to_string(userId));
    }

    void Audio(HLVSDK::AudioRawData* data, const std::string& whose) {
        std::lock_guard<std::mutex> lock(audioMutex);
        audio.push_back(whose + " " + std::to_string(data->GetBufferLen()) + " " +
                        std::to_string(data->GetSampleRate()) + " " + std::to_string(data->GetChannelNum()));
        audioThreads.push_back(std::this_thread::get_id());
        audioBytes += data->GetBufferLen();
        audioCalls.fetch_add(1);
    }

    // An event was heard whose text begins with `start` ("onUserJoin", "onMeetingStatusChanged(7,0)").
    bool Heard(const std::string& start) const {
        for (const std::string& event : events) {
            if (event.rfind(start, 0) == 0)
                return true;
        }
        return false;
    }
    // The events without their arguments.
    std::vector<std::string> Operations() const {
        std::vector<std::string> operations;
        for (const std::string& event : events)
            operations.push_back(event.substr(0, event.find('(')));
        return operations;
    }

    std::vector<std::string> events;
    std::function<void(const std::string&)> onEvent;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
    std::mutex audioMutex;
    std::vector<std::string> audio;
    std::vector<std::thread::id> audioThreads;
    size_t audioBytes = 0;
    std::atomic<int> audioCalls{0};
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
