#pragma once
// CFrameWnd: the main window, the portal of a signed-in user. The start-up loop builds it
// on its stack and runs it modally until it closes with the code that decides what comes
// next (core/CloseCodes.h): 18 quit, 225 install the update, 227 restart, any other code
// back to the login window. It hosts the portal tabs and the hidden IM page, receives every
// message of the main-window protocol (core/WindowMessages.h), is the sink of both meeting
// engine interfaces, and ends the sign-in by closing itself with a close code.
//
// Main thread only: every member is used on the window's thread. Work of other threads
// (backend replies, the page bridge) reaches the window as posted messages whose heap
// payload the handler frees; reply handlers hold the window's handle, never the object.
//
// The class is split by concern: FrameWnd.cpp (life cycle, close and log-out), Dispatcher,
// Timers, Tray, Controls (left bar), HeaderPopups, OfflineNotice, PortalTabs with WebkitCalls
// (the browser controls), SessionToken, UserOptions, EngineAuth, DialogOpeners; and one file
// per block of the dispatcher or engine interface: PageMessages, IMChannel, UICommands,
// SubtitleWindows, MeetingEvents, MeetingStart, ParticipantStatus, UpdateFlow, ExternalPages
// (PageWindows, UIMeetingCommands, UIFileCommands, UpdateDownload and ChatSaving beside them;
// MeetingStatus, CallOuts and LiveStream beside MeetingStart).
// A block message that its file does not act on yet only has its payload freed
// (BlockPayloads.h).

#include <json/value.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/Endpoints.h"
#include "core/LoginUserInfo.h"
#include "duilib/Menu.h"
#include "duilib/TrayIcon.h"
#include "duilib/WindowImplBase.h"
#include "meeting/H323CallManager.h"
#include "meeting/IAuthServiceMgrEvent.h"
#include "meeting/IMeetingserviceMgrEvent.h"

class CAuthServiceMgr;
class CMeetingServiceMgr;
class CWebBorwerWnd;
class CMeetingPasswordWnd;
class CSignInToPromptWnd;
struct MeetingInviteInfo;
class COfflineTips;
class CNetworkDetectioTool;
class PreMeetingSetFrame;
class MeetingSubtitleFrame;
class MeetingSubtitlePopFrame;
class CefString;
struct UpdateDownloadState;
struct JoinMeetingInfo;
namespace HLVSDK {
struct WebinarChatMessage;
}

namespace DuiLib {
class CCEFWebkitUI;
}

// The last version-check reply.
struct UpdateInfo {
    int Code = -1;  // the reply's Code; -1 before any reply
    std::wstring Name;
    std::wstring Url;
    int Size = 0;
    std::wstring MD5;
    std::wstring Version;
    bool ForcedUpgrade = false;
    std::wstring ReleaseNotes;
    std::wstring InstallerPath;  // the private temporary folder followed by Name cut to a safe leaf
};

// The main window's own message: lParam a heap std::function that a worker thread built
// from a reply, run on the window's thread with the window (see PostToFrame).
constexpr UINT WM_FRAME_APPLY_REPLY = WM_APP + 0x201;

class CFrameWnd : public DuiLib::WindowImplBase, public IAuthServiceMgrEvent, public IMeetingserviceMgrEvent {
public:
    // What a reply handler hands to the window's thread.
    using ReplyStep = std::function<void(CFrameWnd&)>;

    // openJoinView: the sign-in happened on the verification-code page (close code 307), so
    // the meeting page opens its join view when it first finishes loading.
    explicit CFrameWnd(bool openJoinView);
    ~CFrameWnd() override;

