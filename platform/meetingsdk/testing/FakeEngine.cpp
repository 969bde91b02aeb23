/*
 * Lets a test script the engine, play the other side of a meeting and look at what the client did.
 * Nearly every function goes through Locked, which runs a small piece of work on the shared
 * EngineState under the engine's mutex. Functions that act for other people first change the state
 * and then queue an event with Raise or Post, so a listener hears of a change already made.
 * Readers return copies and leave no trace in the call record. Reset puts everything back between
 * tests.
 */
#include "meetingsdk/testing/FakeEngine.h"

#include <ctime>

namespace HLVSDK::testing {

using detail::Engine;
using detail::EngineState;
using detail::UserState;

namespace {

// Runs `work` on the engine state under its lock.
template <class Work>
auto Locked(Work work) {
    // The mutex is a plain std::mutex, so `work` must not call Locked or anything else that takes
    // it, or the thread would block on itself. Raise and Post are used inside `work`, which is
    // possible because the queued code runs later. The `auto` return type yields a value, never a
    // reference into the locked state.
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    return work(engine, engine.state);
}

// Drops the id, which the caller already used to find the user.
Person ToPerson(const UserState& user) {
    Person person;
    person.name = user.name;
    person.host = user.host;
    person.videoOn = user.videoOn;
    person.audioMuted = user.audioMuted;
    person.handRaised = user.handRaised;
    person.role = user.role;
    person.allowTalk = user.allowTalk;
    return person;
}

UserState FromPerson(const Person& person, unsigned int id) {
    UserState user;
    user.id = id;
    user.name = person.name;
    user.host = person.host;
    user.videoOn = person.videoOn;
    user.audioMuted = person.audioMuted;
    user.handRaised = person.handRaised;
    // The host flag overrides the given role, so the two cannot disagree here: a Person with host
    // set and an attendee role is stored, and later read back, as USER_ROLE_HOST.
    user.role = person.host ? USER_ROLE_HOST : person.role;
    user.allowTalk = person.allowTalk;
    return user;
}

// Changes one participant and raises an event about it.
template <class Change>
void ChangeUser(unsigned int userId, Change change) {
    Locked([&](Engine& engine, EngineState& state) {
        // Id 0 stands for this client's own user. An id that matches nobody is ignored: `change`
        // does not run and no event is raised. `change` runs under the mutex, so it may use Raise
        // but not Locked.
        auto found = state.users.find(userId == 0 ? state.selfId : userId);
        if (found != state.users.end())
            change(engine, found->second);
        return 0;
    });
}

}  // namespace

void Reset() {
    Engine& engine = Engine::Instance();
    // The flag is copied out and the lock released first, so CleanUPSDK and StopAudioThread both
    // run without the mutex held.
    bool running = Locked([](Engine&, EngineState& state) { return state.initialised; });
    if (running)
        CleanUPSDK();
    detail::StopAudioThread();
    std::lock_guard<std::mutex> lock(engine.mutex);
    // Replacing the whole state also drops recorded calls, injected codes, missing objects,
    // scripted sequences and listeners, so a test has to register its listeners again. The hooking
    // flag and the kept objects lie outside EngineState and need the two steps below.
    engine.state = EngineState();
    engine.hooking = false;
    engine.ReleaseKept();
}

InitRecord LastInit() {
    return Locked([](Engine&, EngineState& state) {
        InitRecord record;
        record.called = state.init.called;
        record.webDomain = state.init.webDomain;
        record.brandingName = state.init.brandingName;
        record.resourceModule = state.init.resourceModule;
        record.smallIconId = state.init.smallIconId;
        record.bigIconId = state.init.bigIconId;
        record.language = state.init.language;
        return record;
    });
}

bool IsInitialised() {
    return Locked([](Engine&, EngineState& state) { return state.initialised; });
}

std::vector<Call> Calls() {
    return Locked([](Engine&, EngineState& state) {
        std::vector<Call> calls;
        // Oldest call first, each copied into the public Call type, so the result stays valid
        // after ClearCalls or Reset.
        for (const auto& call : state.calls)
            calls.push_back({call.operation, call.arguments});
        return calls;
    });
}

int CallCount(const std::string& operation) {
    return Locked([&](Engine&, EngineState& state) {
        int count = 0;
        // The whole operation name has to match, prefix included, as in "setting.ShowSettingDlg".
        // Refused calls count too where the engine records before checking, as the setting service
        // does.
        for (const auto& call : state.calls)
            count += call.operation == operation ? 1 : 0;
        return count;
    });
}

std::optional<Call> LastCall(const std::string& operation) {
    // The return type is spelled out because the lambda returns both a Call and std::nullopt, from
    // which no common type can be deduced.
    return Locked([&](Engine&, EngineState& state) -> std::optional<Call> {
        // Walks from the newest call backwards, so the first match is the latest one.
        for (auto call = state.calls.rbegin(); call != state.calls.rend(); ++call) {
            if (call->operation == operation)
                return Call{call->operation, call->arguments};
        }
        return std::nullopt;
    });
}

void ClearCalls() {
    Locked([](Engine&, EngineState& state) {
        // Empties only the record; injected codes and the rest of the state stay.
        state.calls.clear();
        return 0;
    });
}

void SetResult(const std::string& operation, int code) {
    // Keyed by the same name the operation is recorded under. A second code for that name replaces
    // the first.
    Locked([&](Engine&, EngineState& state) { return state.injected[operation] = code; });
}

void ClearResult(const std::string& operation) {
    Locked([&](Engine&, EngineState& state) { return state.injected.erase(operation); });
}

// Takes the names that the object getters pass to engine.Missing, such as "audiosettings". Marking
// a name twice or clearing one that was not marked changes nothing.
void SetMissing(const std::string& object, bool missing) {
    Locked([&](Engine&, EngineState& state) {
        if (missing)
            state.missing.insert(object);
        else
            state.missing.erase(object);
        return 0;
    });
}

void SetAuthResult(int result) {
    // Only stores the outcome; `authenticated` is not changed here. SetLoginStatus likewise leaves
    // `loginStatus` alone.
    Locked([&](Engine&, EngineState& state) { return state.scriptedAuthResult = result; });
}

void SetLoginStatus(int status) {
    Locked([&](Engine&, EngineState& state) { return state.scriptedLoginStatus = status; });
}

void ExpireIdentity() {
    Locked([](Engine& engine, EngineState&) {
        // Authentication ends when the posted work runs, not when this function returns, so
        // IsAuthenticated can stay true until the client's message loop has handled it.
        engine.Post([&engine] {
            IAuthServiceEvent* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                engine.state.authenticated = false;
                // The listener is looked up at delivery, so one registered or removed after the
                // post is respected. It is called after the inner block has released the mutex,
                // which lets the handler call back into the engine.
                listener = std::get<IAuthServiceEvent*>(engine.state.listeners);
            }
            if (listener)
                listener->onIdentityExpired();
        });
        return 0;
    });
}

