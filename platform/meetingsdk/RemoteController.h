#pragma once
// Remote control of a shared screen; the client only listens to it.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

class IMeetingRemoteCtrlEvent {
public:
    virtual void onRemoteControlStatus(int status, unsigned int userId) = 0;
    virtual ~IMeetingRemoteCtrlEvent() = default;
};

class IMeetingRemoteController {
public:
    virtual SDKError SetEvent(IMeetingRemoteCtrlEvent* listener) = 0;
    virtual ~IMeetingRemoteController() = default;
};

}  // namespace HLVSDK
