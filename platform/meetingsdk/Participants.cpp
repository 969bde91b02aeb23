// Participants, the waiting room, audio and video: operations change the people of the
// running meeting and report the change as the engine's events. User id 0 answers as this
// client; an unknown user id is an invalid argument.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// A fixed pair of user id and status, created for one notification by RaiseAudioStatuses.
class AudioStatusItem : public IUserAudioStatus {
public:
    AudioStatusItem(unsigned int id, int status) : id_(id), status_(status) {}
    unsigned int GetUserId() override { return id_; }
    int GetStatus() override { return status_; }

private:
    unsigned int id_;
    int status_;
};

}  // namespace

// Reports several changes in one event. The statuses are copied into the callback, and the items
// the listener sees are built inside it, so they last until the listener returns and no longer.
void RaiseAudioStatuses(Engine& engine, std::vector<std::pair<unsigned int, int>> statuses) {
    engine.Raise<IMeetingAudioCtrlEvent>([statuses](IMeetingAudioCtrlEvent& listener) {
        // This vector owns the items while the other holds the plain pointers the list needs. As
        // the items are allocated separately, their addresses stay valid when the vector grows.
        std::vector<std::unique_ptr<AudioStatusItem>> items;
        std::vector<IUserAudioStatus*> pointers;
        for (auto [id, status] : statuses) {
            items.push_back(std::make_unique<AudioStatusItem>(id, status));
            pointers.push_back(items.back().get());
        }
        ListSnapshot<IUserAudioStatus*> list(pointers);
        listener.onUserAudioStatusChange(&list, L"");
    });
}