bool IsAuthenticated() {
    return Locked([](Engine&, EngineState& state) { return state.authenticated; });
}

bool AuthenticatedWith(const std::wstring& appKey, const std::wstring& appSecret) {
    return Locked([&](Engine&, EngineState& state) {
        // Compares only the stored credentials; whether authentication succeeded is for
        // IsAuthenticated to say. An empty key is refused outright, so it cannot match a state in
        // which no key was stored.
        return !appKey.empty() && state.appKey == appKey && state.appSecret == appSecret;
    });
}

std::wstring LoggedInAccount() {
    return Locked([](Engine&, EngineState& state) {
        // The account name counts only while the status is LOGIN_SUCCESS; in any other state the
        // result is empty.
        return state.loginStatus == LOGIN_SUCCESS ? state.accountName : std::wstring();
    });
}

std::wstring AccountCachePath() {
    // The `detail::` prefix is needed: without it the function would call itself without end.
    return detail::AccountCachePath();
}

void SetJoinSequence(std::vector<std::pair<int, int>> statuses) {
    Locked([&](Engine&, EngineState& state) {
        // Replaces the previous sequence. Each pair is a meeting status followed by its result, as
        // in RaiseMeetingStatus.
        state.joinSequence = std::move(statuses);
        return 0;
    });
}

void RaiseMeetingStatus(int status, int result) {
    detail::PostStatusSequence(Engine::Instance(), {{status, result}});
}

