/*
 * Takes the main window from construction to its close: it registers with the two engine managers,
 * builds texts, page addresses and browser tabs, and ends the window with a close code. InitWindow
 * uses the managers fetched in the constructor and picks the endpoints before it forms an address.
 * Closes asked for by Logout or the fallback timer arrive in OnClose, which refuses the code,
 * holds it back while a meeting ends, or lets it through. A held close leaves its code and a
 * running timer behind, so the window still goes when the engine stays silent. Heap payloads still
 * queued are freed during destruction.
 */
#include "ui/main/FrameWnd.h"

#include <algorithm>
#include <ctime>

#include "browser/PageCalls.h"
#include "core/CloseCodes.h"
#include "core/ControlHelpers.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TakeOverQuestion.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "db/dbhelper.h"
#include "duilib/PaintManager.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "net/TlsClientContext.h"
#include "ui/dialogs/MeetingPasswordWnd.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/dialogs/PreMeetingSetFrame.h"
#include "ui/dialogs/SignInToPromptWnd.h"
#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameTimers.h"
#include "win32/KernelObject.h"
#include "win32/Mutex.h"
#include "win32/Win32.h"

namespace {

constexpr UINT kProgramIcon = 105;

// The codes that end the main window; any other hides it to the tray.
bool IsAcceptedCloseCode(int code) {
    // A code handed to Logout or CloseNow has to be listed here. With one that is missing, OnClose
    // merely hides the window and its modal run goes on.
    switch (code) {
        case 6:
        case CLOSE_CODE_QUIT:
        case CLOSE_CODE_RELOGIN:
        case CLOSE_CODE_SIGNED_IN_ELSEWHERE:
        case CLOSE_CODE_IM_USER_NOT_FOUND:
        case CLOSE_CODE_LOGIN_ERROR_4002:
        case CLOSE_CODE_PASSWORD_CHANGED:
        case CLOSE_CODE_ACCOUNT_DELETED:
        case CLOSE_CODE_INSTALL_UPDATE:
        case CLOSE_CODE_RESTART:
        case 310:
            return true;
        default:
            return false;
    }
}

void SetLanguageText(DuiLib::CPaintManagerUI& manager, const wchar_t* control, const char* key,
                     const wchar_t* defaultText) {
    SetControlText(control, GetLangString(key, defaultText), manager);
}

}  // namespace

// No window handle exists yet, so work that needs one waits for InitWindow. The session may hold
// no manager, which is why both pointers are tested before use here and later.
CFrameWnd::CFrameWnd(bool openJoinView) : m_bOpenJoinView(openJoinView) {
    auto& session = gdata::GlobalData::getInstance();
    m_pAuthServiceMgr = session.getAuthServiceMgr();
    if (m_pAuthServiceMgr != nullptr)
        m_pAuthServiceMgr->SetEvent(this);
    // The process's one meeting manager; a later main window finds it made.
    session.createMeetingServiceMgr();
    m_pMeetingServiceMgr = session.getMeetingServiceMgr();
    if (m_pMeetingServiceMgr != nullptr)
        m_pMeetingServiceMgr->SetEvent(this);
    // Unnamed and not owned at creation. A failed creation leaves null, which the destructor
    // checks before closing the handle.
    m_hUserStatusMutex = CreateMutexW(nullptr, FALSE, nullptr);
    m_mapUserStatus.clear();
    LOGI << "initDownloadDB";
    if (auto user = session.getLoginInfo())
        dbhelper::GetInstance().initDownloadDB(user->UserId);
}

// The engine sinks are detached first, so that no event finds the members below half torn down.
CFrameWnd::~CFrameWnd() {
    // No engine event may reach a window that is gone; the next window registers itself.
    if (m_pMeetingServiceMgr != nullptr)
        m_pMeetingServiceMgr->ClearEvent(this);
    if (m_pAuthServiceMgr != nullptr)
        m_pAuthServiceMgr->SetEvent(nullptr);
    m_pTrayMenu.reset();
    ReleaseParticipantsWnd();
    DestroyOfflineTips();
    // OnClose and Logout have usually made this call already, so it has to tolerate being
    // repeated.
    StopUpdateDownload();
    DestroySubtitleFrames();
    delete m_pMeetingPasswordWnd;
    if (m_hUserStatusMutex != nullptr)
        CloseHandle(m_hUserStatusMutex);
    m_mapUserStatus.clear();
}