    // ---- Window library slots (FrameWnd.cpp, Dispatcher.cpp, Controls.cpp) ----
    LPCTSTR GetWindowClassName() const override;
    // The window lives on its opener's stack: nothing to free when it is destroyed.
    void OnFinalMessage(HWND hwnd) override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // Every close goes through here: wParam is the close code.
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR className) override;

    // ---- IAuthServiceMgrEvent (EngineAuth.cpp) ----
    void onAuthenticationReturn(int result) override;
    void onLoginRet(int status, HLVSDK::IAccountInfo* account) override;
    void onLogout() override;
    void onSDKIdentityExpired() override;

    // ---- IMeetingserviceMgrEvent (MeetingEvents.cpp) ----
    void onMeetingStatusChanged(int status, int result) override;
    void onRecording2MP4Done(bool success, int result, const wchar_t* path) override;
    void onRecording2MP4Processing(int percentage) override;
    void onUserJoin(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) override;
    void onUserLeft(HLVSDK::IList<unsigned int>* userIds, const wchar_t* extra) override;
    void onRemoteControlStatus(int status, unsigned int userId) override;
    void onSharingStatus(int status, unsigned int userId) override;
    void onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses,
                                 const wchar_t* extra) override;
    void onRecordingStatus(int status) override;
    void onChatMessage(HLVSDK::IChatMsgInfo* message, const wchar_t* extra) override;
    void onChatStatusChanged(const HLVSDK::ChatStatus* status) override;
    void onUserVideoStatusChange(unsigned int userId, int status) override;
    void onHostChangeNotification(unsigned int userId) override;
    void onCoHostChanged(unsigned int userId, bool isCoHost) override;
    void onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) override;
    void onRecordPriviligeChanged(bool canRecord) override;
    void onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) override;
    void onUserNameChanged(unsigned int userId, const wchar_t* newName) override;
    void onCalloutStatusNotify(int status) override;
    void onParingH323Result(int result, uint64_t meetingNumber) override;
    void onInviteEntryClicked() override;
    void onInviteBtnClicked() override;
    void onOtherUIButtonClicked() override;
    void onEndMeetingBtnClicked() override;
    void onAudioBtnClicked(unsigned int userId, int action) override;
    void onCustomLiveStreamMenuClicked() override;
    void onWebinarPromptResult(int result) override;
    void onWebinarDepromptResult(int result) override;
    void onWebinarSomeStatus0() override;
    void onWebinarSomeStatus1() override;
    void onWebinarSomeStatus2() override;
    void onWebinarSomeStatus3() override;
    void onWebinarSomeStatus4() override;
    void onWebinarSomeStatus5() override;
    void onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) override;
    void onUIHookerMessage(int kind, MSG message) override;
    void onQAConnectStatus(int status) override;
    void onAddQuestion(const wchar_t* questionId, bool success) override;
    void onAddAnswer(const wchar_t* answerId, bool success) override;
    void onQuestionStatus1(const wchar_t* questionId) override;
    void onQuestionStatus2(const wchar_t* questionId) override;
    void onQuestionStatus3(const wchar_t* questionId) override;
    void onQuestionStatus4(const wchar_t* questionId) override;
    void onQuestionStatus5(const wchar_t* questionId) override;
    void onQuestionStatus6(const wchar_t* questionId) override;
    void onUpvoteQuestion(const wchar_t* questionId, bool byMyself) override;
    void onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) override;
    void onQAMeetingStatusChange1(bool allowed) override;
    void onQAMeetingStatusChange2(bool allowed) override;
    void onQAMeetingStatusChange3(bool allowed) override;
    void onQAMeetingStatusChange4(bool allowed) override;
    void onQARefreshData() override;
    void onConfigurationNotice(const wchar_t* notice) override;
    void onWatingRoomUserJoin(unsigned int userId) override;
    void onWatingRoomUserLeft(unsigned int userId) override;
    void onLiveStreamStatusChange(int status) override;
    void onMeetingAudioData(HLVSDK::AudioRawData* data) override;
    void onUserAudioData(HLVSDK::AudioRawData* data, uint32_t userId) override;

    // ---- Life cycle, close and log-out (FrameWnd.cpp) ----
    // Ends the sign-in and closes the window with `closeCode`: at once, or once the
    // engine's account has logged out (at most the close wait later).
    void Logout(int closeCode);
    // Stores the user-interface language and restarts the program (close code 227).
    void SwitchLanguage(const std::wstring& language);
    // Shows the open child windows again and lays the current tab's browser on its control.
    void showChildWindows();
    // Sends WM_CLOSE to a kept child window (when there is one) and forgets its handle.
    void CloseWindowByHandle(HWND& window);
    bool IsJoinViewRequested() const { return m_bOpenJoinView; }
    // The working bases of this window: a VIP user's own domains, else the defaults.
    std::wstring CurrentCapiBaseUrl() const { return m_endpoints.CurrentCapiBaseUrl(); }
    std::wstring CurrentAppBaseUrl() const { return m_endpoints.CurrentAppBaseUrl(); }

    // ---- Dispatcher, timers, tray and controls ----
    LRESULT OnTimer(UINT message, WPARAM timerId, LPARAM lParam, BOOL& handled);
    // The toast: a modal run that returns when the toast has closed itself.
    void ShowAlert(const std::wstring& text, int milliseconds);
    // Restarts timer 7102 (the participant status report).
    void startCollectTimer();
    // Shows or hides the IM-offline notice next to its button.
    void ShowOfflineTips(bool show);
    // Hands `step` to the window `frame` (a reply handler's liveness token); the step runs on
    // the window's thread. False, the step dropped, when the window is gone.
    static bool PostToFrame(HWND frame, ReplyStep step);

    // ---- Portal tabs (PortalTabs.cpp) ----
    void showTab();
    void CEFWebkitVisible(DuiLib::CCEFWebkitUI* webkit, bool visible);
    void ReloadAllTabs();
    void SetWebkitUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url);
    void ResetWebkitPos(DuiLib::CCEFWebkitUI* webkit);

    // ---- Session, token and options (SessionToken.cpp, UserOptions.cpp, EngineAuth.cpp) ----
    void verifyToken();
    // WM_KICKING_CONFIRM: the take-over question; mode 0 after loginByVToken, 1 after a refresh.
    LRESULT ShowKickingConfirmWnd(const Json::Value* data, int mode);
    void ReloginAfterKicking(const Json::Value* data, int mode);
    void refurshToken();
    void startRefreshTokenTimer();
    // 4005 and 4006 end the sign-in: WM_UI_ACCOUNT_EXPIRED posted to the main window, true.
    // Any thread.
    static bool checkTokenExpired(int code);
    void getOption();
    void getConfig();
    // The address report; any thread.
    static void ReportIp();
    void reportIPV6Addr();
    bool loginZoom();
    void ShowFraudDetectConfirmWnd(const std::wstring& text);

    // ---- Dialog openers (DialogOpeners.cpp) ----
    void ShowSettingDlg();
    void ShowPreMeetingSetting();
    UINT ShowNetworkDetectionTool();
    void showAboutUs();
    void showFeedback();
    void showQuestion();
    void ShowMultiMediaPausedNotice(int kind);

    // ---- The dispatcher's blocks, one file each ----
    void HandleCEFMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);      // 2124-2223
    void HandleIMMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);       // 2224-2323
    void HandleContactMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);  // 2324-2423
    void HandleUIMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);       // 2424-2523
    void HandleSubtitleFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);           // 2625-2722
    void HandleSubtitleLineMessage(UINT message, WPARAM wParam, LPARAM lParam);            // 2724

    // ---- Meeting start and join (MeetingStart.cpp) ----
    // Starts or joins the meeting of the session's pending request; a refusal clears it.
    void JoinMeeting();
    // The enterprise's admission check (blocking): true when the user may join; the
    // backend's "Message" goes to `message`. No reply admits.
    bool JoinMeetingLimit(int64_t meetingNumber, const std::wstring& meetingId, std::wstring& message);
    bool StartMeeting(int64_t meetingNumber);  // false when the engine refused
    void StartMeeting();                       // an instant meeting
    void QuitMeeting();                        // leaves without ending the meeting
    // ---- Meeting status (MeetingStatus.cpp) ----
    // "v22/meeting/get" for the meeting in progress: its live and 1080p flags and subtitles.
    void RequestMeetingInfo();
    void ShowEndMeetingByHostWnd();
    // ---- Room-system call-outs and live streaming (CallOuts.cpp, LiveStream.cpp) ----
    void CallOutNextRoomSystem();  // WM_H323_CALLOUT: dials the first queued device
    // The room systems waiting to be called out (the IM call-out request fills the queue).
    CH323CallManager& RoomSystemCallOuts() { return m_H323CallManager; }
    // explicitRequest: 1 when a user or the backend asked to start the stream, 0 when the
    // meeting was just entered. liveId is not used.
    void RequestLiveStreamingInfo(const std::wstring& meetingId, const std::wstring& liveId, bool withLive,
                                  int explicitRequest, bool createLiveFailed);
    // ---- In-meeting events (MeetingEvents.cpp) ----
    // Posts `message` with `json` (heap, taken over) to the participants window, or frees the
    // JSON when that window is closed.
    void PostToParticipantsWnd(UINT message, Json::Value* json);

    // ---- Participant status reports (ParticipantStatus.cpp) ----
    // This client reports the participants' changes: it holds the smallest or largest user id.
    bool isMyUserIdMinOrMax();
    // Records the status line of `userId` (flags from `info`, 0 without) and sends at once.
    void collectUserStatus(unsigned int userId, HLVSDK::IUserInfo* info, int type);
    void postUserStatus();
    // A snapshot of every participant (asked for over IM); nothing outside a known meeting.
    void reportMeetingUserStatus();
    void reportHostChange();  // the host changed to this client
    // The worst of the six connection qualities: 1 with the notice's text, else 0 (also
    // outside a meeting).
    int checkNetworkQuality(std::wstring& text);