JoinRecord LastJoin() {
    return Locked([](Engine&, EngineState& state) {
        JoinRecord record;
        record.start = state.lastJoin.start;
        record.userType = state.lastJoin.userType;
        record.meetingNumber = state.lastJoin.meetingNumber;
        record.displayName = state.lastJoin.displayName;
        record.password = state.lastJoin.password;
        record.videoOff = state.lastJoin.videoOff;
        record.audioOff = state.lastJoin.audioOff;
        return record;
    });
}

void SetConnectionQuality(int sharing, int video, int audio) {
    Locked([&](Engine&, EngineState& state) {
        // The slots are fixed: 0 for sharing, 1 for video, 2 for audio. Code that reads `quality`
        // depends on this order.
        state.quality[0] = sharing;
        state.quality[1] = video;
        state.quality[2] = audio;
        return 0;
    });
}

bool MuteOnEntry() {
    return Locked([](Engine&, EngineState& state) { return state.muteOnEntry; });
}
bool ChimeOnEntryExit() {
    return Locked([](Engine&, EngineState& state) { return state.chimeOnEntryExit; });
}
int SpotlightUser() {
    return Locked([](Engine&, EngineState& state) { return state.spotlightUser; });
}
bool IsLocked() {
    return Locked([](Engine&, EngineState& state) { return state.locked; });
}

unsigned int SelfUserId() {
    return Locked([](Engine&, EngineState& state) { return state.selfId; });
}

unsigned int AddParticipant(const Person& person) {
    return Locked([&](Engine& engine, EngineState& state) {
        // Participants and waiting users draw from one counter, so their ids do not collide. If
        // the next id is 5, a participant added now gets 5 and a waiting user added after that
        // gets 6, an id AdmitWaitingUser can use in `users` without hitting the first.
        unsigned int id = state.nextUserId++;
        state.users[id] = FromPerson(person, id);
        engine.Raise<IMeetingParticipantsCtrlEvent>([id](IMeetingParticipantsCtrlEvent& listener) {
            // The list is built at delivery and lives only for the callback, so a listener that
            // needs the ids later must copy them.
            detail::ListSnapshot<unsigned int> list({id});
            listener.onUserJoin(&list, L"");
        });
        return id;
    });
}

void RemoveParticipant(unsigned int userId) {
    Locked([&](Engine& engine, EngineState& state) {
        // The user is gone before the event is queued, so a lookup made from onUserLeft no longer
        // finds them. An unknown id raises nothing, and 0 is not turned into this client's own id
        // here.
        if (state.users.erase(userId)) {
            engine.Raise<IMeetingParticipantsCtrlEvent>([userId](IMeetingParticipantsCtrlEvent& listener) {
                detail::ListSnapshot<unsigned int> list({userId});
                listener.onUserLeft(&list, L"");
            });
        }
        return 0;
    });
}

std::optional<Person> Participant(unsigned int userId) {
    return Locked([&](Engine&, EngineState& state) -> std::optional<Person> {
        // Id 0 again means this client's own user; std::nullopt says that nobody has the id.
        auto found = state.users.find(userId == 0 ? state.selfId : userId);
        if (found == state.users.end())
            return std::nullopt;
        return ToPerson(found->second);
    });
}

void SetAudioMuted(unsigned int userId, bool muted) {
    ChangeUser(userId, [muted](Engine& engine, UserState& user) {
        user.audioMuted = muted;
        // Uses `user.id` rather than `userId`, which may be the 0 shorthand that a listener could
        // not match to a participant. The event is raised even when the mute state was already the
        // same.
        detail::RaiseAudioStatuses(engine, {{user.id, muted ? AUDIO_STATUS_MUTED : AUDIO_STATUS_UNMUTED}});
    });
}

void SetVideoOn(unsigned int userId, bool on) {
    ChangeUser(userId, [on](Engine& engine, UserState& user) {
        user.videoOn = on;
        // The id is copied because the event runs later, when the mutex is released and the
        // reference to `user` may no longer be valid.
        unsigned int id = user.id;
        engine.Raise<IMeetingVideoCtrlEvent>([id, on](IMeetingVideoCtrlEvent& listener) {
            listener.onUserVideoStatusChange(id, on ? VIDEO_STATUS_ON : VIDEO_STATUS_OFF);
        });
    });
}