LPCTSTR CFrameWnd::GetWindowClassName() const {
    return L"HLVForm";
}

std::wstring CFrameWnd::GetSkinFile() {
    return L"MainFrame.xml";
}

void CFrameWnd::OnFinalMessage(HWND hwnd) {
    // A reply may have been handed over while the window was being destroyed.
    DropQueuedMessages(hwnd);
    WindowImplBase::OnFinalMessage(hwnd);
}

// These messages carry heap payloads that their handlers would free. A message that dies with the
// window never reaches its handler, so it is taken out of the queue here; the temporary unique_ptr
// frees a reply step without running it.
void CFrameWnd::DropQueuedMessages(HWND hwnd) {
    DropQueuedPageMessages(hwnd);
    DropQueuedTakeOverQuestions(hwnd);
    DropQueuedBlockPayloads(hwnd);
    MSG queued;
    while (PeekMessageW(&queued, hwnd, WM_FRAME_APPLY_REPLY, WM_FRAME_APPLY_REPLY, PM_REMOVE))
        std::unique_ptr<ReplyStep>(reinterpret_cast<ReplyStep*>(queued.lParam));
}

// The first of two sweeps, made while the handle is still valid; OnFinalMessage makes the second.
// Leaving `handled` FALSE lets the base class do its own work for WM_DESTROY.
LRESULT CFrameWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    DropQueuedMessages(m_hWnd);
    handled = FALSE;
    return 0;
}

void CFrameWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    LOGI << "FrameWnd InitWindow";
    SetIcon(kProgramIcon);
    CBusinessLogic::GetInstance().AddDataPoint("MainFrame", "MeetingPage", "Click");

    auto& session = gdata::GlobalData::getInstance();
    session.setMainWnd(m_hWnd);
    const std::string language = GetLanguage();
    m_tInitTime = static_cast<int64_t>(std::time(nullptr));

    // A VIP user's own domains, otherwise the service's defaults.
    auto user = session.getLoginInfo();
    // This comes before the first address is formed, because CurrentAppBaseUrl answers from the
    // selection made here. The pointer is null when nobody is signed in.
    m_endpoints.SelectForUser(user.get());
    // The paths are appended as they stand, so this relies on a base that ends with a slash.
    const std::wstring appBase = m_endpoints.CurrentAppBaseUrl();
    m_strMeetingPageUrl = appBase + L"win/meeting";
    m_strSchedulePageUrl = appBase + L"win/schedule";
    m_strContactPageUrl = appBase + L"win/contact";
    m_strFilePageUrl = appBase + L"win/file";
    m_strControlPageUrl = appBase + L"win/control";
    m_strVoiceControlPageUrl = appBase + L"win/voiceControl";
    m_strWebinarPageUrl = appBase + L"win/webinar";
    m_strCreateLivePageUrl = appBase + L"win/create_live";
    m_strImPageUrl = appBase + L"win/WebIm/index";

    // A language other than en-US and zh-TW keeps this title and the member's default skin,
    // menu_zh-CN.xml. The title is kept as ANSI text, so the Chinese ones are converted, while the
    // English one is plain ASCII.
    m_strMeetingWndTitle = WideToAnsi(L"Halvo 会议");
    if (language == "en-US") {
        m_strMeetingWndTitle = "Orsen Meeting";
        m_strTrayMenuSkin = L"menu_en-US.xml";
    } else if (language == "zh-TW") {
        m_strMeetingWndTitle = WideToAnsi(L"Halvo 會議");
        m_strTrayMenuSkin = L"menu_zh-TW.xml";
    }

    SetLanguageText(m_pm, L"label_AppName", "HalvoDesk", L"Halvo");
    SetLanguageText(m_pm, L"offline_tips", "OfflineTips", L"网络不可用，请检查你的网络");
    CallControlBoolSetter(L"offline_tips", true, m_pm);
    SetLanguageText(m_pm, L"lbl_startMeeting", "StartMeeting", L"开始");
    SetLanguageText(m_pm, L"login_loading_label", "LoginLoading", L"加载中...");
    SetLanguageText(m_pm, L"management_button", "ManageBackground", L"管理后台");
    SetLanguageText(m_pm, L"reload_web_btn", "Refresh", L"刷新");
    SetLanguageText(m_pm, L"reload_tips_label", "RefreshTips", L"网络加载异常");
    SetControlToolTip(L"settingbtn", GetLangString("Setting", L"设置"), m_pm);
    if (language == "en-US") {
        for (const wchar_t* name : {L"lbl_startMeeting", L"login_loading_label", L"management_button"})
            SetControlAttribute(name, L"font", L"5", m_pm);
    }

    // The paint manager owns the controls found here and below; the window keeps plain pointers
    // and must not delete them. A name the skin lacks gives null.
    m_pBtnStartMeeting = m_pm.FindControl(L"btn_startMeeting");
    m_pBtnSchedule = m_pm.FindControl(L"btn_schedule");
    m_pWelcomePage = m_pm.FindControl(L"wolcome_page");
    m_pWebErrorPanel = m_pm.FindControl(L"ie_error");
    m_pLoadingPanel = m_pm.FindControl(L"login_loading_panel");
    SetControlVisible(L"management_button", false, m_pm);

    // The current directory is shared by the whole process. It is set here and once more after the
    // pages and the engine have been started.
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    // Paired with DeleteTrayIcon in OnClose, which runs when a close is let through and not when
    // the window is hidden or waits for a meeting.
    m_trayIcon.CreateTrayIcon(m_hWnd, kProgramIcon, GetLangString("HalvoDesk", L"Halvo").c_str(),
                              WM_TRAY_NOTIFY);

    CenterWindow();
    SetForegroundWindow(m_hWnd);

    // The pages load over the process's verifying TLS context, which start-up may still be
    // building: the first loads would fail without it.
    net::ClientTlsContext();
    m_pImWke = FindWebkit(L"im");
    SetWebkitUrl(m_pImWke, m_strImPageUrl);
    m_pMeetingWke = FindWebkit(L"meeting_ie");
    SetWebkitUrl(m_pMeetingWke, m_strMeetingPageUrl);
    m_pContactWke = FindWebkit(L"contact_ie");
    SetWebkitUrl(m_pContactWke, m_strContactPageUrl);
    m_pScheduleWke = FindWebkit(L"schedule_ie");
    SetWebkitUrl(m_pScheduleWke, m_strSchedulePageUrl);
    m_pFileWke = FindWebkit(L"file_ie");
    SetWebkitUrl(m_pFileWke, m_strFilePageUrl);

    // Both engine steps must have succeeded for the short path. Otherwise verifyToken starts the
    // sign-in checks, and the meeting service is not initialised here.
    if (m_pAuthServiceMgr != nullptr && m_pAuthServiceMgr->IsSDKAuthSuccess() &&
        m_pAuthServiceMgr->IsSDKLoginSuccess()) {
        // The login window has authenticated the engine and logged the meeting account in.
        m_nImLoginSuccess = 1;
        checkUpdate();
        getConfig();
        getOption();
        // Posted rather than sent, so the join waits for the message loop instead of running in
        // the middle of this set-up.
        PostMessage(WM_UI_JOIN_BY_LINK);
        if (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->Init()) {
            LOGI << "MeetingService init success";
        } else {
            LOGE << "MeetingService init failed";
            PostMessage(WM_UI_LOAD_ERROR);
        }
    } else {
        verifyToken();
    }

    session.setLivePlatformUrl(L"");
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    m_pOfflineTips = m_pm.FindControl(L"layout_offline_tips");
    m_pOfflineTipsBtn = m_pm.FindControl(L"btn_offline_tips");
    CreateOfflineTips();

    startRefreshTokenTimer();
    LOGI << "FrameWnd InitWindow end.";
}

