#pragma once
// In-meeting chat: sending to everybody (receiver 0) or one user, webinar chat, and the chat
// permissions of this client's role. Messages and permission changes arrive as
// IMeetingChatCtrlEvent on the engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// One received message; owned by the engine, valid during the event.
class IChatMsgInfo {
public:
    virtual unsigned int GetSenderUserId() = 0;
    virtual const wchar_t* GetSenderDisplayName() = 0;
    virtual unsigned int GetReceiverUserId() = 0;  // 0 when sent to everybody
    virtual const wchar_t* GetReceiverDisplayName() = 0;
    virtual const wchar_t* GetContent() = 0;
    virtual int64_t GetTimeStamp() = 0;  // seconds since 1970
    virtual bool IsChatToAll() = 0;
    virtual bool IsChatToAllPanelist() = 0;
    virtual ~IChatMsgInfo() = default;
};

// Four permission flags whose meaning depends on the meeting kind and this client's role.
struct NormalMeetingChatPermissions {
    bool canChat;
    bool canChatToAll;
    bool canChatToIndividual;
    bool onlyCanChatToHost;
};
struct WebinarAttendeeChatPermissions {
    bool canChat;
    bool canChatToAllPanelistsAndAttendees;
    bool canChatToAllPanelists;
    bool unused;
};
struct WebinarOtherChatPermissions {
    bool canChatToAllPanelists;
    bool canChatToAllPanelistsAndAttendees;
    bool canChatToIndividual;
    bool unused;
};

struct ChatStatus {
    union {
        NormalMeetingChatPermissions normal;
        WebinarAttendeeChatPermissions attendee;
        WebinarOtherChatPermissions other;
    } permissions{};
    bool isChatOff = false;
    bool isWebinarAttendee = false;
    bool isWebinarMeeting = false;
};

enum WebinarChatMessageType : int32_t {
    WEBINAR_CHAT_TO_ALL_PANELISTS = 0,
    WEBINAR_CHAT_TO_ALL_PANELISTS_AND_ATTENDEES = 1,
    WEBINAR_CHAT_TO_INDIVIDUAL = 2,
};

struct WebinarChatMessage {
    int32_t messageType = WEBINAR_CHAT_TO_ALL_PANELISTS;
    const wchar_t* content = nullptr;
    int32_t receiverUserId = -1;
};

class IMeetingChatCtrlEvent {
public:
    virtual void onChatMessage(IChatMsgInfo* message, const wchar_t* extra) = 0;
    virtual void onChatStatusChanged(const ChatStatus* status) = 0;
    virtual ~IMeetingChatCtrlEvent() = default;
};

class IMeetingChatController {
public:
    virtual SDKError SetEvent(IMeetingChatCtrlEvent* listener) = 0;
    virtual SDKError SendChatTo(unsigned int receiverUserId, const wchar_t* content) = 0;
    virtual SDKError SendWebinarChat(const WebinarChatMessage* message) = 0;
    virtual const ChatStatus* GetChatStatus() = 0;  // null outside a meeting
    virtual ~IMeetingChatController() = default;
};

}  // namespace HLVSDK
