#pragma once
// Webinar roles and permissions: promoting attendees to panelists and back, who may talk,
// start video or chat. Results and changes arrive as IMeetingWebinarCtrlEvent on the engine's
// main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

struct WebinarMeetingStatus {
    bool allowPanelistStartVideo = false;
    bool allowAttendeeChat = false;
};

class IMeetingWebinarCtrlEvent {
public:
    virtual void onPromptAttendee2PanelistResult(int result) = 0;
    virtual void onDepromptPanelist2AttendeeResult(int result) = 0;
    virtual void onPanelistStartVideoAllowed() = 0;
    virtual void onPanelistStartVideoDisallowed() = 0;
    virtual void onSelfTalkAllowed() = 0;
    virtual void onSelfTalkDisallowed() = 0;
    virtual void onAttendeeChatAllowed() = 0;
    virtual void onAttendeeChatDisallowed() = 0;
    virtual void onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) = 0;
    virtual ~IMeetingWebinarCtrlEvent() = default;
};

class IMeetingWebinarController {
public:
    virtual SDKError SetEvent(IMeetingWebinarCtrlEvent* listener) = 0;
    virtual SDKError PromptAttendee2Panelist(unsigned int userId) = 0;
    virtual SDKError DepromptPanelist2Attendee(unsigned int userId) = 0;
    virtual bool IsSupportAttendeeTalk() = 0;
    virtual SDKError AllowAttendeeTalk(unsigned int userId) = 0;
    virtual SDKError DisallowAttendeeTalk(unsigned int userId) = 0;
    virtual SDKError AllowPanelistStartVideo() = 0;
    virtual SDKError DisallowPanelistStartVideo() = 0;
    virtual const WebinarMeetingStatus* GetWebinarMeetingStatus() = 0;  // null outside a webinar
    virtual ~IMeetingWebinarController() = default;
};

}  // namespace HLVSDK