// Leaving `handled` FALSE lets the base class finish the close; TRUE keeps the window. For
// example, code 18 during a meeting leaves the meeting, stores 18 and arms the timer, while the
// child windows close at once. If the timer fires first, OnCloseFallback sends 18 again with
// m_bClosingAnyway set, the meeting test is skipped and the window ends.
LRESULT CFrameWnd::OnClose(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
    const int code = static_cast<int>(wParam);
    LOGI << "FrameWnd OnClose Msg=" << message << " code=" << code;
    handled = FALSE;
    if (!IsAcceptedCloseCode(code)) {
        // Hidden to the tray; the tray icon or WM_SHOW_FORM shows it again.
        handled = TRUE;
        ::ShowWindow(m_hWnd, SW_HIDE);
        return 0;
    }
    // A close that waits for a meeting comes through here a second time, so this step and the next
    // must bear repetition.
    if (code == CLOSE_CODE_SIGNED_IN_ELSEWHERE)
        dbhelper::GetInstance().deleteLocalUser();
    StopUpdateDownload();
    // Without the m_bClosingAnyway test, a meeting that does not end would hold back the
    // fallback's close as well, and arm the timer again.
    if (!m_bClosingAnyway && m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsInMeeting(false)) {
        // The window closes with the code once the meeting has ended.
        m_pMeetingServiceMgr->LeaveMeeting();
        handled = TRUE;
        m_nPendingCloseCode = code;
        ArmCloseFallback(code);
    }
    if (!handled)
        m_trayIcon.DeleteTrayIcon();
    // The list holds addresses of the members, so that CloseWindowByHandle can clear them. Handles
    // that Logout has already closed are null by now and are skipped.
    for (HWND* child :
         {&m_hRingWnd, &m_hIndividualPageWnd, &m_hMyMeetingWnd, &m_hMeetingDetailsWnd, &m_hParticipantsWnd,
          &m_hDownloadTipsWnd, &m_hOpenFolderConfirmWnd, &m_hAboutUsWnd, &m_hVoiceWnd, &m_hUpdateLoadingWnd,
          &m_hAccountWnd, &m_hQuestionWnd, &m_hLiveStreamWnd, &m_hPausedNoticeWnd, &m_hQVaultRegisterWnd})
        CloseWindowByHandle(*child);
    CloseOfflineTips();
    CloseSignInPrompt();
    return 0;
}

// The code is kept in m_nLogoutCode for the close at the end. If the engine accepts the log-out,
// this returns with the window still open; otherwise the window is asked to close before this
// returns.
void CFrameWnd::Logout(int closeCode) {
    m_nLogoutCode = closeCode;
    LOGI << "logout code : " << closeCode;
    StopUpdateDownload();
    // loginIM runs once per sign-in; clearing the flag marks that sign-in as over.
    m_bImLoginStarted = false;
    RunWebkitScript(m_pMeetingWke, L"clearStorage()");
    for (HWND* child :
         {&m_hRingWnd, &m_hIndividualPageWnd, &m_hMyMeetingWnd, &m_hMeetingDetailsWnd, &m_hParticipantsWnd,
          &m_hPersonalInfoWnd, &m_hSettingMenuWnd, &m_hConfirmWnd, &m_hOpenFolderConfirmWnd,
          &m_hDownloadTipsWnd, &m_hUpdateLoadingWnd, &m_hAboutUsWnd, &m_hVoiceWnd, &m_hAccountWnd,
          &m_hQuestionWnd, &m_hLiveStreamWnd, &m_hSessionNoticeWnd, &m_hQVaultRegisterWnd})
        CloseWindowByHandle(*child);
    CloseSignInPrompt();

    auto& store = dbhelper::GetInstance();
    const auto now = static_cast<int64_t>(std::time(nullptr));
    store.updateDataPoint("MainFrame", "Null", "Exit", now,
                          WideToAnsi(gdata::GlobalData::getInstance().getIMId()), 0);
    store.updateStayTime();

    if (m_pAuthServiceMgr != nullptr && m_pAuthServiceMgr->IsSDKLoginSuccess()) {
        // The user's mute-on-join choice outlives the session at the backend.
        if (auto user = gdata::GlobalData::getInstance().getLoginInfo()) {
            // Sent before the engine's log-out, while the user's token is at hand. MuteAudio is
            // false when there is no meeting manager.
            Json::Value body;
            body["Token"] = WideToUtf8(user->Token);
            body["MuteAudio"] =
                m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsMuteAudioWhenJoinMeeting();
            // The empty callback ignores the reply, so the log-out neither waits for the backend
            // nor learns of a failure.
            PostAsynJson(CurrentCapiBaseUrl(), L"v22/user/setOption", user->Token, body, HttpCallback(),
                         NowEpochMs());
        }
        if (m_pAuthServiceMgr->GetLoginStatus() == 2) {
            LOGI << "auth service begin logout";
            // The timer is armed only for an accepted log-out, the one case in which the window
            // waits for an answer.
            if (m_pAuthServiceMgr->Logout()) {
                // The engine's onLogout brings WM_UI_SDK_LOGGED_OUT, which closes the window.
                ArmCloseFallback(closeCode);
                return;
            }
            LOGE << "the engine refused the log-out; closing at once";
        }
    }
    // Reached when there is no logged-in engine account, when the login status is not 2, or when
    // the engine refused. The close still goes through OnClose and can wait there for a meeting.
    LOGE << "Abnormal exit";
    CloseNow(m_nLogoutCode);
}

