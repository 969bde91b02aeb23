// The user-interface command block (2424-2523): requests of the settings menu, the dialogs,
// the page bridge, the download thread and the backend replies. Every command acts on the
// main thread and frees its payload on every path; a number of the block that nothing here
// acts on only has its payload freed (BlockPayloads.h). The meeting commands are in
// UIMeetingCommands.cpp, the file page's downloads in UIFileCommands.cpp.

#include <memory>
#include <string>

#include "browser/WebBorwerWnd.h"
#include "cef/String.h"
#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "duilib/Option.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ChangePasswordWnd.h"
#include "ui/dialogs/ChangeUserNameWnd.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/ShowConfirmWnd.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameWnd.h"
#include "win32/Shell.h"
#include "win32/Win32.h"

namespace {

// The flags are joined bitwise. Where this set is used, a close code other than CLOSE_CODE_ACCEPT
// counts as a refusal, whichever way the window was closed.
constexpr int kAllButtons = CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CANCEL | CONFIRM_BUTTON_CLOSE;
constexpr int kToastMilliseconds = 3000;

// The backend's code for an account that may no longer use the service.
constexpr int kAccountDisabledCode = 10331;

}  // namespace

// The payload's place depends on the command: the tab switches and the fraud text carry it in
// lParam, the open-folder command uses both parameters, and the others that have one use wParam.
// The cast must name the type the sender allocated, because the unique_ptr deletes the object as
// that type.
void CFrameWnd::HandleUIMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_UI_CHANGE_PASSWORD:
            ShowChangePasswordWnd();
            break;
        case WM_UI_LOGOUT_CONFIRM:
            ConfirmLogout();
            break;
        case WM_UI_SETTINGS:
            ShowSettingDlg();
            break;
        case WM_UI_CHECK_UPDATE:
            OnCheckUpdateCommand(lParam == 1);
            break;
        case WM_UI_ABOUT:
            showAboutUs();
            break;
        case WM_UI_FEEDBACK:
            showFeedback();
            break;
        case WM_UI_SKIP_TO_MEETING:
            SkipToTab(0, m_pBtnStartMeeting, m_pMeetingWke, reinterpret_cast<CefString*>(lParam));
            break;
        case WM_UI_PASSWORD_RESET_DONE:
            if (gdata::GlobalData::getInstance().getLoginInfo())
                dbhelper::GetInstance().deleteLocalUser();
            Logout(CLOSE_CODE_PASSWORD_CHANGED);
            break;
        case WM_UI_SDK_LOGGED_OUT:
            // The message carries no close code; the one to use was left in m_nLogoutCode
            // beforehand.
            CloseNow(m_nLogoutCode);
            break;
        case WM_UI_OPEN_FOLDER: {
            // Both strings are owned before the question is asked, so they are freed whatever the
            // answer.
            std::unique_ptr<std::wstring> folder(reinterpret_cast<std::wstring*>(wParam));
            std::unique_ptr<std::wstring> question(reinterpret_cast<std::wstring*>(lParam));
            // The question comes before the folder test, so with an empty folder the user still
            // sees it, but accepting opens nothing.
            if (RunConfirmation(m_hOpenFolderConfirmWnd, question ? *question : std::wstring(),
                                kAllButtons) == CLOSE_CODE_ACCEPT &&
                folder && !folder->empty())
                ShellExecuteW(nullptr, L"open", folder->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            break;
        }
        case WM_UI_TOAST: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(wParam));
            // No toast covers a question the user must answer.
            if (text && !text->empty() && m_hConfirmWnd == nullptr && m_hSessionNoticeWnd == nullptr)
                ShowAlert(*text, static_cast<int>(lParam));
            break;
        }
        case WM_UI_QUESTION:
            showQuestion();
            break;
        case WM_UI_JOIN_BY_LINK:
            JoinByLaunchLink();
            break;
        case WM_UI_ACCOUNT_EXPIRED:
            // The notice is modal, and its loop goes on delivering messages. While it is open the
            // handle is set, so a second expiry message does nothing instead of stacking another
            // notice and another log-out. WM_UI_LOAD_ERROR tests the same handle, so the two
            // notices exclude each other too.
            if (m_hSessionNoticeWnd == nullptr) {
                RunNotice(m_hSessionNoticeWnd,
                          GetLangString("AccountInfoExpired", L"账号信息已过期，请重新登录"));
                dbhelper::GetInstance().deleteLocalUser();
                Logout(CLOSE_CODE_RELOGIN);
            }
            break;
        case WM_SHOW_ERROR_TEXT: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(wParam));
            // A missing text still opens the window, with empty content. m_hConfirmWnd is set
            // while it is open, which holds back toasts.
            RunConfirmation(m_hConfirmWnd, text ? *text : std::wstring(), CONFIRM_BUTTON_CLOSE);
            break;
        }
        case WM_UI_ALREADY_IN_MEETING: {
            std::unique_ptr<JoinMeetingInfo> request(reinterpret_cast<JoinMeetingInfo*>(wParam));
            // The handler only borrows the request, which is deleted when this case ends; it must
            // not keep or delete the pointer.
            OnAlreadyInMeeting(request.get());
            break;
        }
        case WM_UI_DOWNLOAD_DONE:
            onDownloadFinished(true);
            break;
        case WM_UI_JUMP_TO_SCHEDULE:
            SkipToTab(2, m_pBtnSchedule, m_pScheduleWke, reinterpret_cast<CefString*>(lParam));
            break;
        case WM_UI_UPDATE_CHECKED:
            pauseUpdateInfo();
            break;
        case WM_UI_SHOW_DOWNLOAD_PROGRESS:
            showDownloadProgressWnd(lParam != 0);
            break;
        case WM_UI_QA_SETTING:
            ApplyQuestionSetting(static_cast<int>(wParam), lParam != 0);
            break;
        case WM_UI_UNMUTE_SELF:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->UnMuteAudio(static_cast<unsigned int>(wParam));
            break;
        case WM_UI_ACCOUNT_INVALID:
            OnAccountInvalid(std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam)),
                             static_cast<int>(lParam));
            break;
        case WM_UI_CHANGE_USER_NAME:
            ShowChangeUserNameWnd();
            break;
        case WM_UI_APPLY_OPTIONS:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->SetMuteAudioWhenJoinMeeting(wParam != 0);
            break;
        case WM_UI_RELOGIN_SDK:
            ReloginMeetingAccount();
            break;
        case WM_UI_AUTH_NOT_COMPLETED:
            // Accepting tries the token again; cancelling or closing the window logs out.
            if (RunConfirmation(m_hConfirmWnd, GetLangString("AuthNotCompleted", L"鉴权尚未完成，请稍后重试"),
                                kAllButtons) == CLOSE_CODE_ACCEPT)
                verifyToken();
            else
                Logout(CLOSE_CODE_RELOGIN);
            break;
        case WM_UI_JOIN_BY_LINK_HANDLER:
            ShowMeetingPasswordWnd();
            break;
        case WM_UI_WEBINAR_ATTENDEE_TALK:
        case WM_UI_WEBINAR_PANELIST_VIDEO:
        case WM_UI_WEBINAR_ATTENDEE_CHAT:
            // The three commands share one handler, which gets the message number to tell them
            // apart.
            ApplyWebinarCommand(message, wParam, lParam);
            break;
        case WM_UI_REFRESH_TOKEN:
            refurshToken();
            break;
        case WM_UI_REFRESH_LIVE_LIST:
            RunWebkitScript(m_pMeetingWke, L"refreshLiveListHandler()");
            break;
        case WM_UI_SPOTLIGHT_VIDEO:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->SpotlightVideo(lParam != 0, static_cast<unsigned int>(wParam));
            break;
        case WM_UI_LOAD_ERROR:
            if (m_hSessionNoticeWnd == nullptr) {
                RunNotice(m_hSessionNoticeWnd, GetLangString("LoadError", L"鉴权尚未完成，请稍后重试"));
                Logout(CLOSE_CODE_RELOGIN);
            }
            break;
        case WM_UI_DOWNLOAD_CLOUD_FILES:
            DownloadCloudFiles(std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam)));
            break;
        case WM_UI_RUN_PAGE_JS: {
            std::unique_ptr<std::wstring> script(reinterpret_cast<std::wstring*>(wParam));
            if (script)
                RunWebkitScript(m_pFileWke, *script);
            break;
        }
        case WM_UI_CANCEL_DOWNLOAD:
            CancelDownloads(std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam)));
            break;
        case WM_UI_DOWNLOAD_STATUS:
            ReportDownloadStatus(static_cast<int>(wParam), static_cast<int>(lParam));
            break;
        case WM_UI_PRE_MEETING_SETTINGS:
            ShowPreMeetingSetting();
            break;
        case WM_UI_CLOSE_FEEDBACK:
            CloseWindowByHandle(m_hQuestionWnd);
            break;
        case WM_UI_MULTIMEDIA_PAUSED:
            ShowMultiMediaPausedNotice(2);
            break;
        case WM_UI_LINK_ADVANCE_MEETING: {
            std::unique_ptr<JoinMeetingInfo> request(reinterpret_cast<JoinMeetingInfo*>(wParam));
            // Borrowed for the length of the call, as with WM_UI_ALREADY_IN_MEETING.
            OnLinkAdvanceMeeting(request.get(), lParam != 0);
            break;
        }
        case WM_UI_RELOAD_TABS:
            ReloadAllTabs();
            break;
        case WM_UI_FRAUD_DETECT: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
            if (text)
                ShowFraudDetectConfirmWnd(*text);
            break;
        }
        case WM_UI_NETWORK_DETECTION:
            ShowNetworkDetectionTool();
            break;
        case WM_KICKED_LOGOUT:
            Logout(CLOSE_CODE_SIGNED_IN_ELSEWHERE);
            break;
        case WM_KICKING_CONFIRM: {
            std::unique_ptr<Json::Value> data(reinterpret_cast<Json::Value*>(wParam));
            if (!data) {
                LOGI << "["
                     << "CFrameWnd::HandleUIMessage"
                     << "][line: " << __LINE__ << "] "
                     << "data is null.";
                break;
            }
            ShowKickingConfirmWnd(data.get(), static_cast<int>(lParam));
            break;
        }
        case WM_UI_NOTICE: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(wParam));
            ShowConfirmWnd(m_hWnd, L"", text ? *text : std::wstring(), GetLangString("I see", L"我知道了"),
                           L"", CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CLOSE);
            break;
        }
        case WM_UI_SUBTITLE_OFF:
            if (m_pParticipantsWnd != nullptr)
                m_pParticipantsWnd->ShowWindow(false, true);
            // The service is stopped before ResetSubtitleSettings clears the lists, because a
            // service still running could add lines to lists just emptied. The reset also clears
            // the meeting and group ids, so it comes last.
            StopSubtitle();
            HideSubtitleFrames();
            ResetSubtitleSettings();
            break;
        case WM_UI_SUBTITLE_ON:
            OnSubtitlesOn();
            break;
        case WM_UI_MEETING_JOINED:
            EndJoinTelemetry();
            break;
        case WM_UI_CREATE_SUBTITLE_FRAMES:
            CreateMeetingFloatUI();
            break;
        case WM_UI_STOP_LIVE:
            ApplyLiveStreamCommand(wParam, lParam);
            break;
        case WM_UI_END_BY_HOST:
            ShowEndMeetingByHostWnd();
            break;
        default:
            // Frees what a command without a case brought along. A command given its own case no
            // longer gets here, so that case has to free its payload itself.
            FreeBlockPayload(message, wParam, lParam);
            break;
    }
}

