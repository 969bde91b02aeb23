// CMeetingServiceMgr: the engine's events, turned into calls of the one sink. The few values the
// manager keeps (spotlight user, remembered options, left users) are updated first, whether or
// not a sink is registered; events the client does not use are dropped where they are declared.

#include "meeting/MeetingServiceMgr.h"

// Clears what belongs to one meeting before the sink hears of its end, so a sink that reads these
// values in its handler already sees the reset state. Every status is then passed on, including
// those that reset nothing.
void CMeetingServiceMgr::onMeetingStatusChanged(int status, int result) {
    // Failure counts like a normal end: otherwise a meeting that broke off would leave its
    // spotlight and options to the next one. All other statuses keep the values, as the meeting
    // may still be running.
    if (status == HLVSDK::MEETING_STATUS_FAILED || status == HLVSDK::MEETING_STATUS_ENDED) {
        // -1 is the same no-spotlight mark that SpotlightVideo stores.
        spotlightUser_ = -1;
        muteOnEntry_ = false;
        chimeOnEnterOrExit_ = false;
        ClearLeftUsers();
    }
    // The sink is fetched once into a local, so the test and the call see the same value. Calling
    // Sink() twice could pass the test and then find no sink. The other handlers keep this form
    // for the same reason.
    if (auto sink = Sink())
        sink->onMeetingStatusChanged(status, result);
}

// The engine's list is passed on as the same pointer, without a copy, and its entries are pointers
// too.
void CMeetingServiceMgr::onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses,
                                                 const wchar_t* extra) {
    if (auto sink = Sink())
        sink->onUserAudioStatusChange(statuses, extra);
}

void CMeetingServiceMgr::onChatMessage(HLVSDK::IChatMsgInfo* message, const wchar_t* extra) {
    if (auto sink = Sink())
        sink->onChatMessage(message, extra);
}

void CMeetingServiceMgr::onChatStatusChanged(const HLVSDK::ChatStatus* status) {
    if (auto sink = Sink())
        sink->onChatStatusChanged(status);
}

void CMeetingServiceMgr::onUserJoin(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) {
    if (auto sink = Sink())
        sink->onUserJoin(userIds, extra);
}

void CMeetingServiceMgr::onUserLeft(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) {
    if (auto sink = Sink())
        sink->onUserLeft(userIds, extra);
}

void CMeetingServiceMgr::onHostChangeNotification(unsigned int userId) {
    if (auto sink = Sink())
        sink->onHostChangeNotification(userId);
}

// The flag keeps its sense on the way: true stands for a lowered hand, false for a raised one.
void CMeetingServiceMgr::onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) {
    if (auto sink = Sink())
        sink->onLowOrRaiseHandStatusChanged(lowered, userId);
}

void CMeetingServiceMgr::onUserNameChanged(unsigned int userId, const wchar_t* newName) {
    if (auto sink = Sink())
        sink->onUserNameChanged(userId, newName);
}

// The engine's event and the sink's method have different names here, so a search for one does not
// find the other.
void CMeetingServiceMgr::onCoHostChangeNotification(unsigned int userId, bool isCoHost) {
    if (auto sink = Sink())
        sink->onCoHostChanged(userId, isCoHost);
}

void CMeetingServiceMgr::onRecording2MP4Done(bool success, int result, const wchar_t* path) {
    if (auto sink = Sink())
        sink->onRecording2MP4Done(success, result, path);
}

void CMeetingServiceMgr::onRecording2MP4Processing(int percentage) {
    if (auto sink = Sink())
        sink->onRecording2MP4Processing(percentage);
}

void CMeetingServiceMgr::onRecordingStatus(int status) {
    if (auto sink = Sink())
        sink->onRecordingStatus(status);
}

// The two spellings are deliberate to keep: each must match its own interface, the engine's with
// Privilege and the sink's with Privilige.
void CMeetingServiceMgr::onRecordPrivilegeChanged(bool canRecord) {
    if (auto sink = Sink())
        sink->onRecordPriviligeChanged(canRecord);
}

void CMeetingServiceMgr::onSharingStatus(int status, unsigned int userId) {
    if (auto sink = Sink())
        sink->onSharingStatus(status, userId);
}

void CMeetingServiceMgr::onUserVideoStatusChange(unsigned int userId, int status) {
    if (auto sink = Sink())
        sink->onUserVideoStatusChange(userId, status);
}