private:
    // MeetingStart.cpp
    bool MeetingAccountReady() const;  // the meeting account is logged in, with a manager
    void SaveJoinSettings();           // the engine's own join settings, before a start or join
    // MeetingStatus.cpp
    void OnInMeeting(JoinMeetingInfo& current);
    void OnMeetingFailed(int result);
    void OnMeetingEnded(int result);
    void OnMeetingEndReported(const JoinMeetingInfo& current);
    void RestoreJoinSettings();
    void ArmNetQualityTimer();
    void StopNetQualityTimer();
    // Closes the participants window, the live-stream window and the check-in prompt; with
    // `withFraudNotice` the fraud-detect notice too.
    void CloseMeetingWindows(bool withFraudNotice);
    void ReleaseParticipantsWnd();  // the participants window object, closed first when open
    // MeetingEvents.cpp
    void OpenParticipantsWnd();
    bool ParticipantsWndOpen();  // forgets the handle of a window the user closed
    // Posts `message` to the participants window when it is open (no heap payload).
    void PostToOpenParticipantsWnd(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts a heap copy of `text` to the participants window when it is open.
    void PostTextToParticipantsWnd(UINT message, const std::wstring& text, LPARAM lParam);
    // The participant as the pages describe it; `withHost` adds "IsHost".
    Json::Value UserObject(unsigned int userId, HLVSDK::IUserInfo* info, bool withEmail, bool withHost);
    // LiveStream.cpp
    static void OnLiveStreamUrls(HWND frame, int explicitRequest, int status, const Json::Value& reply);
    void OpenLiveStreamSettings();

    int m_nLastMeetingStatus = 0;       // the last of 3, 6 and 7 seen (11 is not kept)
    bool m_bNetQualityTimerOn = false;  // timer 7111 is armed

public:
    // ---- IM channel (IMChannel.cpp, IMActions.cpp, Invitations.cpp, IMNotices.cpp,
    //      SubtitleSharing.cpp) ----
    // Logs the signed-in user into IM through the IM page, once per sign-in.
    void loginIM();
    // The IM account was signed in on another device: log-out with 219.
    void onIMDisconnect();
    void ShowIMErrorToast(int code);
    // Reloads the tab shown (after the IM connection came back or went).
    void ReLoadWebkit();
    // Tells the backend that IM went online (non-zero) or offline (0), once per change.
    void reportIMStatus(int status);
    // Passes the network state to the control's downloads; nothing for a missing control.
    void NotifyWebkitNetwork(DuiLib::CCEFWebkitUI* webkit, bool down);
    // One IM message (JSON text): filters, receipt and the action it asks for.
    void onIMTextMessage(const std::wstring& text);
    // Actions 34 and 35, 36 and 38 of an IM message; Action 33's pause or resumption.
    void IMNotifyChangeSignInProcess(const Json::Value& message);
    void IMNotifySignInList(const Json::Value& message);
    void IMNotifyreUploadingLogFiles(const Json::Value& message);
    void ImNotifyUserMultiMediaStatusChange(bool pause, const std::wstring& userId);
    // The newest subtitle line to the meeting's IM group; a line or subtitle settings from it.
    void SendSubtitleToIMGroup();
    void onIMSubtitleMessage(const std::wstring& text);
    // Loads the participants window's page again (not for the host; PageMessages.cpp).
    void ReloadParticipantsWnd();

private:
    // Invitations.cpp: Actions 0 and 1 (after the receipt), and the withdrawal (Action 27).
    void OnIMInvitation(const Json::Value& message);
    // Runs the ring window for `invite`; its close code.
    UINT RingForInvitation(const MeetingInviteInfo& invite);
    // Accepts a rung invitation into the pending record; false when it could not be.
    bool AcceptInvitation(const MeetingInviteInfo& invite, bool owner, const std::string& replyTo);
    void AnswerInvitation(const Json::Value& answer);
    void OnIMRingCancel(const std::wstring& meetingId);
    // IMActions.cpp: the action of a message that passed the filters and its receipt.
    void ActOnIMMessage(int action, const Json::Value& message, const std::wstring& text, double age);
    // The receipt of Actions 0, 1 and 5; false when the message is to be dropped.
    bool SendIMReceipt(const std::wstring& messageId);
    // A meeting is in progress and it is the message's.
    bool IsSameMeeting(const char* name, const std::wstring& meetingId);
    bool InMeeting();
    // IMNotices.cpp
    void OpenCheckInPrompt(int mode, uint32_t seconds, int orderNum, const std::wstring& meetingId);
    // The meeting number of the invitation the ring window rings for (0 while none rings).
    int64_t m_nRingingMeetingNo = 0;

public:
    // ---- Page messages (PageMessages.cpp, PageWindows.cpp) ----
    // The page's user information: a new cloud-drive binding closes the registration window
    // and reloads the file tab.
    void H5NotifyUpdateUserInfoHandler(std::string json);
    void LoadPageUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url);

    // ---- Update flow (UpdateFlow.cpp, UpdateDownload.cpp) ----
    void checkUpdate();
    // The version check's reply, on the window's thread.
    void pauseUpdateInfo();
    // A stored package whose MD5 matches is offered at once; otherwise the download starts.
    void downloadNewPackage();
    // Asks the user to update (the package complete or not); true when the user chose to.
    bool onDownloadFinished(bool complete);
    UINT showDownloadTipsWnd();
    void showDownloadProgressWnd(bool complete);
    // Stores the installer and closes the window with 225; the start-up loop starts it.
    void installNewPackage(const std::wstring& path);

    // ---- Subtitle windows (SubtitleWindows.cpp) ----
    void CreateMeetingFloatUI();
    void SyncSubtitleFrames();
    void StartSubtitleService();
    void StopSubtitle();
    void ResetSubtitleSettings();
    void HideSubtitleFrames();
    // The page changed a subtitle setting; `kind` (heap, may be null) is freed here.
    void H5NotifySubtitle(WPARAM wParam, std::string* kind);
    HWND GetMeetingWindowHandle();
    bool IsMeetingWindowVisible();

    // ---- External pages and chat saving (ExternalPages.cpp, ChatSaving.cpp) ----
    void DoBtnManagementPlatform();
    // Opens an http(s) address without a double quote in the preferred browser, else in the
    // system's; any other address only a log line. Any thread.
    static void OpenManagementPlatform(const std::wstring& url);
    // The preferred installed browser's executable ("" for the system's default). Any thread.
    static std::wstring GetDefaultBrowserPath();
    void H5NotifyOpenLocalBrowser(const std::string& json);
    int H5NotifyShowRegisiterqVault();
    void saveChatMsg();

