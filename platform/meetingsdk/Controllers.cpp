// The smaller in-meeting controllers: chat, recording, sharing, remote control, webinar, room
// systems, the meeting windows, live streaming, the meeting-window options and the UI hooker.
// Their results come at once; what follows in the meeting is scripted by tests.

#include <arpa/inet.h>

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// Implements the in-meeting controllers as thin, stateless objects over one shared engine state.
// Most operations build an InMeetingCall from an operation name and a text form of the arguments,
// return its code if that is non-zero, then check arguments, permission and state. Operations that
// change something write it to the engine state first and then raise an event carrying copied
// values. Configuration and UIHooker work on the engine directly under its mutex, so they do not
// depend on a meeting. The accessors at the end hand out one static instance of each controller.
class ChatController : public IMeetingChatController {
public:
    SDKError SetEvent(IMeetingChatCtrlEvent* listener) override {
        return RegisterListener("chat.SetEvent", listener);
    }
    // Receiver 0 means everybody and skips the user lookup. The receiver is checked before the
    // chat switch, so an unknown user 7 gives SDKERR_INVALID_ARGUMENT even while chat is off.
    // Empty text is accepted; null is not.
    SDKError SendChatTo(unsigned int receiverUserId, const wchar_t* content) override {
        InMeetingCall call("chat.SendChatTo", Describe(receiverUserId) + "," + Describe(content));
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!content || (receiverUserId != 0 && !call.User(receiverUserId)))
            return SDKERR_INVALID_ARGUMENT;
        return call.state.chatStatus.isChatOff ? SDKERR_NO_PERMISSION : SDKERR_OK;
    }
    SDKError SendWebinarChat(const WebinarChatMessage* message) override {
        // The arguments are described before anything is validated, so a null message has to be
        // handled here as well as below.
        InMeetingCall call("chat.SendWebinarChat", message ? std::to_string(message->messageType) + "," +
                                                                 Describe(message->content) + "," +
                                                                 std::to_string(message->receiverUserId)
                                                           : "null");
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!message || !message->content)
            return SDKERR_INVALID_ARGUMENT;
        // The message type and receiver are recorded but do not influence the result; only the
        // kind of meeting does.
        return call.state.chatStatus.isWebinarMeeting ? SDKERR_OK : SDKERR_WRONG_STATE;
    }
    const ChatStatus* GetChatStatus() override {
        InMeetingCall call("chat.GetChatStatus", "");
        // The pointer leads to the engine's own status rather than a copy, so later changes to
        // that status show through it.
        return call.code ? nullptr : &call.state.chatStatus;
    }
};

