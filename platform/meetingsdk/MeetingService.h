#pragma once
// The engine's meeting service: joins, starts, leaves and ends meetings, answers status and
// connection-quality queries, and hands out the in-meeting controllers. Calls may come from
// any thread and return at once; status changes arrive later as IMeetingServiceEvent on the
// thread that called InitSDK, in the order the engine passes through them.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

class IMeetingAudioController;
class IMeetingChatController;
class IMeetingParticipantsController;
class IMeetingRecordingController;
class IMeetingRemoteController;
class IMeetingShareController;
class IMeetingVideoController;
class IMeetingH323Helper;
class IMeetingUIController;
class IMeetingWebinarController;
class IMeetingQAController;
class IMeetingLiveStreamController;
class IMeetingWaitingRoomController;
class IMeetingConfiguration;

enum MeetingStatus : int {
    MEETING_STATUS_IDLE = 0,
    MEETING_STATUS_CONNECTING = 1,
    MEETING_STATUS_WAITING_FOR_HOST = 2,
    MEETING_STATUS_IN_MEETING = 3,
    MEETING_STATUS_DISCONNECTING = 4,
    MEETING_STATUS_RECONNECTING = 5,
    MEETING_STATUS_FAILED = 6,  // the event's result carries the failure reason
    MEETING_STATUS_ENDED = 7,   // the event's result carries the end reason
    MEETING_STATUS_NOT_IN_MEETING = 8,
    MEETING_STATUS_IN_WAITING_ROOM = 9,
    MEETING_STATUS_IN_MEETING_RESUMED = 11,  // back in the meeting after a hand-over
    MEETING_STATUS_PROMOTED_TO_PANELIST = 12,
    MEETING_STATUS_DEMOTED_TO_ATTENDEE = 13,
};

// Results that accompany MEETING_STATUS_ENDED.
enum MeetingEndReason : int {
    MEETING_END_SELF = 0,
    MEETING_END_REMOVED_BY_HOST = 1,
    MEETING_END_BY_HOST = 2,
};

enum UserType : int {
    USER_TYPE_SIGNED_IN = 100,  // an account that logged in through the auth service
    USER_TYPE_GUEST = 101,
};

enum ConnectionQuality : int {
    CONNECTION_QUALITY_UNKNOWN = 0,
    CONNECTION_QUALITY_VERY_BAD = 1,
    CONNECTION_QUALITY_BAD = 2,
    CONNECTION_QUALITY_FAIR = 3,
    CONNECTION_QUALITY_NORMAL = 4,
    CONNECTION_QUALITY_GOOD = 5,
    CONNECTION_QUALITY_EXCELLENT = 6,
};

// Texts are copied during the call.
struct JoinParam {
    int userType = USER_TYPE_GUEST;
    uint64_t meetingNumber = 0;
    const wchar_t* displayName = nullptr;
    const wchar_t* password = nullptr;  // null: the meeting has none
    bool videoOff = false;
    bool audioOff = false;
};

struct StartParam {
    int userType = USER_TYPE_GUEST;
    uint64_t meetingNumber = 0;  // 0 starts an instant meeting
    bool videoOff = false;
    bool audioOff = false;
};

// The running meeting; owned by the engine, valid until the meeting ends.
class IMeetingInfo {
public:
    virtual uint64_t GetMeetingNumber() = 0;
    virtual const wchar_t* GetMeetingId() = 0;
    virtual const wchar_t* GetMeetingTopic() = 0;
    virtual const wchar_t* GetMeetingPassword() = 0;  // "" for a meeting without one
    virtual ~IMeetingInfo() = default;
};

class IMeetingServiceEvent {
public:
    virtual void onMeetingStatusChanged(int status, int result) = 0;
    virtual void onNetworkWarning(int kind) = 0;
    virtual void onMeetingDetailsChanged(IMeetingInfo* info) = 0;
    virtual void onActivitiesSuspended() = 0;
    virtual ~IMeetingServiceEvent() = default;
};

class IMeetingService {
public:
    virtual SDKError SetEvent(IMeetingServiceEvent* listener) = 0;
    virtual SDKError Join(const JoinParam& param) = 0;
    virtual SDKError Start(const StartParam& param) = 0;
    virtual SDKError Leave(bool endForEveryone) = 0;
    virtual int GetMeetingStatus() = 0;          // MeetingStatus
    virtual IMeetingInfo* GetMeetingInfo() = 0;  // null outside a meeting
    virtual SDKError LockMeeting() = 0;
    virtual SDKError UnlockMeeting() = 0;
    virtual bool IsMeetingLocked() = 0;

    // ConnectionQuality of this client's traffic, sending or receiving.
    virtual int GetSharingConnQuality(bool sending) = 0;
    virtual int GetVideoConnQuality(bool sending) = 0;
    virtual int GetAudioConnQuality(bool sending) = 0;

    virtual IMeetingAudioController* GetAudioController() = 0;
    virtual IMeetingChatController* GetChatController() = 0;
    virtual IMeetingParticipantsController* GetParticipantsController() = 0;
    virtual IMeetingRecordingController* GetRecordingController() = 0;
    virtual IMeetingRemoteController* GetRemoteController() = 0;
    virtual IMeetingShareController* GetShareController() = 0;
    virtual IMeetingVideoController* GetVideoController() = 0;
    virtual IMeetingH323Helper* GetH323Helper() = 0;
    virtual IMeetingUIController* GetUIController() = 0;
    virtual IMeetingWebinarController* GetWebinarController() = 0;
    virtual IMeetingQAController* GetQAController() = 0;
    virtual IMeetingLiveStreamController* GetLiveStreamController() = 0;
    virtual IMeetingWaitingRoomController* GetWaitingRoomController() = 0;
    virtual IMeetingConfiguration* GetMeetingConfiguration() = 0;
    virtual ~IMeetingService() = default;
};

}  // namespace HLVSDK
