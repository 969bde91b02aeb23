#pragma once
// The waiting room: users who wait to be admitted, with the same information as participants.
// Arrivals and departures come as IMeetingWaitingRoomEvent on the engine's main thread.

#include "meetingsdk/ParticipantsController.h"

namespace HLVSDK {

class IMeetingWaitingRoomEvent {
public:
    virtual void onWatingRoomUserJoin(unsigned int userId) = 0;
    virtual void onWatingRoomUserLeft(unsigned int userId) = 0;
    virtual ~IMeetingWaitingRoomEvent() = default;
};

class IMeetingWaitingRoomController {
public:
    virtual SDKError SetEvent(IMeetingWaitingRoomEvent* listener) = 0;
    virtual IList<unsigned int>* GetWaitingRoomList() = 0;  // null outside a meeting
    virtual IUserInfo* GetWaitingRoomUserInfoByID(unsigned int userId) = 0;
    virtual SDKError AdmitToMeeting(unsigned int userId) = 0;
    virtual ~IMeetingWaitingRoomController() = default;
};

}  // namespace HLVSDK
