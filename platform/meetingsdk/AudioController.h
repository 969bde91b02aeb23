#pragma once
// In-meeting audio: muting participants (user id 0 means everybody), this client's audio
// connection and the meeting's entry options. Operations fail with SDKERR_WRONG_STATE outside
// a meeting; changes are reported as IMeetingAudioCtrlEvent on the engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// Odd values mean the user can be heard, even non-zero values mean muted.
enum AudioStatus : int {
    AUDIO_STATUS_NONE = 0,
    AUDIO_STATUS_UNMUTED = 1,
    AUDIO_STATUS_MUTED = 2,
    AUDIO_STATUS_UNMUTED_BY_HOST = 3,
    AUDIO_STATUS_MUTED_BY_HOST = 4,
    AUDIO_STATUS_UNMUTED_ALL_BY_HOST = 5,
    AUDIO_STATUS_MUTED_ALL_BY_HOST = 6,
};

class IUserAudioStatus {
public:
    virtual unsigned int GetUserId() = 0;
    virtual int GetStatus() = 0;  // AudioStatus
    virtual ~IUserAudioStatus() = default;
};

class IMeetingAudioCtrlEvent {
public:
    virtual void onUserAudioStatusChange(IList<IUserAudioStatus*>* statuses, const wchar_t* extra) = 0;
    virtual void onActiveSpeakersChanged(IList<unsigned int>* speakers) = 0;
    virtual void onHostAsksToUnmute() = 0;
    virtual ~IMeetingAudioCtrlEvent() = default;
};

class IMeetingAudioController {
public:
    virtual SDKError SetEvent(IMeetingAudioCtrlEvent* listener) = 0;
    virtual SDKError MuteAudio(unsigned int userId, bool allowUnmuteBySelf) = 0;
    virtual SDKError UnMuteAudio(unsigned int userId) = 0;
    virtual SDKError JoinVoip() = 0;
    virtual SDKError LeaveVoip() = 0;
    virtual bool CanUnMuteBySelf() = 0;
    virtual SDKError EnableMuteOnEntry(bool enable) = 0;
    virtual bool IsMuteOnEntryEnabled() = 0;
    virtual SDKError EnablePlayChimeWhenEnterOrExit(bool enable) = 0;
    virtual ~IMeetingAudioController() = default;
};

}  // namespace HLVSDK
