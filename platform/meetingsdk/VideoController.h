#pragma once
// In-meeting video: this client's camera, other participants' video and the spotlight.
// Operations fail with SDKERR_WRONG_STATE outside a meeting; changes are reported as
// IMeetingVideoCtrlEvent on the engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum VideoStatus : int {
    VIDEO_STATUS_ON = 0,
    VIDEO_STATUS_OFF = 1,
    VIDEO_STATUS_STOPPED_BY_HOST = 2,
};

class IMeetingVideoCtrlEvent {
public:
    virtual void onUserVideoStatusChange(unsigned int userId, int status) = 0;  // VideoStatus
    virtual void onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) = 0;
    virtual void onHostAsksToStartVideo() = 0;
    virtual void onActiveSpeakerVideoChanged(unsigned int userId) = 0;
    virtual void onActiveVideoChanged(unsigned int userId) = 0;
    virtual ~IMeetingVideoCtrlEvent() = default;
};

class IMeetingVideoController {
public:
    virtual SDKError SetEvent(IMeetingVideoCtrlEvent* listener) = 0;
    virtual SDKError MuteVideo() = 0;    // stops this client's video
    virtual SDKError UnmuteVideo() = 0;  // starts it
    virtual SDKError StopAttendeeVideo(unsigned int userId) = 0;
    virtual SDKError AskAttendeeToStartVideo(unsigned int userId) = 0;
    // on = true spotlights the user, on = false removes the spotlight from the user.
    virtual SDKError SpotlightVideo(bool on, unsigned int userId) = 0;
    virtual ~IMeetingVideoController() = default;
};

}  // namespace HLVSDK
