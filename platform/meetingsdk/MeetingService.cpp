// The meeting service: a join or start runs the scripted status sequence (by default
// connecting, then in the meeting); leaving or ending reports the end. The status that a query
// answers changes when its event is delivered, so a listener always sees the status it is told.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// Runs the callback on the engine state while holding the engine mutex. The callback must not lock
// that mutex again, because std::mutex is not recursive. A c_str() pointer returned this way
// outlives the lock and points into the state's own string, so it goes stale once that text
// changes, for example when LeaveMeeting clears it.
template <class F>
auto ReadState(F read) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    return read(engine.state);
}

// A live view with no data of its own: its getters read the current state at the moment of the
// call. One object can therefore serve successive meetings, and after LeaveMeeting it answers
// number 0 and empty texts.
class MeetingInfo : public IMeetingInfo {
public:
    uint64_t GetMeetingNumber() override {
        return ReadState([](EngineState& s) { return s.meetingNumber; });
    }
    const wchar_t* GetMeetingId() override {
        return ReadState([](EngineState& s) { return s.meetingId.c_str(); });
    }
    const wchar_t* GetMeetingTopic() override {
        return ReadState([](EngineState& s) { return s.meetingTopic.c_str(); });
    }
    const wchar_t* GetMeetingPassword() override {
        return ReadState([](EngineState& s) { return s.meetingPassword.c_str(); });
    }
};

// GetMeetingInfo hands out the address of this one object, so callers must not delete it.
MeetingInfo meetingInfo;

// The two statuses that make PostStatusSequence call EnterMeeting. A resumed meeting counts too;
// EnterMeeting then finds selfId already set and keeps the existing people.
bool IsEntryStatus(int status) {
    return status == MEETING_STATUS_IN_MEETING || status == MEETING_STATUS_IN_MEETING_RESUMED;
}

class MeetingService : public IMeetingService {
public:
    SDKError SetEvent(IMeetingServiceEvent* listener) override {
        return RegisterListener("meeting.SetEvent", listener);
    }

    SDKError Join(const JoinParam& param) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        // A null and an empty password both count as none. The record gets "***" in place of the
        // text.
        bool hasPassword = param.password && *param.password;
        int code = engine.Record(
            "meeting.Join", std::to_string(param.userType) + "," + std::to_string(param.meetingNumber) + "," +
                                Describe(param.displayName) + "," + (hasPassword ? "***" : "none") + "," +
                                Describe(param.videoOff) + "," + Describe(param.audioOff));
        if (code)
            return static_cast<SDKError>(code);
        // The texts are copied into the attempt because the caller's pointers need not outlive
        // this call, while EnterMeeting reads them later, when the entry status is delivered.
        LastJoinState join;
        join.userType = param.userType;
        join.meetingNumber = param.meetingNumber;
        // A null display name becomes an empty one, which EnterMeeting replaces with the account
        // name.
        join.displayName = param.displayName ? param.displayName : L"";
        if (param.password)
            join.password = param.password;
        join.videoOff = param.videoOff;
        join.audioOff = param.audioOff;
        return BeginAttempt(engine, std::move(join));
    }

    // A start brings no display name or password: EnterMeeting takes the account name and derives
    // the password from the meeting number. Number 0 passes here, since BeginAttempt refuses it
    // just for joins.
    SDKError Start(const StartParam& param) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        int code = engine.Record("meeting.Start",
                                 std::to_string(param.userType) + "," + std::to_string(param.meetingNumber) +
                                     "," + Describe(param.videoOff) + "," + Describe(param.audioOff));
        if (code)
            return static_cast<SDKError>(code);
        LastJoinState start;
        start.start = true;
        start.userType = param.userType;
        start.meetingNumber = param.meetingNumber;
        start.videoOff = param.videoOff;
        start.audioOff = param.audioOff;
        return BeginAttempt(engine, std::move(start));
    }

    // Queues the end instead of performing it. The people and the meeting's texts stay readable
    // until MEETING_STATUS_ENDED is delivered and LeaveMeeting clears them.
    SDKError Leave(bool endForEveryone) override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record("meeting.Leave", Describe(endForEveryone)))
            return static_cast<SDKError>(code);
        EngineState& state = engine.state;
        if (!engine.InMeeting())
            return SDKERR_WRONG_STATE;
        // Ending for everyone needs the host flag on this client's own entry, and a missing entry
        // is refused as well. Leaving alone needs no permission.
        auto self = state.users.find(state.selfId);
        if (endForEveryone && (self == state.users.end() || !self->second.host))
            return SDKERR_NO_PERMISSION;
        PostStatusSequence(engine,
                           {{MEETING_STATUS_DISCONNECTING, 0}, {MEETING_STATUS_ENDED, MEETING_END_SELF}});
        return SDKERR_OK;
    }

    // Answers the last delivered status, so right after a successful Join it is still the old one.
    // The result of Record is ignored because the return value has no room for an error code.
    int GetMeetingStatus() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("meeting.GetMeetingStatus");
        return engine.state.status;
    }

    IMeetingInfo* GetMeetingInfo() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("meeting.GetMeetingInfo");
        return engine.InMeeting() && !engine.Missing("meetinginfo") ? &meetingInfo : nullptr;
    }

    SDKError LockMeeting() override { return SetLocked("meeting.LockMeeting", true); }
    SDKError UnlockMeeting() override { return SetLocked("meeting.UnlockMeeting", false); }

    bool IsMeetingLocked() override {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record("meeting.IsMeetingLocked");
        return engine.state.locked;
    }

    // The kind passed to Quality is an index into state.quality: 0 sharing, 1 video, 2 audio.
    // Whoever fills that array must use the same order.
    int GetSharingConnQuality(bool sending) override {
        return Quality("meeting.GetSharingConnQuality", 0, sending);
    }
    int GetVideoConnQuality(bool sending) override {
        return Quality("meeting.GetVideoConnQuality", 1, sending);
    }
    int GetAudioConnQuality(bool sending) override {
        return Quality("meeting.GetAudioConnQuality", 2, sending);
    }

    // The object is fetched as an argument, before Get takes the lock, so the object functions run
    // without the engine mutex held. Get does not check for a running meeting; a listener can be
    // registered before joining.
    IMeetingAudioController* GetAudioController() override { return Get("audio", AudioControllerObject()); }
    IMeetingChatController* GetChatController() override { return Get("chat", ChatControllerObject()); }
    IMeetingParticipantsController* GetParticipantsController() override {
        return Get("participants", ParticipantsControllerObject());
    }
    IMeetingRecordingController* GetRecordingController() override {
        return Get("recording", RecordingControllerObject());
    }
    IMeetingRemoteController* GetRemoteController() override {
        return Get("remote", RemoteControllerObject());
    }
    IMeetingShareController* GetShareController() override { return Get("share", ShareControllerObject()); }
    IMeetingVideoController* GetVideoController() override { return Get("video", VideoControllerObject()); }
    IMeetingH323Helper* GetH323Helper() override { return Get("h323", H323HelperObject()); }
    IMeetingUIController* GetUIController() override { return Get("ui", UIControllerObject()); }
    IMeetingWebinarController* GetWebinarController() override {
        return Get("webinar", WebinarControllerObject());
    }
    IMeetingQAController* GetQAController() override { return Get("qa", QAControllerObject()); }
    IMeetingLiveStreamController* GetLiveStreamController() override {
        return Get("livestream", LiveStreamControllerObject());
    }
    IMeetingWaitingRoomController* GetWaitingRoomController() override {
        return Get("waitingroom", WaitingRoomControllerObject());
    }
    IMeetingConfiguration* GetMeetingConfiguration() override {
        return Get("configuration", ConfigurationObject());
    }

