#pragma once
// Internal to the engine stand-in (client code includes Sdk.h, tests testing/FakeEngine.h):
// the one process-wide engine state behind every service and controller, guarded by one
// mutex, and the queue that carries results and events to the engine's main thread.
// Listeners are looked up when an event is delivered, so a listener cleared before delivery
// receives nothing.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "meetingsdk/Sdk.h"

namespace HLVSDK::detail {

using Listeners =
    std::tuple<IAuthServiceEvent*, IMeetingServiceEvent*, IMeetingAudioCtrlEvent*, IMeetingChatCtrlEvent*,
               IMeetingParticipantsCtrlEvent*, IMeetingRecordingCtrlEvent*, IMeetingRemoteCtrlEvent*,
               IMeetingShareCtrlEvent*, IMeetingVideoCtrlEvent*, IMeetingH323HelperEvent*,
               IMeetingUIControllerEvent*, IMeetingWebinarCtrlEvent*, IMeetingQAControllerEvent*,
               IMeetingConfigurationEvent*, IUIHookerEvent*, IMeetingWaitingRoomEvent*,
               IMeetingLiveStreamCtrlEvent*, INetworkConnectionHandler*>;

struct UserState {
    unsigned int id = 0;
    std::wstring name;
    bool host = false;
    bool videoOn = true;
    bool audioMuted = false;
    bool myself = false;
    bool handRaised = false;
    int role = USER_ROLE_ATTENDEE;
    std::optional<bool> allowTalk;
};

struct QuestionState {
    std::wstring id;
    int64_t timeStamp = 0;
    int upvotes = 0;
    std::optional<std::wstring> text;
    std::optional<std::wstring> senderName;
    bool anonymous = false;
    bool answered = false;
    bool dismissed = false;
    bool senderIsMe = false;
    bool upvotedByMe = false;
    bool liveAnswers = false;
    bool textAnswers = false;
    bool amILiveAnswering = false;
    std::optional<std::wstring> liveAnswerName;
    bool answering = false;
};

struct AnswerState {
    std::wstring id;
    std::wstring questionId;
    int64_t timeStamp = 0;
    std::optional<std::wstring> text;
    std::optional<std::wstring> senderName;
    bool isPrivate = false;
    bool live = false;
    bool senderIsMe = false;
};

// What a handler answered to the engine's proxy or certificate question.
struct ProxyAnswer {
    bool answered = false;
    bool cancelled = false;
    std::wstring userName;
    std::wstring password;
};
struct CertAnswer {
    bool declined = false;
};

struct RecordedCall {
    std::string operation;
    std::string arguments;
};

// What the engine was given by InitSDK.
struct InitState {
    bool called = false;
    std::wstring webDomain;
    std::wstring brandingName;
    std::wstring supportUrl;
    HINSTANCE resourceModule = nullptr;
    unsigned int smallIconId = 0;
    unsigned int bigIconId = 0;
    int language = SDK_LANGUAGE_UNKNOWN;
};

struct LastJoinState {
    int userType = 0;
    uint64_t meetingNumber = 0;
    std::wstring displayName;
    std::optional<std::wstring> password;
    bool videoOff = false;
    bool audioOff = false;
    bool start = false;  // a start rather than a join
};

struct EngineState {
    // Life cycle and scripting.
    bool initialised = false;
    InitState init;
    Listeners listeners{};
    std::set<std::string> missing;
    std::map<std::string, int> injected;
    std::vector<RecordedCall> calls;
    bool authServiceCreated = false;
    bool meetingServiceCreated = false;
    bool settingServiceCreated = false;
    bool networkHelperCreated = false;

    // Authentication.
    int scriptedAuthResult = SDKERR_OK;
    int scriptedLoginStatus = LOGIN_SUCCESS;
    bool authPending = false;
    std::wstring appKey;  // the credentials of the last authentication, never written anywhere
    std::wstring appSecret;
    bool authenticated = false;
    int loginStatus = LOGIN_IDLE;
    std::wstring accountName;