void CFrameWnd::ShowChangePasswordWnd() {
    CBusinessLogic::GetInstance().AddDataPoint("MainFrame", "ChangePwdPage", "Click");
    PointSkinsAtProgramFolder();
    CChangePasswordWnd dialog(m_hWnd);
    if (dialog.Create(m_hWnd, GetLangString("ResetPwd", L"重置密码").c_str(), kDialogStyle, kDialogExStyle) ==
        nullptr) {
        LOGE << "the change-password window could not be made";
        return;
    }
    // Set only while the dialog is open. The dialog lives on this function's stack, so the handle
    // has to be cleared before the function returns.
    m_hAccountWnd = dialog.GetHWND();
    // Does more than centre: it runs the dialog and gives back its close code, as the other
    // callers show. The code is not used here.
    CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &dialog);
    m_hAccountWnd = nullptr;
}

void CFrameWnd::ShowChangeUserNameWnd() {
    // Stays empty when nobody is logged in, and the dialog then starts with an empty name.
    std::wstring currentName;
    if (auto user = gdata::GlobalData::getInstance().getLoginInfo())
        currentName = user->UserName;
    PointSkinsAtProgramFolder();
    CChangeUserNameWnd dialog(currentName);
    if (dialog.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the change-name window could not be made";
        return;
    }
    m_hAccountWnd = dialog.GetHWND();
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &dialog);
    m_hAccountWnd = nullptr;
    // Leaving the dialog without accepting ends here, with neither a toast nor a page update.
    if (code != CLOSE_CODE_ACCEPT)
        return;
    PostToast(m_hWnd, GetLangString("ChangeUserNameSuccess", L"用户名修改成功"), kToastMilliseconds);
    // These pages are told to update the name themselves; they are not loaded again.
    for (DuiLib::CCEFWebkitUI* tab : {m_pMeetingWke, m_pScheduleWke, m_pContactWke})
        RunWebkitScript(tab, L"updateName()");
}