class RecordingController : public IMeetingRecordingController {
public:
    SDKError SetEvent(IMeetingRecordingCtrlEvent* listener) override {
        return RegisterListener("recording.SetEvent", listener);
    }
    SDKError AllowLocalRecording(unsigned int userId) override {
        return Check("recording.AllowLocalRecording", userId);
    }
    SDKError DisallowLocalRecording(unsigned int userId) override {
        return Check("recording.DisallowLocalRecording", userId);
    }
    SDKError CheckLocalRecordingSupport(unsigned int userId) override {
        return Check("recording.CheckLocalRecordingSupport", userId);
    }

private:
    // Shared by the three operations, which differ only in the recorded name; no permission is
    // stored. The target is checked before the caller's role, so a participant who is not host and
    // names themselves gets SDKERR_INVALID_ARGUMENT, not SDKERR_NO_PERMISSION.
    static SDKError Check(const char* operation, unsigned int userId) {
        InMeetingCall call(operation, Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        if (!user || user->myself)
            return SDKERR_INVALID_ARGUMENT;
        return call.SelfIsHost() ? SDKERR_OK : SDKERR_NO_PERMISSION;
    }
};

class ShareController : public IMeetingShareController {
public:
    SDKError SetEvent(IMeetingShareCtrlEvent* listener) override {
        return RegisterListener("share.SetEvent", listener);
    }
    SDKError StartMonitorShare() override { return SetSharing("share.StartMonitorShare", true); }
    SDKError StopShare() override { return SetSharing("share.StopShare", false); }
    bool IsSharing() override {
        InMeetingCall call("share.IsSharing", "");
        // A bool has no room for an error, so a call that fails, for example outside a meeting,
        // reads as not sharing.
        return call.code == SDKERR_OK && call.state.selfSharing;
    }

private:
    // Moves between sharing and not sharing. Asking for the current state is an error and raises
    // nothing: a second StartMonitorShare in a row returns SDKERR_WRONG_STATE, and the listener
    // hears of one start only.
    static SDKError SetSharing(const char* operation, bool share) {
        InMeetingCall call(operation, "");
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (call.state.selfSharing == share)
            return SDKERR_WRONG_STATE;
        call.state.selfSharing = share;
        // Copied into locals so that the event lambda holds plain values and no reference to call,
        // which ends with this method.
        unsigned int self = call.state.selfId;
        int status = share ? SHARING_SELF_STARTED : SHARING_SELF_STOPPED;
        call.engine.Raise<IMeetingShareCtrlEvent>(
            [status, self](IMeetingShareCtrlEvent& listener) { listener.onSharingStatus(status, self); });
        return SDKERR_OK;
    }
};

// Only registers a listener; this class raises no remote control events itself.
class RemoteController : public IMeetingRemoteController {
public:
    SDKError SetEvent(IMeetingRemoteCtrlEvent* listener) override {
        return RegisterListener("remote.SetEvent", listener);
    }
};

// The operations that change a webinar share the Webinar check and report success through an event
// as well as the return value. The two queries need no host role.
class WebinarController : public IMeetingWebinarController {
public:
    SDKError SetEvent(IMeetingWebinarCtrlEvent* listener) override {
        return RegisterListener("webinar.SetEvent", listener);
    }
    SDKError PromptAttendee2Panelist(unsigned int userId) override {
        return ChangeRole("webinar.PromptAttendee2Panelist", userId, USER_ROLE_PANELIST,
                          &IMeetingWebinarCtrlEvent::onPromptAttendee2PanelistResult);
    }
    SDKError DepromptPanelist2Attendee(unsigned int userId) override {
        return ChangeRole("webinar.DepromptPanelist2Attendee", userId, USER_ROLE_ATTENDEE,
                          &IMeetingWebinarCtrlEvent::onDepromptPanelist2AttendeeResult);
    }
    bool IsSupportAttendeeTalk() override {
        InMeetingCall call("webinar.IsSupportAttendeeTalk", "");
        // True in every webinar, since the only test is whether a webinar status is present.
        return call.code == SDKERR_OK && call.state.webinarStatus.has_value();
    }
    SDKError AllowAttendeeTalk(unsigned int userId) override {
        return SetTalk("webinar.AllowAttendeeTalk", userId, true);
    }
    SDKError DisallowAttendeeTalk(unsigned int userId) override {
        return SetTalk("webinar.DisallowAttendeeTalk", userId, false);
    }
    SDKError AllowPanelistStartVideo() override {
        return SetPanelistVideo("webinar.AllowPanelistStartVideo", true);
    }
    SDKError DisallowPanelistStartVideo() override {
        return SetPanelistVideo("webinar.DisallowPanelistStartVideo", false);
    }
    const WebinarMeetingStatus* GetWebinarMeetingStatus() override {
        InMeetingCall call("webinar.GetWebinarMeetingStatus", "");
        // The address is that of the value inside the engine's optional, so it must not be used
        // after that optional is reset.
        return call.code == SDKERR_OK && call.state.webinarStatus ? &*call.state.webinarStatus : nullptr;
    }

private:
    // Common precondition of the changing operations: a usable call, then a webinar, then the host
    // role. A host in an ordinary meeting therefore gets SDKERR_WRONG_STATE. SDKERR_OK is zero,
    // which lets callers write the check as a single if.
    static SDKError Webinar(InMeetingCall& call) {
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!call.state.webinarStatus)
            return SDKERR_WRONG_STATE;
        return call.SelfIsHost() ? SDKERR_OK : SDKERR_NO_PERMISSION;
    }
    // Promotion and demotion differ only in the role written and the listener method named by the
    // member pointer. The previous role is not compared, so promoting a panelist again succeeds
    // and raises the event again.
    static SDKError ChangeRole(const char* operation, unsigned int userId, int role,
                               void (IMeetingWebinarCtrlEvent::*event)(int)) {
        InMeetingCall call(operation, Describe(userId));
        if (SDKError code = Webinar(call))
            return code;
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        user->role = role;
        // The event carries SDKERR_OK in every case, because each failure has already returned
        // above without raising one.
        call.engine.Raise<IMeetingWebinarCtrlEvent>(
            [event](IMeetingWebinarCtrlEvent& listener) { (listener.*event)(SDKERR_OK); });
        return SDKERR_OK;
    }
    static SDKError SetTalk(const char* operation, unsigned int userId, bool canTalk) {
        InMeetingCall call(operation, Describe(userId));
        if (SDKError code = Webinar(call))
            return code;
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        user->allowTalk = canTalk;
        // Audio is on only when the user may talk and is not muted. Allowing a muted attendee
        // reports canTalk true and audioOn false; disallowing reports false for both. The mute
        // flag itself is untouched, so it counts again at the next allow.
        bool audioOn = canTalk && !user->audioMuted;
        call.engine.Raise<IMeetingWebinarCtrlEvent>(
            [userId, canTalk, audioOn](IMeetingWebinarCtrlEvent& listener) {
                listener.onAttendeeAudioStatusChange(userId, canTalk, audioOn);
            });
        return SDKERR_OK;
    }
    static SDKError SetPanelistVideo(const char* operation, bool allow) {
        InMeetingCall call(operation, "");
        if (SDKError code = Webinar(call))
            return code;
        // Written through the optional without a further test, which is valid only because Webinar
        // has confirmed that it holds a value.
        call.state.webinarStatus->allowPanelistStartVideo = allow;
        call.engine.Raise<IMeetingWebinarCtrlEvent>([allow](IMeetingWebinarCtrlEvent& listener) {
            if (allow)
                listener.onPanelistStartVideoAllowed();
            else
                listener.onPanelistStartVideoDisallowed();
        });
        return SDKERR_OK;
    }
};

