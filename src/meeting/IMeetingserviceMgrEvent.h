#pragma once
// The program's receiver of the meeting engine's in-meeting events, implemented by the main
// window: the engine's seventeen event interfaces flattened into one list, arguments passed on
// unchanged. Called on the main thread, except onMeetingAudioData and onUserAudioData, which
// come on the engine's audio thread and must only hand the audio over.

#include "meetingsdk/Sdk.h"

class IMeetingserviceMgrEvent {
public:
    virtual void onMeetingStatusChanged(int status, int result) = 0;
    virtual void onRecording2MP4Done(bool success, int result, const wchar_t* path) = 0;
    virtual void onRecording2MP4Processing(int percentage) = 0;
    virtual void onUserJoin(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) = 0;
    virtual void onUserLeft(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) = 0;
    virtual void onRemoteControlStatus(int status, unsigned int userId) = 0;  // never called
    virtual void onSharingStatus(int status, unsigned int userId) = 0;
    virtual void onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses,
                                         const wchar_t* extra) = 0;
    virtual void onRecordingStatus(int status) = 0;
    virtual void onChatMessage(HLVSDK::IChatMsgInfo* message, const wchar_t* extra) = 0;
    virtual void onChatStatusChanged(const HLVSDK::ChatStatus* status) = 0;
    virtual void onUserVideoStatusChange(unsigned int userId, int status) = 0;
    virtual void onHostChangeNotification(unsigned int userId) = 0;
    virtual void onCoHostChanged(unsigned int userId, bool isCoHost) = 0;
    virtual void onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) = 0;
    virtual void onRecordPriviligeChanged(bool canRecord) = 0;
    virtual void onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) = 0;
    virtual void onUserNameChanged(unsigned int userId, const wchar_t* newName) = 0;
    virtual void onCalloutStatusNotify(int status) = 0;
    virtual void onParingH323Result(int result, uint64_t meetingNumber) = 0;
    virtual void onInviteEntryClicked() = 0;
    virtual void onInviteBtnClicked() = 0;
    virtual void onOtherUIButtonClicked() = 0;
    virtual void onEndMeetingBtnClicked() = 0;
    virtual void onAudioBtnClicked(unsigned int userId, int action) = 0;
    virtual void onCustomLiveStreamMenuClicked() = 0;
    virtual void onWebinarPromptResult(int result) = 0;
    virtual void onWebinarDepromptResult(int result) = 0;
    virtual void onWebinarSomeStatus0() = 0;  // panelists may start video
    virtual void onWebinarSomeStatus1() = 0;  // panelists may not start video
    virtual void onWebinarSomeStatus2() = 0;  // this attendee may talk
    virtual void onWebinarSomeStatus3() = 0;  // this attendee may not talk
    virtual void onWebinarSomeStatus4() = 0;  // attendees may chat
    virtual void onWebinarSomeStatus5() = 0;  // attendees may not chat
    virtual void onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) = 0;
    virtual void onUIHookerMessage(int kind, MSG message) = 0;
    virtual void onQAConnectStatus(int status) = 0;
    virtual void onAddQuestion(const wchar_t* questionId, bool success) = 0;
    virtual void onAddAnswer(const wchar_t* answerId, bool success) = 0;
    virtual void onQuestionStatus1(const wchar_t* questionId) = 0;  // marked as answered
    virtual void onQuestionStatus2(const wchar_t* questionId) = 0;  // dismissed
    virtual void onQuestionStatus3(const wchar_t* questionId) = 0;  // reopened
    virtual void onQuestionStatus4(const wchar_t* questionId) = 0;  // deleted
    virtual void onQuestionStatus5(const wchar_t* questionId) = 0;  // live answer started
    virtual void onQuestionStatus6(const wchar_t* questionId) = 0;  // live answer ended
    virtual void onUpvoteQuestion(const wchar_t* questionId, bool byMyself) = 0;
    virtual void onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) = 0;
    virtual void onQAMeetingStatusChange1(bool allowed) = 0;  // anonymous questions
    virtual void onQAMeetingStatusChange2(bool allowed) = 0;  // attendees see all questions
    virtual void onQAMeetingStatusChange3(bool allowed) = 0;  // attendees up-vote
    virtual void onQAMeetingStatusChange4(bool allowed) = 0;  // attendees comment
    virtual void onQARefreshData() = 0;
    virtual void onConfigurationNotice(const wchar_t* notice) = 0;
    virtual void onWatingRoomUserJoin(unsigned int userId) = 0;
    virtual void onWatingRoomUserLeft(unsigned int userId) = 0;
    virtual void onLiveStreamStatusChange(int status) = 0;
    virtual void onMeetingAudioData(HLVSDK::AudioRawData* data) = 0;                // audio thread
    virtual void onUserAudioData(HLVSDK::AudioRawData* data, uint32_t userId) = 0;  // audio thread

protected:
    ~IMeetingserviceMgrEvent() = default;  // never deleted through the sink
};