private:
    // Shared end of Join and Start; the caller must hold the engine mutex. The first failing check
    // decides the error: an uninitialised engine asked to join number 0 answers
    // SDKERR_NOT_INITIALISED, not SDKERR_INVALID_ARGUMENT.
    static SDKError BeginAttempt(Engine& engine, LastJoinState attempt) {
        EngineState& state = engine.state;
        if (!state.initialised || !state.meetingServiceCreated)
            return SDKERR_NOT_INITIALISED;
        if (!state.authenticated)
            return SDKERR_NOT_AUTHENTICATED;
        if (attempt.userType == USER_TYPE_SIGNED_IN && state.loginStatus != LOGIN_SUCCESS)
            return SDKERR_NO_PERMISSION;
        if (!attempt.start && attempt.meetingNumber == 0)
            return SDKERR_INVALID_ARGUMENT;
        // The pending flag covers the gap between accepting an attempt and its entry, failure or
        // end. The status has not caught up yet in that gap, and a second attempt would overwrite
        // lastJoin.
        if (engine.InMeeting() || state.attemptPending)
            return SDKERR_WRONG_STATE;
        // Must be stored before the sequence is posted, because EnterMeeting builds the meeting
        // from it.
        state.lastJoin = std::move(attempt);
        state.attemptPending = true;
        // The counter is raised first and the new number tags these events. If attempt 3 still has
        // events queued when attempt 4 begins, they no longer match and are dropped. The sequence
        // is passed by value, so a later change to joinSequence does not affect this attempt.
        PostStatusSequence(engine, state.joinSequence, ++state.attempt);
        return SDKERR_OK;
    }

    // The lock flag changes at once and no event is raised here. EnterMeeting resets it for the
    // next meeting.
    static SDKError SetLocked(const char* operation, bool locked) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (int code = engine.Record(operation))
            return static_cast<SDKError>(code);
        if (!engine.InMeeting())
            return SDKERR_WRONG_STATE;
        engine.state.locked = locked;
        return SDKERR_OK;
    }

    // The direction goes into the record but does not select the value: sending and receiving
    // answer the same entry.
    static int Quality(const char* operation, int kind, bool sending) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.Record(operation, Describe(sending));
        return engine.InMeeting() ? engine.state.quality[kind] : CONNECTION_QUALITY_UNKNOWN;
    }

    template <class Object>
    static Object* Get(const char* name, Object* object) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        return engine.Missing(name) ? nullptr : object;
    }
};

}  // namespace