class H323Helper : public IMeetingH323Helper {
    // A device is dialled by its IPv4 or IPv6 address; anything else cannot be reached.
    static bool IsIpAddress(const wchar_t* text) {
        if (!text || !*text)
            return false;
        std::string narrow;
        for (const wchar_t* ch = text; *ch; ++ch) {
            // Narrowing keeps only the low byte, so a character such as U+0131 would turn into
            // 0x31, the digit 1, and a text that is no address could pass as one.
            if (*ch > 0x7F)
                return false;
            narrow.push_back(static_cast<char>(*ch));
        }
        // Sized for the 16 bytes of an IPv6 address, which also holds the 4 bytes of IPv4. The
        // parsed bytes are discarded; only the return value matters.
        unsigned char address[sizeof(in6_addr)];
        return inet_pton(AF_INET, narrow.c_str(), address) == 1 ||
               inet_pton(AF_INET6, narrow.c_str(), address) == 1;
    }

public:
    SDKError SetEvent(IMeetingH323HelperEvent* listener) override {
        return RegisterListener("h323.SetEvent", listener);
    }
    SDKError CallOutH323(IH323Device* device) override {
        // Built before the call object because device may be null and must not be dereferenced in
        // that case.
        std::string arguments = device ? Describe(device->GetName()) + "," + Describe(device->GetIP()) + "," +
                                             std::to_string(device->GetDeviceType())
                                       : "null";
        InMeetingCall call("h323.CallOutH323", arguments);
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!device || !IsIpAddress(device->GetIP()))
            return SDKERR_INVALID_ARGUMENT;
        // Raises one event per scripted status, in order. An empty sequence raises none, and the
        // call still succeeds.
        for (int status : call.state.calloutSequence) {
            call.engine.Raise<IMeetingH323HelperEvent>(
                [status](IMeetingH323HelperEvent& listener) { listener.onCalloutStatusNotify(status); });
        }
        return SDKERR_OK;
    }
    SDKError CancelCallOutH323() override {
        InMeetingCall call("h323.CancelCallOutH323", "");
        // The call's own code is the whole result; no callout state is changed and no event is
        // raised.
        return static_cast<SDKError>(call.code);
    }
};