void MakeHost(unsigned int userId) {
    Locked([&](Engine& engine, EngineState& state) {
        // An unknown id must stop here: the loop would otherwise take the role from the present
        // host and give it to nobody.
        if (!state.users.count(userId))
            return 0;
        for (auto& entry : state.users) {
            // Flag and role change together so that exactly one user is host. With 1 as host, 2 as
            // co-host and 3 as attendee, MakeHost(3) turns 1 into an attendee, leaves 2 a co-host
            // and makes 3 the host.
            entry.second.host = entry.first == userId;
            if (entry.second.host)
                entry.second.role = USER_ROLE_HOST;
            else if (entry.second.role == USER_ROLE_HOST)
                entry.second.role = USER_ROLE_ATTENDEE;
        }
        engine.Raise<IMeetingParticipantsCtrlEvent>(
            [userId](IMeetingParticipantsCtrlEvent& listener) { listener.onHostChangeNotification(userId); });
        return 0;
    });
}

void SetCoHost(unsigned int userId, bool coHost) {
    ChangeUser(userId, [coHost](Engine& engine, UserState& user) {
        // Taking the co-host role back gives the attendee role, whatever the user was before.
        user.role = coHost ? USER_ROLE_CO_HOST : USER_ROLE_ATTENDEE;
        unsigned int id = user.id;
        engine.Raise<IMeetingParticipantsCtrlEvent>([id, coHost](IMeetingParticipantsCtrlEvent& listener) {
            listener.onCoHostChangeNotification(id, coHost);
        });
    });
}

void SetHandRaised(unsigned int userId, bool raised) {
    ChangeUser(userId, [raised](Engine& engine, UserState& user) {
        user.handRaised = raised;
        unsigned int id = user.id;
        engine.Raise<IMeetingParticipantsCtrlEvent>([id, raised](IMeetingParticipantsCtrlEvent& listener) {
            // The event's flag says that the hand is lowered, hence the negation: raising a hand
            // reports false.
            listener.onLowOrRaiseHandStatusChanged(!raised, id);
        });
    });
}

void Rename(unsigned int userId, const std::wstring& name) {
    ChangeUser(userId, [name](Engine& engine, UserState& user) {
        user.name = name;
        unsigned int id = user.id;
        // The event carries its own copy of the name, so a later Rename does not alter what this
        // one reports. The pointer is valid only during the callback.
        engine.Raise<IMeetingParticipantsCtrlEvent>([id, name](IMeetingParticipantsCtrlEvent& listener) {
            listener.onUserNameChanged(id, name.c_str());
        });
    });
}

unsigned int AddWaitingUser(const Person& person) {
    return Locked([&](Engine& engine, EngineState& state) {
        unsigned int id = state.nextUserId++;
        // Kept in `waiting`, apart from `users`, so Participant and the functions built on
        // ChangeUser do not find this person.
        state.waiting[id] = FromPerson(person, id);
        engine.Raise<IMeetingWaitingRoomEvent>(
            [id](IMeetingWaitingRoomEvent& listener) { listener.onWatingRoomUserJoin(id); });
        return id;
    });
}

void RemoveWaitingUser(unsigned int userId) {
    Locked([&](Engine& engine, EngineState& state) {
        // As with participants, an event is raised only when someone was really removed.
        if (state.waiting.erase(userId)) {
            engine.Raise<IMeetingWaitingRoomEvent>(
                [userId](IMeetingWaitingRoomEvent& listener) { listener.onWatingRoomUserLeft(userId); });
        }
        return 0;
    });
}

void AdmitWaitingUser(unsigned int userId) {
    Locked([&](Engine& engine, EngineState& state) {
        auto found = state.waiting.find(userId);
        if (found == state.waiting.end())
            return 0;
        state.users[userId] = found->second;
        engine.Raise<IMeetingParticipantsCtrlEvent>([userId](IMeetingParticipantsCtrlEvent& listener) {
            detail::ListSnapshot<unsigned int> list({userId});
            listener.onUserJoin(&list, L"");
        });
        return 0;
    });
}

