// The user-interface command block (2424-2523): requests of the settings menu, the dialogs,
// the page bridge and the backend replies. Each command that has its handler here acts on
// the main thread and frees its payload; the others of the block only free theirs
// (BlockPayloads.h).

#include <memory>
#include <string>

#include "core/CloseCodes.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

void CFrameWnd::HandleUIMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_UI_SETTINGS:
            ShowSettingDlg();
            break;
        case WM_UI_ABOUT:
            showAboutUs();
            break;
        case WM_UI_FEEDBACK:
            showFeedback();
            break;
        case WM_UI_SDK_LOGGED_OUT:
            CloseNow(m_nLogoutCode);
            break;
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
        case WM_UI_ACCOUNT_EXPIRED:
            if (m_hSessionNoticeWnd == nullptr) {
                RunNotice(m_hSessionNoticeWnd,
                          GetLangString("AccountInfoExpired", L"账号信息已过期，请重新登录"));
                dbhelper::GetInstance().deleteLocalUser();
                Logout(CLOSE_CODE_RELOGIN);
            }
            break;
        case WM_UI_APPLY_OPTIONS:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->SetMuteAudioWhenJoinMeeting(wParam != 0);
            break;
        case WM_UI_RELOGIN_SDK:
            ReloginMeetingAccount();
            break;
        case WM_UI_AUTH_NOT_COMPLETED:
            if (RunConfirmation(m_hConfirmWnd, GetLangString("AuthNotCompleted", L"鉴权尚未完成，请稍后重试"),
                                CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CANCEL | CONFIRM_BUTTON_CLOSE) ==
                CLOSE_CODE_ACCEPT)
                verifyToken();
            else
                Logout(CLOSE_CODE_RELOGIN);
            break;
        case WM_UI_REFRESH_TOKEN:
            refurshToken();
            break;
        case WM_UI_LOAD_ERROR:
            if (m_hSessionNoticeWnd == nullptr) {
                RunNotice(m_hSessionNoticeWnd, GetLangString("LoadError", L"鉴权尚未完成，请稍后重试"));
                Logout(CLOSE_CODE_RELOGIN);
            }
            break;
        case WM_UI_PRE_MEETING_SETTINGS:
            ShowPreMeetingSetting();
            break;
        case WM_UI_MULTIMEDIA_PAUSED:
            ShowMultiMediaPausedNotice(2);
            break;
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
        default:
            FreeBlockPayload(message, wParam, lParam);
            break;
    }
}

void CFrameWnd::ReloginMeetingAccount() {
    if (m_pAuthServiceMgr == nullptr)
        return;
    if (!m_pAuthServiceMgr->IsSDKAuthSuccess()) {
        // The authentication's result comes back as onAuthenticationReturn.
        if (!m_pAuthServiceMgr->Init() || !m_pAuthServiceMgr->SDKAuth())
            PostMessage(WM_UI_LOAD_ERROR);
    } else if (!m_pAuthServiceMgr->IsSDKLoginSuccess()) {
        loginZoom();
    }
}

UINT CFrameWnd::RunConfirmation(HWND& handle, const std::wstring& content, int buttons, bool onScreen) {
    PointSkinsAtProgramFolder();
    CConfirmWnd confirm(L"", content, buttons);
    if (confirm.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the confirmation could not be made";
        return 0;
    }
    handle = confirm.GetHWND();
    UINT code = 0;
    if (onScreen) {
        confirm.CenterWindow();
        code = confirm.ShowModal();
    } else {
        code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &confirm);
    }
    handle = nullptr;
    return code;
}

UINT CFrameWnd::RunNotice(HWND& handle, const std::wstring& content) {
    return RunConfirmation(handle, content, CONFIRM_BUTTON_ACCEPT, true);
}
