#pragma once
// The test control surface of the meeting-engine stand-in: scripts what the engine answers and
// does, acts as the rest of the meeting (other participants, the host, the network), and shows
// what the client asked of it. Call it on the thread that called InitSDK (the test's main
// thread) unless a function says otherwise; events it raises arrive later on that thread, in
// order, when its message loop runs.
//
// Object names for SetMissing: "auth", "meeting", "setting", "network", "hooker", "rawaudio",
// "meetinginfo", "configuration", "audio", "chat", "participants", "recording", "remote",
// "share", "video", "h323", "ui", "webinar", "qa", "livestream", "waitingroom",
// "audiosettings", "videosettings", "recordingsettings", "uistrategy", "virtualbackground".
// Operation names (SetResult, CallCount) are "<object>.<Operation>" as the interfaces name
// them ("audio.MuteAudio", "meeting.Join", "uistrategy.ConfigurePages"), or the global
// function's name ("InitSDK", "CreateMeetingService").

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meetingsdk/EngineState.h"
#include "meetingsdk/Sdk.h"

namespace HLVSDK::testing {

// Back to an engine that was never started: cleans up a running one (pending events are
// dropped), forgets every script, injected code, missing object, recorded call and setting.
void Reset();

// ---- What the client did -------------------------------------------------------------
struct InitRecord {
    bool called = false;
    std::wstring webDomain;
    std::wstring brandingName;
    HINSTANCE resourceModule = nullptr;
    unsigned int smallIconId = 0;
    unsigned int bigIconId = 0;
    int language = SDK_LANGUAGE_UNKNOWN;
};
InitRecord LastInit();
bool IsInitialised();

// One engine call: its operation name and its arguments as text ("16778240,true"). Secrets
// (app key and secret, passwords, stream keys) are never recorded.
struct Call {
    std::string operation;
    std::string arguments;
};
std::vector<Call> Calls();
int CallCount(const std::string& operation);
std::optional<Call> LastCall(const std::string& operation);
void ClearCalls();

// ---- Scripting the engine ------------------------------------------------------------
// Until cleared, the operation returns `code` at once and does nothing else.
void SetResult(const std::string& operation, int code);
void ClearResult(const std::string& operation);
// A missing object is not handed out: its getter or creator gives null (creators with 0).
void SetMissing(const std::string& object, bool missing = true);

// Authentication and login. The next SDKAuth reports `result` (0 authenticated); the next
// Login reports LOGIN_PROCESSING and then `status` (LOGIN_SUCCESS or LOGIN_FAILED).
void SetAuthResult(int result);
void SetLoginStatus(int status);
void ExpireIdentity();  // raises identity expired; the application must authenticate again
bool IsAuthenticated();
// Whether the last SDKAuth carried exactly these credentials.
bool AuthenticatedWith(const std::wstring& appKey, const std::wstring& appSecret);
std::wstring LoggedInAccount();  // "" unless logged in
std::wstring AccountCachePath();

// ---- The meeting ---------------------------------------------------------------------
// Statuses (status, result) that follow the next joins and starts; default: connecting, then
// in the meeting. Examples: {{1,0},{6,13}} fails; {{1,0},{6,13},{7,0}} fails and cleans up.
void SetJoinSequence(std::vector<std::pair<int, int>> statuses);
// Raises one status now (reconnection 5 then 3, a hand-over 11, webinar roles 12 and 13,
// ended by the host {7, 2}); the status query follows it when it is delivered.
void RaiseMeetingStatus(int status, int result = 0);

struct JoinRecord {
    bool start = false;
    int userType = 0;
    uint64_t meetingNumber = 0;
    std::wstring displayName;
    std::optional<std::wstring> password;
    bool videoOff = false;
    bool audioOff = false;
};
JoinRecord LastJoin();

void SetConnectionQuality(int sharing, int video, int audio);
bool MuteOnEntry();
bool ChimeOnEntryExit();
int SpotlightUser();  // -1 for none
bool IsLocked();

// Participants of the running meeting.
struct Person {
    std::wstring name;
    bool host = false;
    bool videoOn = true;
    bool audioMuted = false;
    bool handRaised = false;
    int role = USER_ROLE_ATTENDEE;
    std::optional<bool> allowTalk;
};
unsigned int SelfUserId();                          // 0 outside a meeting
unsigned int AddParticipant(const Person& person);  // raises onUserJoin; returns the id
void RemoveParticipant(unsigned int userId);        // raises onUserLeft
std::optional<Person> Participant(unsigned int userId);
void SetAudioMuted(unsigned int userId, bool muted);         // raises onUserAudioStatusChange
void SetVideoOn(unsigned int userId, bool on);               // raises onUserVideoStatusChange
void MakeHost(unsigned int userId);                          // raises onHostChangeNotification
void SetCoHost(unsigned int userId, bool coHost);            // raises onCoHostChangeNotification
void SetHandRaised(unsigned int userId, bool raised);        // raises onLowOrRaiseHandStatusChanged
void Rename(unsigned int userId, const std::wstring& name);  // raises onUserNameChanged
unsigned int AddWaitingUser(const Person& person);           // raises onWatingRoomUserJoin
void RemoveWaitingUser(unsigned int userId);                 // raises onWatingRoomUserLeft
// The waiting user joins the meeting (raises onUserJoin) while the engine still lists them in
// the waiting room, until RemoveWaitingUser.
void AdmitWaitingUser(unsigned int userId);

// Sharing, chat, webinar, call-outs, live stream, Q&A.
void SetSharing(int status, unsigned int userId);  // SharingStatus; raises onSharingStatus
struct ChatMessage {
    unsigned int senderId = 0;
    std::wstring senderName;
    unsigned int receiverId = 0;
    std::wstring receiverName;
    std::wstring content;
    int64_t timeStamp = 0;
    bool toAll = true;
    bool toAllPanelists = false;
};
void DeliverChat(const ChatMessage& message);                 // raises onChatMessage
void SetChatStatus(const ChatStatus& status);                 // raises onChatStatusChanged
void SetWebinar(std::optional<WebinarMeetingStatus> status);  // null: not a webinar
void RaiseCalloutStatus(int status);                          // raises onCalloutStatusNotify
void RaiseLiveStreamStatus(int status);                       // raises onLiveStreamStatusChange
std::wstring AddQuestion(const std::wstring& text, const std::wstring& sender);  // raises onAddQuestion
// The statuses that follow each accepted call-out (default: ringing, then success); with none,
// the test raises them. A device whose address is no IP address is refused.
void SetCalloutSequence(std::vector<int> statuses);

// ---- Settings and windows ------------------------------------------------------------
struct Settings {
    bool autoJoinAudio = false;
    bool stereoAudio = true;
    bool muteMicWhenJoin = false;
    bool videoOffWhenJoin = false;
    bool videoPreviewDialog = true;
    std::optional<std::wstring> recordingPath;
    SettingDlgPages dialogPages;
    bool advancedFeatureTab = false;
};
Settings CurrentSettings();
void SetRecordingPath(std::optional<std::wstring> path);
void SetVirtualBackgroundSupported(bool supported);
// A meeting-window option or UI-controller switch by its operation name; null when never set.
std::optional<bool> Option(const std::string& operation);

// The engine's windows during a meeting, of the classes in meetingsdk/WindowClasses.h; null
// outside one. The meeting window starts at (160, 90), 1280 x 720, shown; its control panel
// is a shown child window 60 pixels high along its bottom edge, which the meeting window keeps
// there, as wide as itself, when its size changes. Tests move, size, show and hide them with
// the win32 calls (MoveWindow, SetWindowPos, ShowWindow); while hooking runs, what the windows
// receive of it reaches the hooker's listener (see meetingsdk/UIHooker.h).
HWND MeetingWindow();
HWND SecondView();
HWND ControlPanel();
HWND SettingsDialog();
bool IsHooking();
// While hooking runs: raises onUIActionNotify with the message, as if a hooked window had
// received it.
void HookMessage(int kind, const MSG& message);

// ---- Raw audio (any thread) ----------------------------------------------------------
// Queues 32 kHz mono PCM; the subscriber receives it in 10 ms frames on the audio thread.
void FeedAudio(const std::vector<int16_t>& samples);
void FeedUserAudio(uint32_t userId, const std::vector<int16_t>& samples);
// Blocks until every queued frame was handed over (or dropped without a subscriber).
void WaitUntilAudioDelivered();

// ---- Network -------------------------------------------------------------------------
std::wstring ConfiguredProxy();
void RaiseProxyDetectComplete();
using detail::CertAnswer;
using detail::ProxyAnswer;
// The engine's questions to the network-connection handler; read the answer once delivered.
std::shared_ptr<const ProxyAnswer> AskProxyCredentials(const std::wstring& host, unsigned int port);
std::shared_ptr<const CertAnswer> AskAboutCertificate(const std::wstring& serverName);

// ---- Any event -----------------------------------------------------------------------
// Raises any engine event: `call` runs on the main thread with the listener registered for
// that interface at delivery (nothing when none is).
template <class Listener>
void Raise(std::function<void(Listener&)> call) {
    detail::Engine::Instance().Raise<Listener>(std::move(call));
}

}  // namespace HLVSDK::testing