void SetSharing(int status, unsigned int userId) {
    Locked([&](Engine& engine, EngineState& state) {
        // Only the two statuses about this client touch `selfSharing`: SHARING_SELF_STARTED sets
        // it and SHARING_SELF_STOPPED clears it. SHARING_OTHER_STARTED, for example, leaves it as
        // it was and merely raises the event.
        if (status == SHARING_SELF_STARTED || status == SHARING_SELF_STOPPED)
            state.selfSharing = status == SHARING_SELF_STARTED;
        engine.Raise<IMeetingShareCtrlEvent>(
            [status, userId](IMeetingShareCtrlEvent& listener) { listener.onSharingStatus(status, userId); });
        return 0;
    });
}

namespace {

// Owns its copy of the message, so the text pointers it returns last exactly as long as this
// object.
class ChatMessageInfo : public IChatMsgInfo {
public:
    explicit ChatMessageInfo(ChatMessage message) : m_(std::move(message)) {}
    unsigned int GetSenderUserId() override { return m_.senderId; }
    const wchar_t* GetSenderDisplayName() override { return m_.senderName.c_str(); }
    unsigned int GetReceiverUserId() override { return m_.receiverId; }
    const wchar_t* GetReceiverDisplayName() override { return m_.receiverName.c_str(); }
    const wchar_t* GetContent() override { return m_.content.c_str(); }
    int64_t GetTimeStamp() override { return m_.timeStamp; }
    bool IsChatToAll() override { return m_.toAll; }
    bool IsChatToAllPanelist() override { return m_.toAllPanelists; }

private:
    ChatMessage m_;
};

}  // namespace

void DeliverChat(const ChatMessage& message) {
    ChatMessage copy = message;
    // A time of 0 means "now" and is filled in when the message is delivered to the queue, not
    // when the listener gets it. Any other value passes through, which lets a test fix the time.
    if (copy.timeStamp == 0)
        copy.timeStamp = static_cast<int64_t>(std::time(nullptr));
    Engine::Instance().Raise<IMeetingChatCtrlEvent>([copy](IMeetingChatCtrlEvent& listener) {
        // Lives on the stack for the length of the callback; a listener must copy what it wants to
        // keep.
        ChatMessageInfo info(copy);
        listener.onChatMessage(&info, L"");
    });
}

void SetChatStatus(const ChatStatus& status) {
    Locked([&](Engine& engine, EngineState& state) {
        // Replaces the whole status, including `isWebinarMeeting`, which SetWebinar writes too;
        // the later call decides.
        state.chatStatus = status;
        engine.Raise<IMeetingChatCtrlEvent>(
            [status](IMeetingChatCtrlEvent& listener) { listener.onChatStatusChanged(&status); });
        return 0;
    });
}

void SetWebinar(std::optional<WebinarMeetingStatus> status) {
    Locked([&](Engine&, EngineState& state) {
        state.webinarStatus = status;
        // Keeps the chat status in step with the webinar: std::nullopt means no webinar and clears
        // the flag. No event is raised.
        state.chatStatus.isWebinarMeeting = status.has_value();
        return 0;
    });
}

void RaiseCalloutStatus(int status) {
    // Raises the event alone; nothing is stored, so no lock is needed.
    Engine::Instance().Raise<IMeetingH323HelperEvent>(
        [status](IMeetingH323HelperEvent& listener) { listener.onCalloutStatusNotify(status); });
}

void SetCalloutSequence(std::vector<int> statuses) {
    Locked([&](Engine&, EngineState& state) {
        state.calloutSequence = std::move(statuses);
        return 0;
    });
}

void RaiseLiveStreamStatus(int status) {
    Engine& engine = Engine::Instance();
    engine.Post([&engine, status] {
        IMeetingLiveStreamCtrlEvent* listener = nullptr;
        {
            std::lock_guard<std::mutex> lock(engine.mutex);
            // Stored at delivery, so state and event agree. After two calls with 1 and then 2, the
            // listener hears 1 while the state still holds 1; writing the status at the call would
            // already show 2.
            engine.state.liveStreamStatus = status;
            listener = std::get<IMeetingLiveStreamCtrlEvent*>(engine.state.listeners);
        }
        if (listener)
            listener->onLiveStreamStatusChange(status);
    });
}