// Follows the same steps as RunConfirmation, but is written out because this window has a title
// and RunConfirmation gives its window none.
void CFrameWnd::ConfirmLogout() {
    CBusinessLogic::GetInstance().AddDataPoint("MainFrame", "LogoutPage", "Click");
    PointSkinsAtProgramFolder();
    CConfirmWnd confirm(L"", GetLangString("IsSureLogout", L"确定要注销登录吗？"), kAllButtons);
    if (confirm.Create(m_hWnd, GetLangString("LogoutConfirm", L"注销登录").c_str(), kDialogStyle,
                       kDialogExStyle) == nullptr) {
        LOGE << "the log-out confirmation could not be made";
        return;
    }
    m_hConfirmWnd = confirm.GetHWND();
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &confirm);
    // Cleared before the answer is looked at. Left set, the handle would keep WM_UI_TOAST silent
    // from then on.
    m_hConfirmWnd = nullptr;
    if (code != CLOSE_CODE_ACCEPT)
        return;
    // The locally stored user is deleted only after the user has accepted, and before Logout
    // starts.
    if (gdata::GlobalData::getInstance().getLoginInfo())
        dbhelper::GetInstance().deleteLocalUser();
    Logout(CLOSE_CODE_RELOGIN);
}

// Takes ownership of `url`, which may be null. The page number and the button must belong
// together, as in 0 with the meeting button and 2 with the schedule button.
void CFrameWnd::SkipToTab(int page, DuiLib::CControlUI* button, DuiLib::CCEFWebkitUI* webkit,
                          CefString* url) {
    std::unique_ptr<CefString> address(url);
    // Has to be set before showTab, which is given no page number.
    m_nCurrentPage = page;
    // The cast gives null for a missing button or one that is not an option; the selection is then
    // skipped and the tab still changes.
    if (auto* option = dynamic_cast<DuiLib::COptionUI*>(button))
        option->Selected(true, false);
    // Without an address the tab is shown with whatever it has loaded already.
    if (address)
        LoadWebkitUrl(webkit, address->ToWString());
    showTab();
}