    // The meeting.
    // (status, result) pairs that follow a join or start.
    std::vector<std::pair<int, int>> joinSequence = {{MEETING_STATUS_CONNECTING, 0},
                                                     {MEETING_STATUS_IN_MEETING, 0}};
    int status = MEETING_STATUS_IDLE;
    bool attemptPending = false;  // a join or start is on its way
    int attempt = 0;              // leaving supersedes the statuses still queued for an attempt
    LastJoinState lastJoin;
    uint64_t meetingNumber = 0;
    std::wstring meetingId;
    std::wstring meetingTopic;
    std::wstring meetingPassword;
    bool locked = false;
    bool muteOnEntry = false;
    bool participantsMayUnmute = true;
    int spotlightUser = -1;
    bool chimeOnEntryExit = false;
    int quality[3] = {CONNECTION_QUALITY_GOOD, CONNECTION_QUALITY_GOOD, CONNECTION_QUALITY_GOOD};
    std::map<unsigned int, UserState> users;
    std::map<unsigned int, UserState> waiting;
    unsigned int selfId = 0;
    unsigned int nextUserId = 16778240;
    uint64_t nextInstantNumber = 9100000001ull;
    ChatStatus chatStatus{};
    std::optional<WebinarMeetingStatus> webinarStatus;
    bool selfSharing = false;
    int liveStreamStatus = LIVE_STREAM_NONE;
    // Call-out statuses that follow each accepted call-out.
    std::vector<int> calloutSequence = {H323_CALLOUT_RINGING, H323_CALLOUT_SUCCESS};
    std::vector<QuestionState> questions;
    std::vector<AnswerState> answers;
    bool qaSettings[5] = {true, true, true, true, true};
    int nextQaId = 1;

    // Settings, meeting-window options and windows.
    bool autoJoinAudio = false;
    bool stereoAudio = true;
    bool muteMicWhenJoin = false;
    bool videoOffWhenJoin = false;
    bool videoPreviewDialog = true;
    std::optional<std::wstring> recordingPath;
    SettingDlgPages dialogPages;
    bool advancedFeatureTab = false;
    bool advancedFeaturesDisabled = false;
    bool virtualBackgroundSupported = true;
    std::map<std::string, bool> options;
    HWND meetingWindow = nullptr;
    HWND secondView = nullptr;
    HWND controlPanel = nullptr;
    HWND settingsDialog = nullptr;
    std::wstring proxy;
};

class Engine {
public:
    static Engine& Instance();

    // Guards `state` and the objects' state; never held while a listener runs.
    std::mutex mutex;
    EngineState state;
    // Whether the UI hooker runs; read by the engine's windows as they receive messages,
    // which may happen while `mutex` is held.
    std::atomic<bool> hooking{false};

    // With `mutex` held: records the call and returns the code injected for it, 0 when none.
    int Record(const char* operation, std::string arguments = {});
    bool Missing(const char* object) const { return state.missing.count(object) != 0; }
    bool InMeeting() const;

    // With or without `mutex` held, from any thread: runs `task` later on the engine's main
    // thread, in order. Dropped when the engine is not initialised.
    void Post(std::function<void()> task);

    // Posts an event; the current listener of that interface receives it at delivery.
    template <class Listener>
    void Raise(std::function<void(Listener&)> call) {
        Post([this, call = std::move(call)] {
            Listener* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                listener = std::get<Listener*>(state.listeners);
            }
            if (listener)
                call(*listener);
        });
    }

    template <class Listener>
    SDKError SetListener(Listener* listener) {
        std::get<Listener*>(state.listeners) = listener;
        return SDKERR_OK;
    }

    // The user's information objects and lists handed out stay alive until CleanUPSDK.
    template <class T>
    T* Keep(std::unique_ptr<T> object) {
        T* raw = object.get();
        kept_.push_back(std::shared_ptr<void>(std::move(object)));
        return raw;
    }
    void ReleaseKept() { kept_.clear(); }

private:
    std::vector<std::shared_ptr<void>> kept_;
};

// A list the engine hands out: a copy of the items at the time of the call.
template <class T>
class ListSnapshot : public IList<T> {
public:
    explicit ListSnapshot(std::vector<T> items) : items_(std::move(items)) {}
    int GetCount() override { return static_cast<int>(items_.size()); }
    T GetItem(int index) override {
        return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : T{};
    }

private:
    std::vector<T> items_;
};

// A user's information as it was when it was asked for.
class UserInfoSnapshot : public IUserInfo {
public:
    explicit UserInfoSnapshot(UserState user) : user_(std::move(user)) {
        if (user_.allowTalk)
            allowTalk_ = *user_.allowTalk;
    }
    const wchar_t* GetUserName() override { return user_.name.c_str(); }
    bool IsHost() override { return user_.host; }
    unsigned int GetUserID() override { return user_.id; }
    bool IsVideoOn() override { return user_.videoOn; }
    bool IsAudioMuted() override { return user_.audioMuted; }
    bool IsMySelf() override { return user_.myself; }
    bool IsRaisingHand() override { return user_.handRaised; }
    int GetUserRole() override { return user_.role; }
    bool IsPhoneUser() override { return false; }
    bool* GetAllowTalk() override { return user_.allowTalk ? &allowTalk_ : nullptr; }

private:
    UserState user_;
    bool allowTalk_ = false;
};

// Raises onUserAudioStatusChange with one (user id, audio status) entry a pair.
void RaiseAudioStatuses(Engine& engine, std::vector<std::pair<unsigned int, int>> statuses);