class UIController : public IMeetingUIController {
public:
    SDKError SetEvent(IMeetingUIControllerEvent* listener) override {
        return RegisterListener("ui.SetEvent", listener);
    }
    SDKError GetMeetingUIWnd(HWND& firstView, HWND& secondView) override {
        InMeetingCall call("ui.GetMeetingUIWnd", "");
        // Cleared before the code is tested, so a failed call leaves both handles null instead of
        // whatever the caller had in them.
        firstView = secondView = nullptr;
        if (call.code)
            return static_cast<SDKError>(call.code);
        firstView = call.state.meetingWindow;
        secondView = call.state.secondView;
        return SDKERR_OK;
    }
    SDKError SwitchToVideoWall() override { return Plain("ui.SwitchToVideoWall", ""); }
    SDKError SwitchToActiveSpeaker() override { return Plain("ui.SwitchToActiveSpeaker", ""); }
    SDKError ShowParticipantsListWnd(bool show) override {
        return Plain("ui.ShowParticipantsListWnd", Describe(show));
    }
    SDKError ShowChatDlg(bool show) override { return Plain("ui.ShowChatDlg", Describe(show)); }
    SDKError EnterFullScreen() override { return Plain("ui.EnterFullScreen", ""); }
    SDKError ExitFullScreen() override { return Plain("ui.ExitFullScreen", ""); }
    SDKError MoveFloatVideoWnd(int left, int top) override {
        return Plain("ui.MoveFloatVideoWnd", std::to_string(left) + "," + std::to_string(top));
    }
    SDKError ShowSharingToolbar(bool show) override {
        InMeetingCall call("ui.ShowSharingToolbar", Describe(show));
        // Unlike the other window commands, this one keeps its value in the options map, and only
        // when the call succeeded.
        if (call.code == SDKERR_OK)
            call.state.options["ui.ShowSharingToolbar"] = show;
        return static_cast<SDKError>(call.code);
    }

private:
    // For commands whose only outcome is the record and the call's code; nothing in the meeting
    // state changes.
    static SDKError Plain(const char* operation, std::string arguments) {
        InMeetingCall call(operation, std::move(arguments));
        return static_cast<SDKError>(call.code);
    }
};

class LiveStreamController : public IMeetingLiveStreamController {
public:
    SDKError SetEvent(IMeetingLiveStreamCtrlEvent* listener) override {
        return RegisterListener("livestream.SetEvent", listener);
    }
    SDKError StartLiveStreamWithSteamingURL(const wchar_t* streamingUrl, const wchar_t* streamKey,
                                            const wchar_t* broadcastUrl) override {
        // The stream key is a secret: the record shows only whether one was given.
        InMeetingCall call("livestream.StartLiveStreamWithSteamingURL",
                           Describe(streamingUrl) + "," + (streamKey && *streamKey ? "***" : "none") + "," +
                               Describe(broadcastUrl));
        if (call.code)
            return static_cast<SDKError>(call.code);
        // Address and key must both be non-empty. The broadcast address is recorded but not
        // checked, so it may be null.
        if (!streamingUrl || !*streamingUrl || !streamKey || !*streamKey)
            return SDKERR_INVALID_ARGUMENT;
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // The status is only read. Starting does not set it to in progress, so a second start is
        // refused only once the status has been changed elsewhere.
        return call.state.liveStreamStatus == LIVE_STREAM_IN_PROGRESS ? SDKERR_WRONG_STATE : SDKERR_OK;
    }
    SDKError StopLiveStream() override {
        InMeetingCall call("livestream.StopLiveStream", "");
        if (call.code)
            return static_cast<SDKError>(call.code);
        // The reverse of the start condition: there must be a stream in progress, and the status
        // is again left as it is.
        return call.state.liveStreamStatus == LIVE_STREAM_IN_PROGRESS ? SDKERR_OK : SDKERR_WRONG_STATE;
    }
    int GetCurrentLiveStreamStatus() override {
        InMeetingCall call("livestream.GetCurrentLiveStreamStatus", "");
        return call.code ? LIVE_STREAM_NONE : call.state.liveStreamStatus;
    }
};