IMeetingService* MeetingServiceObject() {
    static MeetingService service;
    return &service;
}

// Builds the running meeting from lastJoin; the caller must hold the engine mutex. A nonzero
// selfId means the meeting is already set up, so a repeated entry status changes nothing. For that
// reason nextUserId must not hand out 0.
void EnterMeeting(EngineState& state) {
    if (state.selfId != 0)
        return;
    const LastJoinState& attempt = state.lastJoin;
    // The instant-number counter advances just when the attempt has no number.
    state.meetingNumber = attempt.meetingNumber ? attempt.meetingNumber : state.nextInstantNumber++;
    // Reads nextUserId before it is advanced below, so the last part equals this client's user id:
    // number 123456789 with next id 16 gives "hlv-123456789-16". Joining the same number again
    // yields another id as the counter moves on.
    state.meetingId =
        L"hlv-" + std::to_wstring(state.meetingNumber) + L"-" + std::to_wstring(state.nextUserId);
    state.meetingTopic = attempt.start ? L"Meeting of " + state.accountName : L"";
    // A started meeting's password is its number modulo 1000000, without leading zeros: 1234000567
    // gives "567". A join keeps the password it was given, or "" if none.
    state.meetingPassword =
        attempt.start ? std::to_wstring(state.meetingNumber % 1000000) : attempt.password.value_or(L"");
    UserState self;
    self.id = state.selfId = state.nextUserId++;
    self.name = attempt.displayName.empty() ? state.accountName : attempt.displayName;
    self.myself = true;
    self.host = attempt.start;
    self.role = attempt.start ? USER_ROLE_HOST : USER_ROLE_ATTENDEE;
    // The attempt's own flags and the stored join settings add up: either one is enough to mute
    // the microphone or keep the video off.
    self.audioMuted = attempt.audioOff || state.muteMicWhenJoin;
    self.videoOn = !(attempt.videoOff || state.videoOffWhenJoin);
    state.users[self.id] = self;
    // LeaveMeeting does not touch these values, so resetting them here keeps a new meeting from
    // inheriting them. A spotlight of -1 means nobody.
    state.locked = false;
    state.participantsMayUnmute = true;
    state.spotlightUser = -1;
    state.selfSharing = false;
    state.liveStreamStatus = LIVE_STREAM_NONE;
    CreateMeetingWindows(state);
}

// Also runs for a failed attempt, when there may be nothing to clear. Resetting selfId is what
// lets the next EnterMeeting build a new meeting. The caller holds the engine mutex.
void LeaveMeeting(EngineState& state) {
    state.users.clear();
    state.waiting.clear();
    state.selfId = 0;
    state.meetingNumber = 0;
    state.meetingId.clear();
    state.meetingTopic.clear();
    state.meetingPassword.clear();
    state.questions.clear();
    state.answers.clear();
    // The windows go while hooking still runs, so their destruction is reported.
    DestroyMeetingWindows(state);
    Engine::Instance().hooking = false;
}

// Posts one task per status. BeginAttempt and Leave call this with the engine mutex held and the
// tasks lock it themselves, so Post must neither take that mutex nor run a task inline.
void PostStatusSequence(Engine& engine, std::vector<std::pair<int, int>> sequence, int attempt) {
    for (auto [status, result] : sequence) {
        // The bindings are captured through initialisers because a structured binding cannot be
        // captured by plain name before C++20.
        engine.Post([&engine, status = status, result = result, attempt] {
            IMeetingServiceEvent* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                EngineState& state = engine.state;
                // Drops events of an attempt that a newer one has replaced; 0 marks a sequence
                // that belongs to no attempt and skips the check.
                if (attempt != 0 && attempt != state.attempt)
                    return;
                // The status and the people change under one lock, before the listener hears of
                // it, so no query sees the new status with the old people.
                state.status = status;
                if (IsEntryStatus(status)) {
                    state.attemptPending = false;
                    EnterMeeting(state);
                } else if (status == MEETING_STATUS_FAILED || status == MEETING_STATUS_ENDED) {
                    state.attemptPending = false;
                    LeaveMeeting(state);
                }
                // Looked up at delivery, not when posting, so a listener replaced or removed in
                // between is respected.
                listener = std::get<IMeetingServiceEvent*>(state.listeners);
            }
            WriteEngineLog("meeting status " + std::to_string(status) + " result " + std::to_string(result));
            // Called after the lock is released: a listener that calls back, for example
            // GetMeetingStatus, would otherwise deadlock.
            if (listener)
                listener->onMeetingStatusChanged(status, result);
        });
    }
}

}  // namespace HLVSDK::detail
