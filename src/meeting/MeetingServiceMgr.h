#pragma once
// The client's gateway to the meeting engine's meeting and setting services: creates them and
// the in-meeting controllers once, writes the engine's first-run defaults, starts, joins,
// leaves and ends meetings with the client's join-option rules, offers the in-meeting
// controls, and forwards every engine event to one sink (IMeetingserviceMgrEvent).
//
// Threads: the main thread and the page bridge's renderer thread call it; engine events
// arrive on the main thread, raw audio on the engine's audio thread. Every operation that
// needs a missing engine object, or a meeting that does not run, answers false (null, 0, "").
// The manager's own values (spotlight, remembered options, left users) are updated before the
// sink hears the event; once SetEvent or ClearEvent has returned, no event reaches a sink
// that is no longer registered, the raw audio included.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "meeting/IMeetingserviceMgrEvent.h"
#include "meetingsdk/Sdk.h"

struct MeetingFacts;

// A live stream to start: the streaming address, its key (a secret) and the broadcast page.
struct LiveStreamRequest {
    std::wstring streamingUrl;
    std::wstring streamKey;
    std::wstring broadcastUrl;
};

class CMeetingServiceMgr : public HLVSDK::IMeetingServiceEvent,
                           public HLVSDK::IMeetingAudioCtrlEvent,
                           public HLVSDK::IMeetingChatCtrlEvent,
                           public HLVSDK::IMeetingParticipantsCtrlEvent,
                           public HLVSDK::IMeetingRecordingCtrlEvent,
                           public HLVSDK::IMeetingRemoteCtrlEvent,
                           public HLVSDK::IMeetingShareCtrlEvent,
                           public HLVSDK::IMeetingVideoCtrlEvent,
                           public HLVSDK::IMeetingH323HelperEvent,
                           public HLVSDK::IMeetingUIControllerEvent,
                           public HLVSDK::IMeetingWebinarCtrlEvent,
                           public HLVSDK::IMeetingQAControllerEvent,
                           public HLVSDK::IMeetingConfigurationEvent,
                           public HLVSDK::IUIHookerEvent,
                           public HLVSDK::IMeetingWaitingRoomEvent,
                           public HLVSDK::IMeetingLiveStreamCtrlEvent,
                           public HLVSDK::IAudioRawDataDelegate {
public:
    CMeetingServiceMgr() = default;
    ~CMeetingServiceMgr() override;
    CMeetingServiceMgr(const CMeetingServiceMgr&) = delete;
    CMeetingServiceMgr& operator=(const CMeetingServiceMgr&) = delete;

    // ---- Set-up and meetings ----
    // Creates the services and controllers and registers with them; true at once when done.
    // A failure part-way keeps what was registered (a retry reuses the meeting service).
    bool Init();
    // Destroys the meeting service and then, when that worked, the setting service.
    bool Uninit();
    // The one receiver of forwarded events; null clears it.
    void SetEvent(IMeetingserviceMgrEvent* sink);
    // Clears the receiver when it is `sink` (a window being destroyed), else changes nothing.
    void ClearEvent(IMeetingserviceMgrEvent* sink);

    bool IsInMeeting(bool log);  // the status is none of 0, 7 and 8
    int GetMeetingStatus();
    HLVSDK::IMeetingInfo* GetMeetingInfo();
    HLVSDK::IMeetingService* GetMeetingService() { return meetingService_; }
    HLVSDK::IMeetingConfiguration* GetMeetingConfiguration();
    HLVSDK::IMeetingH323Helper* GetH323Helper() { return h323Helper_; }

    // audioOff / videoOff: what the meeting asks; muteOnJoin / videoOffOnJoin: the user's own
    // settings read just before. A meeting that asks for muted audio or video turns the setting
    // on; only a join of type 1 turns a set option off for a meeting that does not ask for it.
    // False, touching nothing, while a meeting already runs.
    bool Join(int64_t meetingNumber, bool audioOff, bool videoOff, bool muteOnJoin, bool videoOffOnJoin,
              const std::wstring& displayName, int joinType, const wchar_t* password);
    // As Join; the switching-off branch needs start mode 0. The settings are applied even when
    // a meeting already runs (then true without starting).
    bool Start(int64_t meetingNumber, bool audioOff, bool videoOff, bool muteOnJoin, bool videoOffOnJoin,
               int startMode);
    bool StartInstantMeeting();
    bool LeaveMeeting();  // true outside a meeting (nothing to leave)
    bool EndMeeting();    // ends it for everybody

    bool SetMuteAudioWhenJoinMeeting(bool mute);
    bool SetTurnOffVideoWhenJoinMeeting(bool off);
    bool IsMuteAudioWhenJoinMeeting();
    bool IsTurnOffVideoWhenJoinMeeting();
    // The meeting-window options before a start or join; special = a webinar (type 2).
    void ApplyMeetingUISettings(bool special);
    void AddLeftUser(unsigned int userId);

    // ---- Remembered values (any thread) ----
    bool GetMuteOnEntry() const { return muteOnEntry_; }
    bool GetPlayChimeWhenEnterOrExit() const { return chimeOnEnterOrExit_; }
    unsigned int GetRecordingPermissionUser() const { return recordingUser_; }
    int GetSpotlightUser() const { return spotlightUser_; }  // -1 for none
    std::set<unsigned int> GetLeftUsers() const;

    // ---- In-meeting controls: true only when the engine answered 0 ----
    bool MuteAudio(unsigned int userId);
    bool UnMuteAudio(unsigned int userId);
    bool MuteAllAudio();
    bool UnMuteAllAudio();
    bool MuteSelf();
    bool UnMuteSelf();
    bool JoinAudio();
    bool CanUnMuteBySelf();
    bool EnableMuteOnEntry(bool enable);
    bool EnablePlayChimeWhenEnterOrExit(bool enable);

    bool MuteVideo();
    bool UnMuteVideo();
    bool StopAttendeeVideo(unsigned int userId);
    bool AskAttendeeToStartVideo(unsigned int userId);
    // on = true spotlights the user, on = false removes the spotlight.
    bool SpotlightVideo(bool on, unsigned int userId);

    bool SetAsHost(unsigned int userId);
    bool RemoveUser(unsigned int userId);
    bool ChangeUserName(unsigned int userId, const std::wstring& name, bool save);
    bool LockMeeting();
    bool UnlockMeeting();
    bool IsMySelfHost();
    bool CheckMySelfIsHost();
    HLVSDK::IList<unsigned int>* GetParticipantsList();
    HLVSDK::IUserInfo* GetUserInfoByUserID(unsigned int userId);
    HLVSDK::IMeetingParticipantsController* GetParticipantsController() { return participants_; }

    // ---- The meeting's people for the pages (meeting/ParticipantsJson.h) ----
    // "" without the engine's list, or when building fails (logged). The waiting room lists
    // only users who are not participants too; "" without a waiting-room controller.
    std::wstring GetJsonParticipantsList();
    std::wstring GetJsonWatiRoomUserList();
    // A participant is shown exactly as `name`, or as "HD_" followed by it (a room system).
    bool IsUserInMeetingByName(const std::wstring& name);

    bool AllowLocalRecording(unsigned int userId);
    bool DisAllowLocalRecording(unsigned int userId);
    std::wstring GetRecordingFolder();
    bool StopShare();
    void StartLiveStreamWithSteamingURL(LiveStreamRequest request);
    void StopLiveStream();

    HLVSDK::IMeetingChatController* GetChatController() { return chat_; }
    HLVSDK::IMeetingQAController* GetQAController() { return qaController_; }
    HLVSDK::IMeetingWebinarController* getWebinarController();
    void InitWaitingRoomController();
    HLVSDK::IUserInfo* GetWaitingRoomUserInfoByID(unsigned int userId);
    HLVSDK::IMeetingWaitingRoomController* GetWaitingRoomController() { return waitingRoom_; }
    HLVSDK::IMeetingUIController* GetUIController();
    int SetShareUIOption(bool value);  // the engine's code, or 7 without a kept UI controller
    void EnableMeetingUIFeatureA(bool enable);
    void EnableMeetingUIFeatureB(bool enable);
    void ShowSettingDlg(HLVSDK::ShowSettingDlgParam& placement);
    void InitUIHooker();
    HLVSDK::IUIHooker* GetUIHooker() { return hooker_; }
    void SubscribeAudioRawData();
    void UnSubscribeAudioRawData();

private:
    void ApplySettingDialogPages();
    bool ApplyJoinRules(bool audioOff, bool videoOff, bool muteOnJoin, bool videoOffOnJoin, bool mayTurnOff);
    void ClearLeftUsers();
    int LocalRecordingSupport(unsigned int userId);
    MeetingFacts CurrentMeetingFacts();
    // Calls `act` with the user id of every participant marked as this client.
    template <class Act>
    void ForEachMySelf(Act act);
    IMeetingserviceMgrEvent* Sink() const { return sink_.load(); }

    // Engine events (forwarded to the sink, see MeetingEvents.cpp).
    void onMeetingStatusChanged(int status, int result) override;
    void onNetworkWarning(int) override {}
    void onMeetingDetailsChanged(HLVSDK::IMeetingInfo*) override {}
    void onActivitiesSuspended() override {}
    void onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses,
                                 const wchar_t* extra) override;
    void onActiveSpeakersChanged(HLVSDK::IList<unsigned int>*) override {}
    void onHostAsksToUnmute() override {}
    void onChatMessage(HLVSDK::IChatMsgInfo* message, const wchar_t* extra) override;
    void onChatStatusChanged(const HLVSDK::ChatStatus* status) override;
    void onUserJoin(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) override;
    void onUserLeft(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) override;
    void onHostChangeNotification(unsigned int userId) override;
    void onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) override;
    void onUserNameChanged(unsigned int userId, const wchar_t* newName) override;
    void onCoHostChangeNotification(unsigned int userId, bool isCoHost) override;
    void onRecording2MP4Done(bool success, int result, const wchar_t* path) override;
    void onRecording2MP4Processing(int percentage) override;
    void onRecordingStatus(int status) override;
    void onCloudRecordingStatus(int) override {}
    void onRecordPrivilegeChanged(bool canRecord) override;
    void onRecordingLayoutNotice() override {}
    void onRemoteControlStatus(int, unsigned int) override {}
    void onSharingStatus(int status, unsigned int userId) override;
    void onShareLocked(bool) override {}
    void onShareSourceChanged(unsigned int) override {}
    void onShareSettingChanged(int) override {}
    void onUserVideoStatusChange(unsigned int userId, int status) override;
    void onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) override;
    void onHostAsksToStartVideo() override {}
    void onActiveSpeakerVideoChanged(unsigned int) override {}
    void onActiveVideoChanged(unsigned int) override {}
    void onCalloutStatusNotify(int status) override;
    void onParingH323Result(int result, uint64_t meetingNumber) override;
    void onInviteBtnClicked(bool& handled) override;
    void onOtherUIButtonClicked() override;
    void onEndMeetingBtnClicked() override;
    void onInviteEntryClicked() override;
    void onCustomLiveStreamMenuClicked() override;
    void onVideoLayoutChanged() override {}
    void onMeetingWindowStateChanged() override {}
    void onAudioBtnClicked(unsigned int userId, int action) override;
    void onAudioMenuClicked() override {}
    void onLayoutMenuClicked() override {}
    void onPromptAttendee2PanelistResult(int result) override;
    void onDepromptPanelist2AttendeeResult(int result) override;
    void onPanelistStartVideoAllowed() override;
    void onPanelistStartVideoDisallowed() override;
    void onSelfTalkAllowed() override;
    void onSelfTalkDisallowed() override;
    void onAttendeeChatAllowed() override;
    void onAttendeeChatDisallowed() override;
    void onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) override;
    void onQAConnectStatus(int status) override;
    void onAddQuestion(const wchar_t* questionId, bool success) override;
    void onAddAnswer(const wchar_t* answerId, bool success) override;
    void onQuestionMarkedAsAnswered(const wchar_t* questionId) override;
    void onQuestionMarkedAsDismissed(const wchar_t* questionId) override;
    void onQuestionReopened(const wchar_t* questionId) override;
    void onQuestionDeleted(const wchar_t* questionId) override;
    void onLiveAnswerStarted(const wchar_t* questionId) override;
    void onLiveAnswerEnded(const wchar_t* questionId) override;
    void onUpvoteQuestion(const wchar_t* questionId, bool byMyself) override;
    void onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) override;
    void onAnswerDeleted(const wchar_t*) override {}
    void onCommentAdded(const wchar_t*) override {}
    void onAllowAskQuestionAnonymousStatus(bool allowed) override;
    void onAllowAttendeeViewAllQuestionStatus(bool allowed) override;
    void onAllowAttendeeVoteupQuestionStatus(bool allowed) override;
    void onAllowAttendeeCommentQuestionStatus(bool allowed) override;
    void onRefreshQAData() override;
    void onFreeMeetingEndingReminder(int) override {}
    void onFreeMeetingUpgradeResult(int) override {}
    void onFreeMeetingUpgradeStarted() override {}
    void onPasswordRequired() override {}
    void onDisplayNameRequired() override {}
    void onEndOtherMeetingRequired() override {}
    void onWebinarRegistrationRequired() override {}
    void onConfigurationNotice(const wchar_t* notice) override;
    void onAudioDeviceNotice(int) override {}
    void onVideoDeviceNotice(int) override {}
    void onShareDeviceNotice(int) override {}
    void onUIActionNotify(int kind, MSG message) override;
    void onWatingRoomUserJoin(unsigned int userId) override;
    void onWatingRoomUserLeft(unsigned int userId) override;
    void onLiveStreamStatusChange(int status) override;
    void onMixedAudioRawDataReceived(HLVSDK::AudioRawData* data) override;
    void onOneWayAudioRawDataReceived(HLVSDK::AudioRawData* data, uint32_t userId) override;

    HLVSDK::IMeetingH323Helper* h323Helper_ = nullptr;
    std::atomic<bool> muteOnEntry_{false};
    std::atomic<bool> chimeOnEnterOrExit_{false};
    std::atomic<unsigned int> recordingUser_{0};
    bool created_ = false;
    std::atomic<int> spotlightUser_{-1};
    std::atomic<IMeetingserviceMgrEvent*> sink_{nullptr};
    // Held while raw audio is handed to the sink, so that changing the sink waits for it.
    std::mutex audioSinkMutex_;
    HLVSDK::IMeetingService* meetingService_ = nullptr;
    HLVSDK::ISettingService* settingService_ = nullptr;
    HLVSDK::IUIHooker* hooker_ = nullptr;
    HLVSDK::IAudioRawDataHelper* rawAudio_ = nullptr;
    bool rawAudioSubscribed_ = false;
    HLVSDK::IMeetingAudioController* audio_ = nullptr;
    HLVSDK::IMeetingChatController* chat_ = nullptr;
    HLVSDK::IMeetingParticipantsController* participants_ = nullptr;
    HLVSDK::IMeetingRecordingController* recording_ = nullptr;
    HLVSDK::IMeetingRemoteController* remote_ = nullptr;
    HLVSDK::IMeetingShareController* share_ = nullptr;
    HLVSDK::IMeetingVideoController* video_ = nullptr;
    HLVSDK::IMeetingUIController* ui_ = nullptr;
    HLVSDK::IMeetingWebinarController* webinar_ = nullptr;
    HLVSDK::IMeetingQAController* qaController_ = nullptr;
    HLVSDK::IMeetingLiveStreamController* liveStream_ = nullptr;
    HLVSDK::IMeetingWaitingRoomController* waitingRoom_ = nullptr;
    mutable std::mutex leftUsersMutex_;
    std::set<unsigned int> leftUsers_;
};
