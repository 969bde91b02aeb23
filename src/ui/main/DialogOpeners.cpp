// The windows the main window opens from its settings menu and for some notices. Each
// opener keeps its window's handle in a member while the window runs, so that a log-out or
// close can close it, runs it modally over the main window and acts on its close code.

#include <string>

#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "db/dbhelper.h"
#include "duilib/DPI.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/AboutUsWnd.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/FraudDetectConfirmWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ShellOpen.h"
#include "win32/Win32.h"

namespace {

// The fraud notice stays above every window.
constexpr DWORD kTopmostDialogExStyle = WS_EX_WINDOWEDGE | WS_EX_TOPMOST;

// A coordinate that centres `size` in `extent`; 0 where it would lie left of or above it.
int CentredOrZero(int extent, int size) {
    const int position = (extent - size) / 2;
    return position > 0 ? position : 0;
}

}  // namespace

void CFrameWnd::ShowSettingDlg() {
    LOGI << "FrameWnd ShowSettingDlg";
    if (m_pMeetingServiceMgr == nullptr)
        return;
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = workArea.right - workArea.left;
    const int height = workArea.bottom - workArea.top;
    const double scale = GetWinVersionClass() == 2 ? 1.0 : DuiLib::CDPI::GetMainMonitorDPI() / 96.0;

    HLVSDK::ShowSettingDlgParam placement;
    placement.parent = m_hWnd;
    placement.left = std::max(0, static_cast<int>((width - 660 * scale) / 2));
    placement.top = std::max(0, static_cast<int>((height - 690 * scale) / 2));
    placement.show = true;
    placement.centre = false;
    placement.page = 0;
    m_pMeetingServiceMgr->ShowSettingDlg(placement);

    // The engine's dialog comes at its own size: centred again now that it is known.
    if (placement.settingsWindow == nullptr)
        return;
    RECT rc{};
    GetWindowRect(placement.settingsWindow, &rc);
    const int dialogWidth = rc.right - rc.left;
    const int dialogHeight = rc.bottom - rc.top;
    MoveWindow(placement.settingsWindow, CentredOrZero(width, dialogWidth),
               CentredOrZero(height, dialogHeight), dialogWidth, dialogHeight, FALSE);
}

void CFrameWnd::showAboutUs() {
    PointSkinsAtProgramFolder();
    CAboutUsWnd about;
    if (about.Create(m_hWnd, L"AboutUsWnd", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the about window could not be made";
        return;
    }
    m_hAboutUsWnd = about.GetHWND();
    CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &about);
    m_hAboutUsWnd = nullptr;
}

void CFrameWnd::showQuestion() {
    const std::wstring url = CurrentAppBaseUrl() + L"notes/question.html";
    LOGI << "CFrameWnd::showQuestion"
         << " url " << url;
    OpenWebAddressInShell(url);
}

void CFrameWnd::ShowMultiMediaPausedNotice(int kind) {
    if (m_hPausedNoticeWnd != nullptr)
        return;
    const std::wstring text =
        kind == 2 ? GetLangString("MultiMediaPauseInMeeting", L"视频会议功能已被暂停使用！")
                  : GetLangString("MultiMediaPauseLeisure", L"视频会议功能已被暂停使用，无法开始会议！");
    const UINT code = RunNotice(m_hPausedNoticeWnd, text);
    if (code == CLOSE_CODE_ACCEPT) {
        dbhelper::GetInstance().deleteLocalUser();
        Logout(CLOSE_CODE_RELOGIN);
    }
}

void CFrameWnd::ShowFraudDetectConfirmWnd(const std::wstring& text) {
    if (m_hFraudDetectWnd != nullptr)
        return;
    PointSkinsAtProgramFolder();
    CFraudDetectConfirmWnd notice(L"", text,
                                  CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CANCEL | CONFIRM_BUTTON_CLOSE);
    if (notice.Create(m_hWnd, L"", kDialogStyle, kTopmostDialogExStyle) == nullptr) {
        LOGE << "the fraud notice could not be made";
        return;
    }
    m_hFraudDetectWnd = notice.GetHWND();
    notice.SetButtonTexts(GetLangString("I see", L"我知道了"),
                          GetLangString("IgnoreFraudDetect", L"不再提醒"));
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &notice);
    m_hFraudDetectWnd = nullptr;
    // The cancel button is the do-not-remind-again choice.
    if (code == CLOSE_CODE_CANCEL)
        CBusinessLogic::GetInstance().NotifyCAPIIgnoreFraudDetect();
}
