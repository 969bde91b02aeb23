#pragma once
// The meeting's participants: the list of user ids, each user's information (user id 0 asks
// for this client itself), host rights, names and raised hands. Changes are reported as
// IMeetingParticipantsCtrlEvent on the engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum UserRole : int {
    USER_ROLE_NONE = 0,
    USER_ROLE_HOST = 1,
    USER_ROLE_CO_HOST = 2,
    USER_ROLE_ATTENDEE = 3,
    USER_ROLE_PANELIST = 4,
};

// One participant; owned by the engine. Texts stay valid until the value changes.
class IUserInfo {
public:
    virtual const wchar_t* GetUserName() = 0;
    virtual bool IsHost() = 0;
    virtual unsigned int GetUserID() = 0;
    virtual bool IsVideoOn() = 0;
    virtual bool IsAudioMuted() = 0;
    virtual bool IsMySelf() = 0;
    virtual bool IsRaisingHand() = 0;
    virtual int GetUserRole() = 0;  // UserRole
    virtual bool IsPhoneUser() = 0;
    // Whether a webinar attendee may talk; null when the engine has no value for this user.
    virtual bool* GetAllowTalk() = 0;
    virtual ~IUserInfo() = default;
};

class IMeetingParticipantsCtrlEvent {
public:
    virtual void onUserJoin(IList<unsigned int>* userIds, const wchar_t* extra) = 0;
    virtual void onUserLeft(IList<unsigned int>* userIds, const wchar_t* extra) = 0;
    virtual void onHostChangeNotification(unsigned int userId) = 0;
    virtual void onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) = 0;
    virtual void onUserNameChanged(unsigned int userId, const wchar_t* newName) = 0;
    virtual void onCoHostChangeNotification(unsigned int userId, bool isCoHost) = 0;
    virtual ~IMeetingParticipantsCtrlEvent() = default;
};

class IMeetingParticipantsController {
public:
    virtual SDKError SetEvent(IMeetingParticipantsCtrlEvent* listener) = 0;
    virtual IList<unsigned int>* GetParticipantsList() = 0;  // null outside a meeting
    virtual IUserInfo* GetUserByUserID(unsigned int userId) = 0;
    virtual SDKError MakeHost(unsigned int userId) = 0;
    virtual SDKError ExpelUser(unsigned int userId) = 0;
    virtual SDKError ChangeUserName(unsigned int userId, const wchar_t* name, bool saveName) = 0;
    virtual SDKError LowerHand(unsigned int userId) = 0;
    virtual SDKError LowerAllHands() = 0;
    virtual SDKError RaiseHand() = 0;
    virtual ~IMeetingParticipantsController() = default;
};

}  // namespace HLVSDK
