#pragma once
// Screen sharing: who shares, and stopping this client's share. Changes arrive as
// IMeetingShareCtrlEvent on the engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum SharingStatus : int {
    SHARING_SELF_STARTED = 0,
    SHARING_SELF_STOPPED = 1,
    SHARING_OTHER_STARTED = 2,
    SHARING_OTHER_STOPPED = 3,
    SHARING_OTHER_RESUMED = 4,
};

class IMeetingShareCtrlEvent {
public:
    virtual void onSharingStatus(int status, unsigned int userId) = 0;  // SharingStatus
    virtual void onShareLocked(bool locked) = 0;
    virtual void onShareSourceChanged(unsigned int userId) = 0;
    virtual void onShareSettingChanged(int setting) = 0;
    virtual ~IMeetingShareCtrlEvent() = default;
};

class IMeetingShareController {
public:
    virtual SDKError SetEvent(IMeetingShareCtrlEvent* listener) = 0;
    virtual SDKError StartMonitorShare() = 0;
    virtual SDKError StopShare() = 0;
    virtual bool IsSharing() = 0;  // this client shares
    virtual ~IMeetingShareController() = default;
};

}  // namespace HLVSDK