// Has three outcomes. Code 10331 shows a fixed text, deletes the stored user and logs out,
// ignoring the backend's message. A code that checkTokenExpired accepts needs nothing more here.
// With another code the message, if there is one, becomes a toast.
void CFrameWnd::OnAccountInvalid(std::unique_ptr<std::wstring> message, int code) {
    if (code == kAccountDisabledCode) {
        RunConfirmation(m_hConfirmWnd, GetLangString("AccountInvalid", L"该账号已被禁止使用Halvo"),
                        CONFIRM_BUTTON_ACCEPT);
        dbhelper::GetInstance().deleteLocalUser();
        Logout(CLOSE_CODE_RELOGIN);
        return;
    }
    // The token check stands first so that it also runs when no message came.
    if (checkTokenExpired(code) || !message)
        return;
    PostToast(m_hWnd, *message, kToastMilliseconds);
}

// Continues from the step the account has reached. Without authentication it starts that and
// returns, as the login has to wait for the result. With authentication but no login it logs in,
// and with both it does nothing.
void CFrameWnd::ReloginMeetingAccount() {
    if (m_pAuthServiceMgr == nullptr)
        return;
    // If Init fails, SDKAuth is not tried. The failure is posted rather than handled here, so its
    // modal notice opens after this function has returned.
    if (!m_pAuthServiceMgr->IsSDKAuthSuccess()) {
        // The authentication's result comes back as onAuthenticationReturn.
        if (!m_pAuthServiceMgr->Init() || !m_pAuthServiceMgr->SDKAuth())
            PostMessage(WM_UI_LOAD_ERROR);
    } else if (!m_pAuthServiceMgr->IsSDKLoginSuccess()) {
        loginZoom();
    }
}

// `handle` is the caller's member, which other commands test to learn that a window is open. It is
// set only while the dialog runs. If the dialog cannot be made, the handle is left unchanged and
// the result is 0.
UINT CFrameWnd::RunConfirmation(HWND& handle, const std::wstring& content, int buttons, bool onScreen) {
    PointSkinsAtProgramFolder();
    CConfirmWnd confirm(L"", content, buttons);
    if (confirm.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the confirmation could not be made";
        return 0;
    }
    handle = confirm.GetHWND();
    UINT code = 0;
    // Both branches block until the dialog closes and yield its close code; they differ in how the
    // dialog is placed.
    if (onScreen) {
        confirm.CenterWindow();
        code = confirm.ShowModal();
    } else {
        code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &confirm);
    }
    // Must happen before the return, because the dialog object is destroyed there and the handle
    // would outlive its window.
    handle = nullptr;
    return code;
}

UINT CFrameWnd::RunNotice(HWND& handle, const std::wstring& content) {
    // Offers a single button, so there is no choice to report; the callers in HandleUIMessage
    // ignore the result and log out however the notice was closed.
    return RunConfirmation(handle, content, CONFIRM_BUTTON_ACCEPT, true);
}
