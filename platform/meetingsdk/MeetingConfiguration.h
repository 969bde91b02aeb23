#pragma once
// Options of the engine's meeting window that the client sets before and during a meeting, and
// the configuration notices the engine raises (IMeetingConfigurationEvent, on the engine's main
// thread). Redirected buttons raise IMeetingUIControllerEvent instead of the engine's own
// dialogs. Option values survive meetings until CleanUPSDK.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// Notices about free (time-limited) meetings.
class IMeetingConfigurationFreeMeetingEvent {
public:
    virtual void onFreeMeetingEndingReminder(int minutesLeft) = 0;
    virtual void onFreeMeetingUpgradeResult(int result) = 0;
    virtual void onFreeMeetingUpgradeStarted() = 0;
    virtual ~IMeetingConfigurationFreeMeetingEvent() = default;
};

class IMeetingConfigurationEvent : public IMeetingConfigurationFreeMeetingEvent {
public:
    virtual void onPasswordRequired() = 0;
    virtual void onDisplayNameRequired() = 0;
    virtual void onEndOtherMeetingRequired() = 0;
    virtual void onWebinarRegistrationRequired() = 0;
    virtual void onConfigurationNotice(const wchar_t* notice) = 0;
    virtual void onAudioDeviceNotice(int kind) = 0;
    virtual void onVideoDeviceNotice(int kind) = 0;
    virtual void onShareDeviceNotice(int kind) = 0;
    virtual ~IMeetingConfigurationEvent() = default;
};

class IMeetingConfiguration {
public:
    virtual SDKError SetEvent(IMeetingConfigurationEvent* listener) = 0;
    virtual void EnableInviteButtonOnMeetingUI(bool enable) = 0;
    virtual void EnableAutoEndOtherMeetingWhenStartMeeting(bool enable) = 0;
    virtual void EnableLeaveMeetingConfirmation(bool enable) = 0;
    virtual void EnableEnterAndExitFullScreenButton(bool enable) = 0;
    virtual void ShowMeetingIdInTitle(bool show) = 0;
    virtual void HideMeetingWindowOnMinimise(bool hide) = 0;
    virtual void EnableApproveRemoteControlDialog(bool enable) = 0;
    // A redirected button raises the matching IMeetingUIControllerEvent.
    virtual void RedirectClickInviteButton(bool redirect) = 0;
    virtual void RedirectClickEndMeetingButton(bool redirect) = 0;
    virtual ~IMeetingConfiguration() = default;
};

}  // namespace HLVSDK
