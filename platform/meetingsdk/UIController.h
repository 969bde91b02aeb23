#pragma once
// The engine's own meeting windows: their handles (the first is the meeting window, which owns
// the control panel), the video layout and the sharing tool bar. Button clicks that the client
// redirected (see IMeetingConfiguration) arrive as IMeetingUIControllerEvent on the engine's
// main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

class IMeetingUIControllerEvent {
public:
    virtual void onInviteBtnClicked(bool& handled) = 0;  // set handled to keep the engine's own dialog closed
    virtual void onOtherUIButtonClicked() = 0;
    virtual void onEndMeetingBtnClicked() = 0;
    virtual void onInviteEntryClicked() = 0;
    virtual void onCustomLiveStreamMenuClicked() = 0;
    virtual void onVideoLayoutChanged() = 0;
    virtual void onMeetingWindowStateChanged() = 0;
    virtual void onAudioBtnClicked(unsigned int userId, int action) = 0;
    virtual void onAudioMenuClicked() = 0;
    virtual void onLayoutMenuClicked() = 0;
    virtual ~IMeetingUIControllerEvent() = default;
};

class IMeetingUIController {
public:
    virtual SDKError SetEvent(IMeetingUIControllerEvent* listener) = 0;
    // The meeting window and the second view (null while the engine shows none).
    virtual SDKError GetMeetingUIWnd(HWND& firstView, HWND& secondView) = 0;
    virtual SDKError SwitchToVideoWall() = 0;
    virtual SDKError SwitchToActiveSpeaker() = 0;
    virtual SDKError ShowParticipantsListWnd(bool show) = 0;
    virtual SDKError ShowChatDlg(bool show) = 0;
    virtual SDKError EnterFullScreen() = 0;
    virtual SDKError ExitFullScreen() = 0;
    virtual SDKError MoveFloatVideoWnd(int left, int top) = 0;
    // Whether the sharing tool bar shows while this client shares.
    virtual SDKError ShowSharingToolbar(bool show) = 0;
    virtual ~IMeetingUIController() = default;
};

}  // namespace HLVSDK