// Formats call arguments for the call record: "1,true,text".
std::string Describe(unsigned int value);
std::string Describe(bool value);
std::string Describe(const wchar_t* text);

// The common frame of an in-meeting operation: record the call, take an injected code, require
// a running meeting.
struct InMeetingCall {
    InMeetingCall(const char* operation, std::string arguments)
        : engine(Engine::Instance()), lock(engine.mutex), state(engine.state) {
        code = engine.Record(operation, std::move(arguments));
        if (code == SDKERR_OK && !engine.InMeeting())
            code = SDKERR_WRONG_STATE;
    }
    UserState* User(unsigned int id) {
        auto found = state.users.find(id == 0 ? state.selfId : id);
        return found == state.users.end() ? nullptr : &found->second;
    }
    bool SelfIsHost() {
        UserState* self = User(0);
        return self && (self->host || self->role == USER_ROLE_CO_HOST);
    }

    Engine& engine;
    std::unique_lock<std::mutex> lock;
    EngineState& state;
    int code = SDKERR_OK;
};

// Records a listener registration (an injected code refuses it).
template <class Listener>
SDKError RegisterListener(const char* operation, Listener* listener) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    if (int code = engine.Record(operation))
        return static_cast<SDKError>(code);
    return engine.SetListener(listener);
}

// The objects behind the interfaces, one of each per process.
IAuthService* AuthServiceObject();
IMeetingService* MeetingServiceObject();
ISettingService* SettingServiceObject();
INetworkConnectionHelper* NetworkHelperObject();
IUIHooker* UIHookerObject();
IAudioRawDataHelper* AudioRawDataObject();
IMeetingAudioController* AudioControllerObject();
IMeetingVideoController* VideoControllerObject();
IMeetingParticipantsController* ParticipantsControllerObject();
IMeetingWaitingRoomController* WaitingRoomControllerObject();
IMeetingChatController* ChatControllerObject();
IMeetingRecordingController* RecordingControllerObject();
IMeetingRemoteController* RemoteControllerObject();
IMeetingShareController* ShareControllerObject();
IMeetingH323Helper* H323HelperObject();
IMeetingUIController* UIControllerObject();
IMeetingWebinarController* WebinarControllerObject();
IMeetingQAController* QAControllerObject();
IMeetingLiveStreamController* LiveStreamControllerObject();
IMeetingConfiguration* ConfigurationObject();

// Meeting life cycle, with `mutex` held: the engine enters the meeting (creates this client's
// participant and the meeting windows) or leaves it (forgets participants, closes windows).
void EnterMeeting(EngineState& state);
void LeaveMeeting(EngineState& state);
// Posts the statuses of `sequence` in order; each one changes the status when delivered.
// Statuses of an attempt (> 0) are dropped when a later attempt or a leave superseded it.
void PostStatusSequence(Engine& engine, std::vector<std::pair<int, int>> sequence, int attempt = 0);

// The engine's account cache and log folder under the roaming application-data folder.
void OpenAccountCache();
void RememberAccount(const std::wstring& userName, int loginKind);
std::wstring AccountCachePath();
void WriteEngineLog(const std::string& line);

// The engine's windows (win32 stand-in): a hidden window that receives the engine's posts,
// the meeting windows and the settings dialog.
bool StartDelivery();  // on the thread that calls InitSDK
void StopDelivery();
bool RegisterEngineClass(const wchar_t* className, WNDPROC procedure);
// With `mutex` held: the meeting window with its control panel, and the second view.
void CreateMeetingWindows(EngineState& state);
void DestroyMeetingWindows(EngineState& state);
HWND CreateSettingsDialog(HWND owner);
void DestroyEngineWindow(HWND window);
// Shows the window at (left, top) or hides it.
void PlaceEngineWindow(HWND window, int left, int top, bool show);
// With or without `mutex` held: while hooking runs, posts the message of one of the hooked
// windows (HookedWindowKind) to the hooker's listener at delivery.
void ReportHookedMessage(int kind, const MSG& message);

// Posts the engine's questions to the registered network-connection handler.
std::shared_ptr<const ProxyAnswer> AskProxyCredentials(std::wstring host, unsigned int port);
std::shared_ptr<const CertAnswer> AskAboutCertificate(std::wstring serverName);

// Raw audio: stops the audio thread (CleanUPSDK, reset).
void StopAudioThread();
// Queues PCM (32 kHz mono) for the audio thread: the mixed audio, or one user's.
void FeedAudioFrames(const std::vector<int16_t>& samples, std::optional<uint32_t> userId);
void WaitUntilAudioDelivered();

}  // namespace HLVSDK::detail