void CFrameWnd::SwitchLanguage(const std::wstring& language) {
    // The detection tool is not among the windows Logout closes, so it is closed here. The
    // language is stored before Logout, because the restarted program has to find it.
    CloseNetworkDetectionTool();
    SetLanguage(language);
    Logout(CLOSE_CODE_RESTART);
}

void CFrameWnd::showChildWindows() {
    for (HWND child : {m_hParticipantsWnd, m_hConfirmWnd, m_hSettingMenuWnd, m_hDownloadTipsWnd,
                       m_hOpenFolderConfirmWnd, m_hAboutUsWnd, m_hVoiceWnd}) {
        if (child != nullptr)
            ::ShowWindow(child, SW_SHOW);
    }
    // Only the tab on show is laid out again. With -1 (no page) or 4 (management) there is no tab
    // browser to place.
    switch (m_nCurrentPage) {
        case 0:
            ResetWebkitPos(m_pMeetingWke);
            break;
        case 1:
            ResetWebkitPos(m_pContactWke);
            break;
        case 2:
            ResetWebkitPos(m_pScheduleWke);
            break;
        case 3:
            ResetWebkitPos(m_pFileWke);
            break;
        default:
            break;
    }
}

// SendMessageW returns after the child has handled WM_CLOSE, so the child has had its turn before
// the caller goes on. The handle is forgotten whatever the child did, which makes a second call
// harmless.
void CFrameWnd::CloseWindowByHandle(HWND& window) {
    if (window == nullptr)
        return;
    SendMessageW(window, WM_CLOSE, 0, 0);
    window = nullptr;
}

void CFrameWnd::ArmCloseFallback(int closeCode) {
    // The clamp keeps the wait usable and the milliseconds within UINT: a setting of 0 gives 1000
    // ms, and 99999 gives 3600 s, or 3,600,000 ms.
    const int seconds = std::clamp(settings::GetInt(settings::key::kSessionCloseWaitSeconds, 10), 1, 3600);
    m_nCloseFallbackCode = closeCode;
    // Setting the same timer id on the same window replaces the running timer. A second call
    // therefore restarts the wait, and its code takes the place of the earlier one.
    SetTimer(m_hWnd, kCloseFallbackTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
}

// The timer is stopped first, so that an older wait cannot fire with its own code after this
// close. If OnClose then has to wait for a meeting, it arms a fresh one.
void CFrameWnd::CloseNow(int closeCode) {
    KillTimer(m_hWnd, kCloseFallbackTimer);
    Close(static_cast<UINT>(closeCode));
}

void CFrameWnd::OnCloseFallback() {
    // A window timer repeats until it is killed, so without this the close would be requested
    // again after every interval.
    KillTimer(m_hWnd, kCloseFallbackTimer);
    LOGE << "no log-out or meeting end came in time; closing with " << m_nCloseFallbackCode;
    // Must be set before Close, since OnClose reads it to get past the meeting test.
    m_bClosingAnyway = true;
    Close(static_cast<UINT>(m_nCloseFallbackCode));
}

void CFrameWnd::CloseSignInPrompt() {
    if (!m_pSignInPromptWnd)
        return;
    // The object can outlive its window, so the handle is tested before use. The message is sent,
    // not posted, so that the prompt handles it before reset() frees the object.
    if (HWND prompt = m_pSignInPromptWnd->GetHWND(); prompt != nullptr && IsWindow(prompt))
        SendMessageW(prompt, WM_CLOSE, 0, 0);
    m_pSignInPromptWnd.reset();
}