std::wstring AddQuestion(const std::wstring& text, const std::wstring& sender) {
    return Locked([&](Engine& engine, EngineState& state) {
        detail::QuestionState question;
        // The counter makes each id unique: with the counter at 3, this question becomes "q3" and
        // the counter moves on to 4.
        question.id = L"q" + std::to_wstring(state.nextQaId++);
        question.text = text;
        // An empty sender leaves the default name of QuestionState in place.
        if (!sender.empty())
            question.senderName = sender;
        question.timeStamp = static_cast<int64_t>(std::time(nullptr));
        // Copied before the question is moved into the list, since `question.id` cannot be relied
        // on after the move.
        std::wstring id = question.id;
        state.questions.push_back(std::move(question));
        engine.Raise<IMeetingQAControllerEvent>(
            [id](IMeetingQAControllerEvent& listener) { listener.onAddQuestion(id.c_str(), true); });
        return id;
    });
}

Settings CurrentSettings() {
    return Locked([](Engine&, EngineState& state) {
        // Reads the state directly, so it works without a setting service and adds nothing to the
        // calls a test counts.
        Settings settings;
        settings.autoJoinAudio = state.autoJoinAudio;
        settings.stereoAudio = state.stereoAudio;
        settings.muteMicWhenJoin = state.muteMicWhenJoin;
        settings.videoOffWhenJoin = state.videoOffWhenJoin;
        settings.videoPreviewDialog = state.videoPreviewDialog;
        settings.recordingPath = state.recordingPath;
        settings.dialogPages = state.dialogPages;
        settings.advancedFeatureTab = state.advancedFeatureTab;
        return settings;
    });
}

void SetRecordingPath(std::optional<std::wstring> path) {
    Locked([&](Engine&, EngineState& state) {
        // Bypasses the checks of the recording settings: std::nullopt makes GetRecordingPath
        // return null, which the client's own setter cannot bring about.
        state.recordingPath = std::move(path);
        return 0;
    });
}

void SetVirtualBackgroundSupported(bool supported) {
    Locked([&](Engine&, EngineState& state) { return state.virtualBackgroundSupported = supported; });
}

std::optional<bool> Option(const std::string& operation) {
    return Locked([&](Engine&, EngineState& state) -> std::optional<bool> {
        // Options are stored under the name of the operation that set them. std::nullopt tells
        // "not set" apart from a stored false.
        auto found = state.options.find(operation);
        if (found == state.options.end())
            return std::nullopt;
        return found->second;
    });
}

HWND MeetingWindow() {
    return Locked([](Engine&, EngineState& state) { return state.meetingWindow; });
}
HWND SecondView() {
    return Locked([](Engine&, EngineState& state) { return state.secondView; });
}
HWND ControlPanel() {
    return Locked([](Engine&, EngineState& state) { return state.controlPanel; });
}
HWND SettingsDialog() {
    // Set once ShowSettingDlg has created the dialog; hiding the dialog does not clear it.
    return Locked([](Engine&, EngineState& state) { return state.settingsDialog; });
}
bool IsHooking() {
    // The flag is kept outside EngineState and read with an atomic load, so the mutex is not
    // taken.
    return Engine::Instance().hooking.load();
}

void HookMessage(int kind, const MSG& message) {
    detail::ReportHookedMessage(kind, message);
}

void FeedAudio(const std::vector<int16_t>& samples) {
    // std::nullopt marks samples that belong to no single user; FeedUserAudio passes the id
    // instead.
    detail::FeedAudioFrames(samples, std::nullopt);
}
void FeedUserAudio(uint32_t userId, const std::vector<int16_t>& samples) {
    detail::FeedAudioFrames(samples, userId);
}
void WaitUntilAudioDelivered() {
    detail::WaitUntilAudioDelivered();
}

std::wstring ConfiguredProxy() {
    return Locked([](Engine&, EngineState& state) { return state.proxy; });
}

void RaiseProxyDetectComplete() {
    // Reports completion only and leaves the proxy that ConfiguredProxy returns unchanged.
    Engine::Instance().Raise<INetworkConnectionHandler>(
        [](INetworkConnectionHandler& handler) { handler.onProxyDetectComplete(); });
}

std::shared_ptr<const ProxyAnswer> AskProxyCredentials(const std::wstring& host, unsigned int port) {
    // The shared pointer lets the test hold the answer for as long as it needs, but only to read
    // it.
    return detail::AskProxyCredentials(host, port);
}

std::shared_ptr<const CertAnswer> AskAboutCertificate(const std::wstring& serverName) {
    return detail::AskAboutCertificate(serverName);
}

}  // namespace HLVSDK::testing