void CMeetingServiceMgr::onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) {
    // Also catches spotlight changes that did not start in SpotlightVideo. A notification of
    // (true, 42) stores 42 and (false, 42) stores -1, before the sink is called.
    spotlightUser_ = spotlighted ? static_cast<int>(userId) : -1;
    if (auto sink = Sink())
        sink->onSpotlightVideoChangeNotification(spotlighted, userId);
}

// Every status goes through, ringing included. Telling a ringing call-out from a finished one is
// left to the receiver; CH323CallManager::OnCalloutStatus makes that distinction.
void CMeetingServiceMgr::onCalloutStatusNotify(int status) {
    if (auto sink = Sink())
        sink->onCalloutStatusNotify(status);
}

void CMeetingServiceMgr::onParingH323Result(int result, uint64_t meetingNumber) {
    if (auto sink = Sink())
        sink->onParingH323Result(result, meetingNumber);
}

void CMeetingServiceMgr::onInviteBtnClicked(bool& handled) {
    // An out parameter for the engine. It is set before the sink is looked up, so it is true even
    // when no sink is registered.
    handled = true;  // the client shows its own participants window instead
    if (auto sink = Sink())
        sink->onInviteBtnClicked();
}

void CMeetingServiceMgr::onOtherUIButtonClicked() {
    if (auto sink = Sink())
        sink->onOtherUIButtonClicked();
}

void CMeetingServiceMgr::onEndMeetingBtnClicked() {
    if (auto sink = Sink())
        sink->onEndMeetingBtnClicked();
}

void CMeetingServiceMgr::onInviteEntryClicked() {
    if (auto sink = Sink())
        sink->onInviteEntryClicked();
}

void CMeetingServiceMgr::onCustomLiveStreamMenuClicked() {
    if (auto sink = Sink())
        sink->onCustomLiveStreamMenuClicked();
}

void CMeetingServiceMgr::onAudioBtnClicked(unsigned int userId, int action) {
    if (auto sink = Sink())
        sink->onAudioBtnClicked(userId, action);
}

// Promotion and its reverse, below, each report to a sink method of their own, so the result code
// needs no direction.
void CMeetingServiceMgr::onPromptAttendee2PanelistResult(int result) {
    if (auto sink = Sink())
        sink->onWebinarPromptResult(result);
}

void CMeetingServiceMgr::onDepromptPanelist2AttendeeResult(int result) {
    if (auto sink = Sink())
        sink->onWebinarDepromptResult(result);
}

// The six handlers from here to onAttendeeChatDisallowed feed numbered sink methods in pairs:
// allowed goes to the even number, disallowed to the odd one after it. All six have the same
// signature, so the compiler would not notice two swapped numbers.
void CMeetingServiceMgr::onPanelistStartVideoAllowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus0();
}

void CMeetingServiceMgr::onPanelistStartVideoDisallowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus1();
}

// Concerns this client only and so carries no user id, unlike onAttendeeAudioStatusChange.
void CMeetingServiceMgr::onSelfTalkAllowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus2();
}

void CMeetingServiceMgr::onSelfTalkDisallowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus3();
}

void CMeetingServiceMgr::onAttendeeChatAllowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus4();
}

void CMeetingServiceMgr::onAttendeeChatDisallowed() {
    if (auto sink = Sink())
        sink->onWebinarSomeStatus5();
}

// The two flags are neighbours of the same type, so their order must stay as it is in both
// interfaces: may talk first, audio on second.
void CMeetingServiceMgr::onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) {
    if (auto sink = Sink())
        sink->onAttendeeAudioStatusChange(userId, canTalk, isAudioOn);
}

void CMeetingServiceMgr::onQAConnectStatus(int status) {
    if (auto sink = Sink())
        sink->onQAConnectStatus(status);
}

void CMeetingServiceMgr::onAddQuestion(const wchar_t* questionId, bool success) {
    if (auto sink = Sink())
        sink->onAddQuestion(questionId, success);
}

void CMeetingServiceMgr::onAddAnswer(const wchar_t* answerId, bool success) {
    if (auto sink = Sink())
        sink->onAddAnswer(answerId, success);
}

// Questions follow the same scheme with numbers 1 to 6, in the order answered, dismissed,
// reopened, deleted, live answer started and live answer ended. Only the number tells the sink
// what happened to the question.
void CMeetingServiceMgr::onQuestionMarkedAsAnswered(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus1(questionId);
}