namespace {

// A kept list of the ids of `people` (the meeting's or the waiting room's), in id order.
IList<unsigned int>* KeepIds(InMeetingCall& call, const std::map<unsigned int, UserState>& people) {
    std::vector<unsigned int> ids;
    for (const auto& entry : people)
        ids.push_back(entry.first);
    // The engine takes ownership of the list, which is why a plain pointer can be returned. It is
    // a copy of the ids: people who come or go later do not change it.
    return call.engine.Keep(std::make_unique<ListSnapshot<unsigned int>>(std::move(ids)));
}

// Shared by muting and unmuting. User id 0 means everyone except this client here, and needs the
// host; it does not stand for this client as it does in User(). To mute itself, a client passes
// its own id.
SDKError SetAudio(const char* operation, unsigned int userId, bool mute, bool allowUnmuteBySelf) {
    InMeetingCall call(operation, Describe(userId) + (mute ? "," + Describe(allowUnmuteBySelf) : ""));
    if (call.code)
        return static_cast<SDKError>(call.code);
    std::vector<std::pair<unsigned int, int>> changed;
    if (userId == 0) {
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // Participants lose the right to unmute in one case: a mute of everyone with
        // allowUnmuteBySelf false. Unmuting everyone gives it back, and a change to a single user
        // leaves it alone.
        call.state.participantsMayUnmute = !mute || allowUnmuteBySelf;
        for (auto& [id, user] : call.state.users) {
            if (user.myself)
                continue;
            user.audioMuted = mute;
            changed.emplace_back(id,
                                 mute ? AUDIO_STATUS_MUTED_ALL_BY_HOST : AUDIO_STATUS_UNMUTED_ALL_BY_HOST);
        }
    } else {
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        // People may change their own audio; changing somebody else's needs the host.
        if (!user->myself && !call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        user->audioMuted = mute;
        // The status tells who acted: a client muting itself reports AUDIO_STATUS_MUTED, a host
        // muting user 17 reports AUDIO_STATUS_MUTED_BY_HOST.
        int status = user->myself ? (mute ? AUDIO_STATUS_MUTED : AUDIO_STATUS_UNMUTED)
                                  : (mute ? AUDIO_STATUS_MUTED_BY_HOST : AUDIO_STATUS_UNMUTED_BY_HOST);
        changed.emplace_back(user->id, status);
    }
    // A host who is alone and mutes everyone changes nobody, so no event goes out, yet the call
    // succeeds.
    if (!changed.empty())
        RaiseAudioStatuses(call.engine, std::move(changed));
    return SDKERR_OK;
}

class AudioController : public IMeetingAudioController {
public:
    SDKError SetEvent(IMeetingAudioCtrlEvent* listener) override {
        return RegisterListener("audio.SetEvent", listener);
    }
    SDKError MuteAudio(unsigned int userId, bool allowUnmuteBySelf) override {
        return SetAudio("audio.MuteAudio", userId, true, allowUnmuteBySelf);
    }
    SDKError UnMuteAudio(unsigned int userId) override {
        // The last argument has no effect when unmuting; SetAudio reads it just for mutes.
        return SetAudio("audio.UnMuteAudio", userId, false, true);
    }
    // Changes no state and raises no event; the result tells whether the call was accepted.
    // LeaveVoip does the same.
    SDKError JoinVoip() override {
        InMeetingCall call("audio.JoinVoip", "");
        return static_cast<SDKError>(call.code);
    }
    SDKError LeaveVoip() override {
        InMeetingCall call("audio.LeaveVoip", "");
        return static_cast<SDKError>(call.code);
    }
    // A refused call answers false, whatever the stored flag says, because a bool cannot carry the
    // error.
    bool CanUnMuteBySelf() override {
        InMeetingCall call("audio.CanUnMuteBySelf", "");
        return call.code == SDKERR_OK && call.state.participantsMayUnmute;
    }
    // Stored for later reading. EnterMeeting does not reset it, so the setting carries over to the
    // next meeting.
    SDKError EnableMuteOnEntry(bool enable) override {
        InMeetingCall call("audio.EnableMuteOnEntry", Describe(enable));
        if (call.code == SDKERR_OK)
            call.state.muteOnEntry = enable;
        return static_cast<SDKError>(call.code);
    }
    bool IsMuteOnEntryEnabled() override {
        InMeetingCall call("audio.IsMuteOnEntryEnabled", "");
        return call.code == SDKERR_OK && call.state.muteOnEntry;
    }
    SDKError EnablePlayChimeWhenEnterOrExit(bool enable) override {
        InMeetingCall call("audio.EnablePlayChimeWhenEnterOrExit", Describe(enable));
        if (call.code == SDKERR_OK)
            call.state.chimeOnEntryExit = enable;
        return static_cast<SDKError>(call.code);
    }
};

class VideoController : public IMeetingVideoController {
public:
    SDKError SetEvent(IMeetingVideoCtrlEvent* listener) override {
        return RegisterListener("video.SetEvent", listener);
    }
    // User id 0 resolves to this client in SetVideo, so no host permission is needed for one's own
    // video.
    SDKError MuteVideo() override { return SetVideo("video.MuteVideo", 0, false); }
    SDKError UnmuteVideo() override { return SetVideo("video.UnmuteVideo", 0, true); }
    SDKError StopAttendeeVideo(unsigned int userId) override {
        return SetVideo("video.StopAttendeeVideo", userId, false);
    }
    // Checks the request without changing the user's video or raising an event. An unknown id is
    // reported before a missing permission.
    SDKError AskAttendeeToStartVideo(unsigned int userId) override {
        InMeetingCall call("video.AskAttendeeToStartVideo", Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!call.User(userId))
            return SDKERR_INVALID_ARGUMENT;
        return call.SelfIsHost() ? SDKERR_OK : SDKERR_NO_PERMISSION;
    }
    SDKError SpotlightVideo(bool on, unsigned int userId) override {
        InMeetingCall call("video.SpotlightVideo", Describe(on) + "," + Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // Takes the id from the entry, so that a call with 0 stores and reports this client's real
        // id.
        unsigned int id = user->id;
        // Switching on replaces the previous spotlight, while switching off clears it just for the
        // user who holds it. With user 17 in the spotlight, switching off 18 leaves 17 there, but
        // the event for 18 is still raised.
        if (on)
            call.state.spotlightUser = static_cast<int>(id);
        else if (call.state.spotlightUser == static_cast<int>(id))
            call.state.spotlightUser = -1;
        call.engine.Raise<IMeetingVideoCtrlEvent>([on, id](IMeetingVideoCtrlEvent& listener) {
            listener.onSpotlightVideoChangeNotification(on, id);
        });
        return SDKERR_OK;
    }

private:
    // Shared by the own-video calls and StopAttendeeVideo. The event is raised even if the video
    // already was in the requested state.
    static SDKError SetVideo(const char* operation, unsigned int userId, bool on) {
        InMeetingCall call(operation, userId ? Describe(userId) : "");
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        if (!user->myself && !call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        user->videoOn = on;
        unsigned int id = user->id;
        // Just the off case depends on whose video it is: one's own reports VIDEO_STATUS_OFF,
        // somebody else's VIDEO_STATUS_STOPPED_BY_HOST.
        int status = on ? VIDEO_STATUS_ON : (user->myself ? VIDEO_STATUS_OFF : VIDEO_STATUS_STOPPED_BY_HOST);
        call.engine.Raise<IMeetingVideoCtrlEvent>(
            [id, status](IMeetingVideoCtrlEvent& listener) { listener.onUserVideoStatusChange(id, status); });
        return SDKERR_OK;
    }
};

class ParticipantsController : public IMeetingParticipantsController {
public:
    SDKError SetEvent(IMeetingParticipantsCtrlEvent* listener) override {
        return RegisterListener("participants.SetEvent", listener);
    }
    IList<unsigned int>* GetParticipantsList() override {
        InMeetingCall call("participants.GetParticipantsList", "");
        return call.code ? nullptr : KeepIds(call, call.state.users);
    }
    IUserInfo* GetUserByUserID(unsigned int userId) override {
        InMeetingCall call("participants.GetUserByUserID", Describe(userId));
        UserState* user = call.code ? nullptr : call.User(userId);
        // The snapshot copies the user, so later changes such as a new name do not show in it. The
        // engine keeps it and the caller must not delete it.
        return user ? call.engine.Keep(std::make_unique<UserInfoSnapshot>(*user)) : nullptr;
    }
    SDKError MakeHost(unsigned int userId) override {
        InMeetingCall call("participants.MakeHost", Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        // Also refuses id 0, which resolves to this client.
        if (!user || user->myself)
            return SDKERR_INVALID_ARGUMENT;
        // Used without a null check: it relies on this client having an entry during a meeting.
        // ExpelUser protects that by refusing to remove it.
        UserState* self = call.User(0);
        if (!self->host)
            return SDKERR_NO_PERMISSION;
        // The host role moves rather than being shared. Flag and role are changed together on both
        // users, since permission checks read the flag.
        self->host = false;
        self->role = USER_ROLE_ATTENDEE;
        user->host = true;
        user->role = USER_ROLE_HOST;
        unsigned int id = user->id;
        call.engine.Raise<IMeetingParticipantsCtrlEvent>(
            [id](IMeetingParticipantsCtrlEvent& listener) { listener.onHostChangeNotification(id); });
        return SDKERR_OK;
    }
    SDKError ExpelUser(unsigned int userId) override {
        InMeetingCall call("participants.ExpelUser", Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        if (!user || user->myself)
            return SDKERR_INVALID_ARGUMENT;
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // Copied before the erase, which destroys the entry that user points to.
        unsigned int id = user->id;
        call.state.users.erase(id);
        call.engine.Raise<IMeetingParticipantsCtrlEvent>([id](IMeetingParticipantsCtrlEvent& listener) {
            // Built inside the callback, so the listener may use the list just until it returns.
            ListSnapshot<unsigned int> list({id});
            listener.onUserLeft(&list, L"");
        });
        return SDKERR_OK;
    }
    SDKError ChangeUserName(unsigned int userId, const wchar_t* name, bool saveName) override {
        InMeetingCall call("participants.ChangeUserName",
                           Describe(userId) + "," + Describe(name) + "," + Describe(saveName));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        // An empty name is refused like a null one, so a rename cannot leave a user nameless. The
        // saveName flag is recorded and has no further effect here.
        if (!user || !name || !*name)
            return SDKERR_INVALID_ARGUMENT;
        if (!user->myself && !call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        user->name = name;
        unsigned int id = user->id;
        // The callback gets its own copy, as the caller's text need not outlive this call.
        std::wstring newName = name;
        call.engine.Raise<IMeetingParticipantsCtrlEvent>(
            [id, newName](IMeetingParticipantsCtrlEvent& listener) {
                listener.onUserNameChanged(id, newName.c_str());
            });
        return SDKERR_OK;
    }
    // Raises the event even if the hand was already down, unlike LowerAllHands, which skips such
    // users.
    SDKError LowerHand(unsigned int userId) override {
        InMeetingCall call("participants.LowerHand", Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        UserState* user = call.User(userId);
        if (!user)
            return SDKERR_INVALID_ARGUMENT;
        if (!user->myself && !call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        RaiseHand(call, *user, false);
        return SDKERR_OK;
    }
    SDKError LowerAllHands() override {
        InMeetingCall call("participants.LowerAllHands", "");
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // One event per raised hand, in ascending id order because the users are kept in a map.
        for (auto& entry : call.state.users) {
            if (entry.second.handRaised)
                RaiseHand(call, entry.second, false);
        }
        return SDKERR_OK;
    }
    SDKError RaiseHand() override {
        InMeetingCall call("participants.RaiseHand", "");
        if (call.code)
            return static_cast<SDKError>(call.code);
        RaiseHand(call, *call.User(0), true);
        return SDKERR_OK;
    }

private:
    // The step common to raising and lowering; permission is checked by the callers. It captures
    // the id and not the user, whose entry may be gone by the time the listener runs.
    static void RaiseHand(InMeetingCall& call, UserState& user, bool raised) {
        user.handRaised = raised;
        unsigned int id = user.id;
        call.engine.Raise<IMeetingParticipantsCtrlEvent>(
            [id, raised](IMeetingParticipantsCtrlEvent& listener) {
                // The listener's first argument tells whether the hand was lowered, hence the
                // inversion: raising passes false.
                listener.onLowOrRaiseHandStatusChanged(!raised, id);
            });
    }
};

class WaitingRoomController : public IMeetingWaitingRoomController {
public:
    SDKError SetEvent(IMeetingWaitingRoomEvent* listener) override {
        return RegisterListener("waitingroom.SetEvent", listener);
    }
    IList<unsigned int>* GetWaitingRoomList() override {
        InMeetingCall call("waitingroom.GetWaitingRoomList", "");
        return call.code ? nullptr : KeepIds(call, call.state.waiting);
    }
    IUserInfo* GetWaitingRoomUserInfoByID(unsigned int userId) override {
        InMeetingCall call("waitingroom.GetWaitingRoomUserInfoByID", Describe(userId));
        if (call.code)
            return nullptr;
        // Looks in the waiting list directly, so id 0 does not stand for this client here and
        // people already in the meeting are not found.
        auto found = call.state.waiting.find(userId);
        if (found == call.state.waiting.end())
            return nullptr;
        return call.engine.Keep(std::make_unique<UserInfoSnapshot>(found->second));
    }
    SDKError AdmitToMeeting(unsigned int userId) override {
        InMeetingCall call("waitingroom.AdmitToMeeting", Describe(userId));
        if (call.code)
            return static_cast<SDKError>(call.code);
        auto found = call.state.waiting.find(userId);
        if (found == call.state.waiting.end())
            return SDKERR_INVALID_ARGUMENT;
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        // The user must be copied into the meeting before the erase, which invalidates the
        // iterator. Name and other details move along unchanged.
        call.state.users[userId] = found->second;
        call.state.waiting.erase(found);
        // One admission is two events for two listeners: the waiting room's departure is raised
        // first, then the meeting's arrival.
        call.engine.Raise<IMeetingWaitingRoomEvent>(
            [userId](IMeetingWaitingRoomEvent& listener) { listener.onWatingRoomUserLeft(userId); });
        call.engine.Raise<IMeetingParticipantsCtrlEvent>([userId](IMeetingParticipantsCtrlEvent& listener) {
            ListSnapshot<unsigned int> list({userId});
            listener.onUserJoin(&list, L"");
        });
        return SDKERR_OK;
    }
};

}  // namespace

// The controllers are function-local statics, created on the first request and shared by later
// ones. They have no fields, so what changes between meetings lives in the engine state and the
// same pointer stays usable.
IMeetingAudioController* AudioControllerObject() {
    static AudioController controller;
    return &controller;
}
IMeetingVideoController* VideoControllerObject() {
    static VideoController controller;
    return &controller;
}
IMeetingParticipantsController* ParticipantsControllerObject() {
    static ParticipantsController controller;
    return &controller;
}
IMeetingWaitingRoomController* WaitingRoomControllerObject() {
    static WaitingRoomController controller;
    return &controller;
}

}  // namespace HLVSDK::detail