// Each setter stores its flag under its full operation name. No meeting or initialisation is
// required, so options can be set before joining.
class Configuration : public IMeetingConfiguration {
public:
    SDKError SetEvent(IMeetingConfigurationEvent* listener) override {
        return RegisterListener("configuration.SetEvent", listener);
    }
    void EnableInviteButtonOnMeetingUI(bool enable) override {
        Set("configuration.EnableInviteButtonOnMeetingUI", enable);
    }
    void EnableAutoEndOtherMeetingWhenStartMeeting(bool enable) override {
        Set("configuration.EnableAutoEndOtherMeetingWhenStartMeeting", enable);
    }
    void EnableLeaveMeetingConfirmation(bool enable) override {
        Set("configuration.EnableLeaveMeetingConfirmation", enable);
    }
    void EnableEnterAndExitFullScreenButton(bool enable) override {
        Set("configuration.EnableEnterAndExitFullScreenButton", enable);
    }
    void ShowMeetingIdInTitle(bool show) override { Set("configuration.ShowMeetingIdInTitle", show); }
    void HideMeetingWindowOnMinimise(bool hide) override {
        Set("configuration.HideMeetingWindowOnMinimise", hide);
    }
    void EnableApproveRemoteControlDialog(bool enable) override {
        Set("configuration.EnableApproveRemoteControlDialog", enable);
    }
    void RedirectClickInviteButton(bool redirect) override {
        Set("configuration.RedirectClickInviteButton", redirect);
    }
    void RedirectClickEndMeetingButton(bool redirect) override {
        Set("configuration.RedirectClickEndMeetingButton", redirect);
    }

private:
    static void Set(const char* option, bool value) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        // The setters return nothing, so a non-zero code is dropped here and the option keeps its
        // previous value. The "configuration." prefix keeps these keys apart from
        // "ui.ShowSharingToolbar" in the same map.
        if (engine.Record(option, Describe(value)) == SDKERR_OK)
            engine.state.options[option] = value;
    }
};

// Keeps a single on/off flag, which lives in the engine itself and not in its EngineState.
class UIHooker : public IUIHooker {
public:
    SDKError SetEvent(IUIHookerEvent* listener) override {
        return RegisterListener("hooker.SetEvent", listener);
    }
    SDKError Start() override { return SetHooking("hooker.Start", true); }
    bool IsHooking() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("hooker.IsHooking");
        return engine.hooking;
    }
    SDKError Pause() override { return SetHooking("hooker.Pause", false); }
    SDKError Stop() override { return SetHooking("hooker.Stop", false); }

private:
    // Start sets the flag, while Pause and Stop both clear it, so IsHooking cannot tell a pause
    // from a stop. Repeating an operation is not an error, but the engine must be initialised.
    static SDKError SetHooking(const char* operation, bool hooking) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record(operation))
            return static_cast<SDKError>(code);
        if (!engine.state.initialised)
            return SDKERR_NOT_INITIALISED;
        engine.hooking = hooking;
        return SDKERR_OK;
    }
};

}  // namespace

// Each accessor below returns the same function-local static on every call, created at the first
// one. C++ makes that creation thread-safe, and callers must not delete the pointer.
IMeetingChatController* ChatControllerObject() {
    static ChatController controller;
    return &controller;
}
IMeetingRecordingController* RecordingControllerObject() {
    static RecordingController controller;
    return &controller;
}
IMeetingShareController* ShareControllerObject() {
    static ShareController controller;
    return &controller;
}
IMeetingRemoteController* RemoteControllerObject() {
    static RemoteController controller;
    return &controller;
}
IMeetingWebinarController* WebinarControllerObject() {
    static WebinarController controller;
    return &controller;
}
IMeetingH323Helper* H323HelperObject() {
    static H323Helper helper;
    return &helper;
}
IMeetingUIController* UIControllerObject() {
    static UIController controller;
    return &controller;
}
IMeetingLiveStreamController* LiveStreamControllerObject() {
    static LiveStreamController controller;
    return &controller;
}
IMeetingConfiguration* ConfigurationObject() {
    static Configuration configuration;
    return &configuration;
}
IUIHooker* UIHookerObject() {
    static UIHooker hooker;
    return &hooker;
}

}  // namespace HLVSDK::detail