void CMeetingServiceMgr::onQuestionMarkedAsDismissed(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus2(questionId);
}

void CMeetingServiceMgr::onQuestionReopened(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus3(questionId);
}

void CMeetingServiceMgr::onQuestionDeleted(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus4(questionId);
}

// The live-answer pair, 5 for the start and 6 for the end, completes the question statuses.
void CMeetingServiceMgr::onLiveAnswerStarted(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus5(questionId);
}

void CMeetingServiceMgr::onLiveAnswerEnded(const wchar_t* questionId) {
    if (auto sink = Sink())
        sink->onQuestionStatus6(questionId);
}

void CMeetingServiceMgr::onUpvoteQuestion(const wchar_t* questionId, bool byMyself) {
    if (auto sink = Sink())
        sink->onUpvoteQuestion(questionId, byMyself);
}

void CMeetingServiceMgr::onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) {
    if (auto sink = Sink())
        sink->onRevokeUpvoteQuestion(questionId, byMyself);
}

// Numbers 1 to 4 here are Q&A settings of the whole meeting, not states of a question, and carry
// the new value in the flag. They count separately from onQuestionStatus1 to onQuestionStatus6.
void CMeetingServiceMgr::onAllowAskQuestionAnonymousStatus(bool allowed) {
    if (auto sink = Sink())
        sink->onQAMeetingStatusChange1(allowed);
}

void CMeetingServiceMgr::onAllowAttendeeViewAllQuestionStatus(bool allowed) {
    if (auto sink = Sink())
        sink->onQAMeetingStatusChange2(allowed);
}

void CMeetingServiceMgr::onAllowAttendeeVoteupQuestionStatus(bool allowed) {
    if (auto sink = Sink())
        sink->onQAMeetingStatusChange3(allowed);
}

void CMeetingServiceMgr::onAllowAttendeeCommentQuestionStatus(bool allowed) {
    if (auto sink = Sink())
        sink->onQAMeetingStatusChange4(allowed);
}

// The event has no argument, so the receiver is not told what changed.
void CMeetingServiceMgr::onRefreshQAData() {
    if (auto sink = Sink())
        sink->onQARefreshData();
}

void CMeetingServiceMgr::onConfigurationNotice(const wchar_t* notice) {
    if (auto sink = Sink())
        sink->onConfigurationNotice(notice);
}

// MSG goes by value, so the sink gets its own copy, and changes it makes there do not reach the
// engine.
void CMeetingServiceMgr::onUIActionNotify(int kind, MSG message) {
    if (auto sink = Sink())
        sink->onUIHookerMessage(kind, message);
}

// InitWaitingRoomController registers this object for this event and the next one.
void CMeetingServiceMgr::onWatingRoomUserJoin(unsigned int userId) {
    if (auto sink = Sink())
        sink->onWatingRoomUserJoin(userId);
}

void CMeetingServiceMgr::onWatingRoomUserLeft(unsigned int userId) {
    if (auto sink = Sink())
        sink->onWatingRoomUserLeft(userId);
}

void CMeetingServiceMgr::onLiveStreamStatusChange(int status) {
    if (auto sink = Sink())
        sink->onLiveStreamStatusChange(status);
}

// The audio thread hands over under the lock that SetEvent takes: a window that clears itself
// as the sink before it goes away is never called from here afterwards.
void CMeetingServiceMgr::onMixedAudioRawDataReceived(HLVSDK::AudioRawData* data) {
    // The lock is held for the whole sink call, so SetEvent waits until the handler returns. The
    // handler should therefore be short and must not call SetEvent itself: std::mutex is not
    // recursive, and the thread would block on its own lock. The same holds for Sink(), which runs
    // under the lock here.
    std::lock_guard<std::mutex> lock(audioSinkMutex_);
    if (auto sink = Sink())
        sink->onMeetingAudioData(data);
}

void CMeetingServiceMgr::onOneWayAudioRawDataReceived(HLVSDK::AudioRawData* data, uint32_t userId) {
    // The same mutex as for the mixed audio, so the two audio callbacks never run in the sink at
    // the same time, and a change of sink is covered for both.
    std::lock_guard<std::mutex> lock(audioSinkMutex_);
    if (auto sink = Sink())
        sink->onUserAudioData(data, userId);
}