private:
    // FrameWnd.cpp
    // A close that waits for the engine's log-out or the meeting's end happens anyway when
    // the close wait has passed (OnCloseFallback).
    void ArmCloseFallback(int closeCode);
    void OnCloseFallback();
    void CloseNow(int closeCode);
    void CloseSignInPrompt();
    // Frees the payloads of the messages still queued for the window as it goes away: page
    // messages, take-over questions, the blocks' heap payloads and handed-over reply steps.
    void DropQueuedMessages(HWND hwnd);
    // Dispatcher.cpp
    void OnLaunchLinkReceived(const std::wstring& link);
    void OnDpiChanged(WPARAM wParam, LPARAM lParam);
    void ShowFromTray();
    // Tray.cpp
    void OnTrayNotify(LPARAM mouseMessage);
    void OnTrayMenuClick(WPARAM command);
    // Controls.cpp
    void OnLeftBarClick(const std::wstring& name);
    void OnHover(const std::wstring& name, bool entered);
    // HeaderPopups.cpp
    void ShowSettingMenu(DuiLib::CControlUI* button);
    void ShowPersonalInfo(DuiLib::CControlUI* button);
    static double MonitorScale();  // the main monitor's DPI / 96
    // Moves the pop-up to (x, y) at its own size and runs it, its handle kept in `handle`.
    void RunPopupAt(DuiLib::CWindowWnd& popup, HWND& handle, int x, int y);
    // UICommands.cpp, UIMeetingCommands.cpp, UIFileCommands.cpp
    void ReloginMeetingAccount();
    // A CConfirmWnd over the window (or centred on the screen), its handle kept in `handle`
    // while it runs; its close code.
    UINT RunConfirmation(HWND& handle, const std::wstring& content, int buttons, bool onScreen = false);
    // A notice with its accept button over the window, centred on the screen, its handle kept
    // in `handle` while it runs; its close code.
    UINT RunNotice(HWND& handle, const std::wstring& content);
    void ShowChangePasswordWnd();
    void ShowChangeUserNameWnd();
    void ConfirmLogout();
    // The tab `page` with its button selected and `url` (freed here, may be null) loaded.
    void SkipToTab(int page, DuiLib::CControlUI* button, DuiLib::CCEFWebkitUI* webkit, CefString* url);
    void OnAccountInvalid(std::unique_ptr<std::wstring> message, int code);
    void JoinByLaunchLink();
    void ShowMeetingPasswordWnd();
    void OnAlreadyInMeeting(const JoinMeetingInfo* request);
    void OnLinkAdvanceMeeting(const JoinMeetingInfo* request, bool inMeeting);
    void ApplyQuestionSetting(int type, bool enable);
    void ApplyWebinarCommand(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_UI_STOP_LIVE: a non-zero `start` starts the record's live stream (heap, freed here),
    // zero stops the running one.
    void ApplyLiveStreamCommand(WPARAM start, LPARAM lParam);
    void EndJoinTelemetry();
    void DownloadCloudFiles(std::unique_ptr<std::wstring> files);
    void CancelDownloads(std::unique_ptr<std::wstring> fileIds);
    void ReportDownloadStatus(int event, int value);
    // PageMessages.cpp, PageWindows.cpp
    void OpenPageWindow(HWND& handle, HWND host, CefString* url, const std::wstring& title);
    void ShowVoiceControlWnd();
    void UpdateSchedule();
    void SendWebinarChat(HLVSDK::WebinarChatMessage* record, std::wstring* text);
    void ApplyHands(unsigned int userId, LPARAM kind);
    void StartLiveStreamFromPage(bool closeSettings);
    // UpdateFlow.cpp, UpdateDownload.cpp
    // 2430: the settings menu's check (false), or the download thread's end while the progress
    // window is open (true).
    void OnCheckUpdateCommand(bool fromDownload);
    void StopUpdateDownload();
    // SubtitleWindows.cpp
    void OnSubtitlesOn();
    void DestroySubtitleFrames();
    // SessionToken.cpp
    void OnRefreshTokenTimer();
    // After refreshed data was taken over: the new expiry, a day when it is still past.
    void RearmRefreshTokenTimer();
    void ArmRefreshTokenTimer(int64_t seconds);  // clamped to 1 s .. one day
    static int64_t SecondsUntilContactExpiry(const LoginUserInfo& user);
    // OfflineNotice.cpp
    void CreateOfflineTips();
    void CloseOfflineTips();
    void DestroyOfflineTips();
    // DialogOpeners.cpp
    // Creates `dialog` over the window with the common style and runs it centred over it, its
    // handle kept in `handle` while it runs; its close code, 0 when it cannot be made.
    UINT RunDialog(DuiLib::CWindowWnd& dialog, LPCTSTR title, HWND& handle);
    void CloseNetworkDetectionTool();
    // setOption's accepted switches: the user's options, and the subtitle style outside a meeting.
    void ApplySavedOptions(bool cloudRecord, bool subtitles, bool watermark);
    // PortalTabs.cpp
    // The four tabs in their order (meeting, contact, schedule, file).
    struct TabSlot {
        DuiLib::CCEFWebkitUI* webkit;
        int* loaded;
        const std::wstring* url;
    };
    std::array<TabSlot, 4> TabSlots();
    // WebkitCalls.cpp: the browser controls' operations, each nothing for a missing control.
    void RunWebkitScript(DuiLib::CCEFWebkitUI* webkit, const std::wstring& script);
    void LoadWebkitUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url);
    void ReloadWebkit(DuiLib::CCEFWebkitUI* webkit);
    static int WebkitBrowserId(DuiLib::CCEFWebkitUI* webkit);
    static bool WebkitHasPage(DuiLib::CCEFWebkitUI* webkit);  // its main frame shows an address
    // The error panel's reload: only the current tab loads again.
    void ReloadCurrentTab();
    void OnPageLoadEnd(int browserId, const std::wstring& url);
    void OnPageLoadError(int browserId);
    void OnBrowserCreated(int browserId);
    DuiLib::CCEFWebkitUI* FindWebkit(LPCTSTR name);

    // The window's state.
    int m_nMeetingWkeLoaded = 0;                    // 0 not loaded yet, 1 loaded, 2 load error
    DuiLib::CCEFWebkitUI* m_pMeetingWke = nullptr;  // "meeting_ie", tab 0
    int m_nContactWkeLoaded = 0;
    DuiLib::CCEFWebkitUI* m_pContactWke = nullptr;  // "contact_ie", tab 1
    int m_nScheduleWkeLoaded = 0;
    DuiLib::CCEFWebkitUI* m_pScheduleWke = nullptr;  // "schedule_ie", tab 2
    int m_nFileWkeLoaded = 0;
    DuiLib::CCEFWebkitUI* m_pFileWke = nullptr;     // "file_ie", tab 3
    DuiLib::CCEFWebkitUI* m_pImWke = nullptr;       // "im", hidden
    std::unique_ptr<DuiLib::CMenuWnd> m_pTrayMenu;  // the last tray menu made
    DuiLib::CTrayIcon m_trayIcon;
    DuiLib::CControlUI* m_pBtnStartMeeting = nullptr;
    DuiLib::CControlUI* m_pBtnSchedule = nullptr;
    DuiLib::CControlUI* m_pOfflineTips = nullptr;               // "layout_offline_tips"
    DuiLib::CControlUI* m_pOfflineTipsBtn = nullptr;            // "btn_offline_tips"
    DuiLib::CControlUI* m_pWelcomePage = nullptr;               // "wolcome_page"
    DuiLib::CControlUI* m_pWebErrorPanel = nullptr;             // "ie_error"
    DuiLib::CControlUI* m_pLoadingPanel = nullptr;              // "login_loading_panel"
    std::unique_ptr<PreMeetingSetFrame> m_pPreMeetingSetFrame;  // kept until the next call
    MeetingSubtitleFrame* m_pSubtitleFrame = nullptr;
    MeetingSubtitlePopFrame* m_pSubtitlePopFrame = nullptr;
    CWebBorwerWnd* m_pParticipantsWnd = nullptr;
    CMeetingServiceMgr* m_pMeetingServiceMgr = nullptr;
    CAuthServiceMgr* m_pAuthServiceMgr = nullptr;
    CMeetingPasswordWnd* m_pMeetingPasswordWnd = nullptr;
    std::unique_ptr<CSignInToPromptWnd> m_pSignInPromptWnd;  // the open check-in prompt
    CH323CallManager m_H323CallManager;
    std::wstring m_strMeetingPageUrl;
    std::wstring m_strSchedulePageUrl;
    std::wstring m_strContactPageUrl;
    std::wstring m_strFilePageUrl;
    std::wstring m_strControlPageUrl;
    std::wstring m_strWebinarPageUrl;
    std::wstring m_strVoiceControlPageUrl;
    std::wstring m_strImPageUrl;
    std::wstring m_strTrayMenuSkin = L"menu_zh-CN.xml";
    std::wstring m_strCreateLivePageUrl;
    int64_t m_tInitTime = 0;
    std::string m_strMeetingWndTitle;  // ANSI
    std::map<unsigned int, std::wstring> m_mapUserStatus;
    HANDLE m_hUserStatusMutex = nullptr;
    int m_nPendingCloseCode = -1;
    bool m_bImDisconnected = false;
    bool m_bImLoginStarted = false;
    bool m_bImPageLoaded = false;
    int m_nCurrentPage = -1;  // -1 none, 0 meeting, 1 contact, 2 schedule, 3 file, 4 management
    bool m_bMaximized = false;
    bool m_bUpdateAvailable = false;
    bool m_bImOnlineReported = false;
    bool m_bUpdateDownloading = false;
    bool m_bOpenJoinView;
    bool m_bJoinAfterLeave = false;
    HWND m_hIndividualPageWnd = nullptr;
    HWND m_hMyMeetingWnd = nullptr;
    HWND m_hMeetingDetailsWnd = nullptr;
    HWND m_hRingWnd = nullptr;
    HWND m_hParticipantsWnd = nullptr;
    HWND m_hConfirmWnd = nullptr;
    HWND m_hPersonalInfoWnd = nullptr;
    HWND m_hSettingMenuWnd = nullptr;
    HWND m_hDownloadTipsWnd = nullptr;
    HWND m_hUpdateLoadingWnd = nullptr;
    HWND m_hOpenFolderConfirmWnd = nullptr;
    HWND m_hAboutUsWnd = nullptr;
    HWND m_hVoiceWnd = nullptr;
    HWND m_hAccountWnd = nullptr;
    HWND m_hSessionNoticeWnd = nullptr;
    HWND m_hMeetingPasswordWnd = nullptr;
    HWND m_hQuestionWnd = nullptr;
    HWND m_hPausedNoticeWnd = nullptr;
    HWND m_hFraudDetectWnd = nullptr;
    HWND m_hEndMeetingConfirmWnd = nullptr;
    HWND m_hLiveStreamWnd = nullptr;
    HWND m_hUploadLogConfirmWnd = nullptr;
    HWND m_hQVaultRegisterWnd = nullptr;
    std::shared_ptr<COfflineTips> m_spOfflineTipsWnd;
    UpdateInfo m_updateInfo;
    bool m_bAutoCheckUpdate = true;
    bool m_bSavedMuteAudioOnJoin = false;
    bool m_bSavedVideoOffOnJoin = false;
    int m_nLogoutCode = -1;
    bool m_bDownloadError = false;
    uint64_t m_nSharingUserId = 0;
    std::string m_strLoginData;  // UTF-8
    int m_nImLoginSuccess = 0;
    std::shared_ptr<CNetworkDetectioTool> m_spNetworkDetectionTool;

    // Beside the description: the window's working bases, and the close that waits for the
    // engine's log-out or the meeting's end (the fallback timer closes with it, past the
    // meeting check).
    WorkingEndpoints m_endpoints;
    int m_nCloseFallbackCode = -1;
    bool m_bClosingAnyway = false;

    // The running update download (UpdateDownload.h), shared with its thread.
    std::shared_ptr<UpdateDownloadState> m_spUpdateDownload;
    // Whether a subtitle window was visible when the meeting window was last hidden.
    bool m_bRestoreSubtitleFrames = true;
};
