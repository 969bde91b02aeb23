// The windows the main window opens from its settings menu and for some notices. Each
// opener keeps its window's handle in a member while the window runs, so that a log-out or
// close can close it, runs it modally over the main window and acts on its close code.

#include <memory>
#include <string>

#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "duilib/DPI.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/AboutUsWnd.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/FraudDetectConfirmWnd.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/dialogs/PreMeetingSetFrame.h"
#include "ui/dialogs/QuestionWnd.h"
#include "ui/dialogs/ReplyTarget.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ReplyReading.h"
#include "ui/main/ShellOpen.h"
#include "win32/Win32.h"

namespace {

// The fraud notice stays above every window.
constexpr DWORD kTopmostDialogExStyle = WS_EX_WINDOWEDGE | WS_EX_TOPMOST;

// A coordinate that centres `size` in `extent`; 0 where it would lie left of or above it.
int CentredOrZero(int extent, int size) {
    // An extent of 1920 and a size of 660 give 630. An extent of 600 and a size of 690 give -45,
    // which becomes 0, so an oversized window overflows to the right or below and keeps its top
    // left corner in view.
    const int position = (extent - size) / 2;
    return position > 0 ? position : 0;
}

}  // namespace

// The dialog is placed twice: first from an assumed size of 660 by 690 so that it appears near its
// final place, then from the size its window really has. Without a meeting service there is no
// dialog to show.
void CFrameWnd::ShowSettingDlg() {
    LOGI << "FrameWnd ShowSettingDlg";
    if (m_pMeetingServiceMgr == nullptr)
        return;
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = workArea.right - workArea.left;
    const int height = workArea.bottom - workArea.top;
    // The assumed size is in pixels at 96 DPI. A monitor at 144 DPI gives 1.5, while version class
    // 2 keeps 1.0 whatever the monitor reports.
    const double scale = GetWinVersionClass() == 2 ? 1.0 : DuiLib::CDPI::GetMainMonitorDPI() / 96.0;

    HLVSDK::ShowSettingDlgParam placement;
    placement.parent = m_hWnd;
    // With a work area 1920 wide and a scale of 1.5 this is (1920 - 990) / 2 = 465. A dialog
    // larger than the work area would give a negative number, which is raised to 0.
    placement.left = std::max(0, static_cast<int>((width - 660 * scale) / 2));
    placement.top = std::max(0, static_cast<int>((height - 690 * scale) / 2));
    placement.show = true;
    placement.centre = false;
    placement.page = 0;
    m_pMeetingServiceMgr->ShowSettingDlg(placement);

    // The engine's dialog comes at its own size: centred again now that it is known.
    if (placement.settingsWindow == nullptr)
        return;
    // The window rectangle is in screen coordinates, so the size is the difference of its edges.
    // The same size goes back into MoveWindow, which therefore changes the position alone.
    RECT rc{};
    GetWindowRect(placement.settingsWindow, &rc);
    const int dialogWidth = rc.right - rc.left;
    const int dialogHeight = rc.bottom - rc.top;
    MoveWindow(placement.settingsWindow, CentredOrZero(width, dialogWidth),
               CentredOrZero(height, dialogHeight), dialogWidth, dialogHeight, FALSE);
}

// Fills the dialog from the session's option flags, waits for it to close and sends its switches
// to the backend. The session's own flags change only after the backend has answered with code 0,
// in ApplySavedOptions, so a failed save leaves them as they were.
void CFrameWnd::ShowPreMeetingSetting() {
    // The window of an earlier call goes now.
    m_pPreMeetingSetFrame = std::make_unique<PreMeetingSetFrame>();
    const OptionFlags options = gdata::GlobalData::getInstance().getOptionFlags();
    m_pPreMeetingSetFrame->SetOptions(options.EnableAutoStartCMR, options.OpenSubtitle,
                                      options.OpenVideoWatermark);
    PointSkinsAtProgramFolder();
    m_pPreMeetingSetFrame->DoModal(m_hWnd);

    // Whatever closed it, the switches as they stand go to the backend.
    const bool cloudRecord = m_pPreMeetingSetFrame->CloudRecord();
    const bool subtitles = m_pPreMeetingSetFrame->Subtitle();
    const bool watermark = m_pPreMeetingSetFrame->Watermark();
    // Looked up after the dialog has closed, since the sign-in may have ended while it was open.
    // Without a user there is no token to send, and the choice is dropped.
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body;
    body["Token"] = WideToUtf8(user->Token);
    body["AutoCloudRecord"] = cloudRecord;
    // One switch of the dialog drives two backend options: the summary follows the subtitles here
    // and again in ApplySavedOptions. The two places must stay in step, or the session would
    // differ from what the backend stored.
    body["OpenSubtitle"] = subtitles;
    body["OpenSummary"] = subtitles;
    body["OpenVideoWatermark"] = watermark;
    // The reply captures the handle and three plain values instead of this, because it may arrive
    // after the window object has gone. Posting to a handle that no longer exists just fails.
    HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/user/setOption", user->Token, body,
        [frame, cloudRecord, subtitles, watermark](int status, const Json::Value& reply,
                                                   const std::wstring&) {
            // A failed request ends here without a toast, and the session keeps its old flags.
            if (status != 200)
                return;
            ReadReply("setOption", [&] {
                const int code = ReplyCode(reply);
                if (code == 0) {
                    // The session change is handed to the window's own thread, where the
                    // dispatcher runs it with the live CFrameWnd.
                    PostToFrame(frame, [cloudRecord, subtitles, watermark](CFrameWnd& window) {
                        window.ApplySavedOptions(cloudRecord, subtitles, watermark);
                    });
                    return;
                }
                checkTokenExpired(code);
                // Also when the code ended the sign-in.
                const std::wstring text = GetLangString("ErrorCode" + std::to_string(code),
                                                        Utf8ToWide(reply.get("Message", "").asString()));
                // A code of 1005, for example, looks up the text "ErrorCode1005", with the reply's
                // own Message given as the alternative. The toast is posted with 3000
                // milliseconds.
                PostTextMessage(frame, WM_UI_TOAST, text, 3000);
            });
        },
        NowEpochMs());
}

// Takes the saved switches into the session: the option flags in every case, the running subtitle
// style only when a meeting service exists and no meeting is in progress.
void CFrameWnd::ApplySavedOptions(bool cloudRecord, bool subtitles, bool watermark) {
    auto& session = gdata::GlobalData::getInstance();
    session.updateOptionFlags([&](OptionFlags& options) {
        options.EnableAutoStartCMR = cloudRecord;
        options.OpenSubtitle = subtitles;
        options.OpenSummary = subtitles;
        options.OpenVideoWatermark = watermark;
    });
    // During a meeting the meeting's own subtitle settings stay.
    if (m_pMeetingServiceMgr == nullptr || m_pMeetingServiceMgr->IsInMeeting(false))
        return;
    session.updateSubtitleStyle([&](SubtitleStyle& style) {
        style.isOpenSubtitles = subtitles;
        style.isOpenSummary = subtitles;
        style.isOpenWatermark = watermark;
        // Switching subtitles on also makes them visible. Switching them off leaves
        // isShowSubtitles as it was.
        if (subtitles)
            style.isShowSubtitles = true;
    });
}

// Returns the tool's close code, or 0 when its window could not be created.
UINT CFrameWnd::ShowNetworkDetectionTool() {
    // An earlier tool is released; this one stays until the next call or the window's end.
    m_spNetworkDetectionTool = std::make_shared<CNetworkDetectioTool>();
    // A second reference for the length of the run: the modal loop still dispatches messages, and
    // a nested call would replace the member and otherwise destroy the tool while it is running.
    std::shared_ptr<CNetworkDetectioTool> tool = m_spNetworkDetectionTool;
    // RunDialog needs a handle to fill, but a local one is enough here: CloseNetworkDetectionTool
    // reaches the window through the kept object.
    HWND running = nullptr;
    return RunDialog(*tool, L"", running);
}

void CFrameWnd::CloseNetworkDetectionTool() {
    if (!m_spNetworkDetectionTool)
        return;
    // The object outlives its window, so a kept tool may already be closed. The handle is checked
    // before Close is called on it.
    HWND tool = m_spNetworkDetectionTool->GetHWND();
    if (tool != nullptr && IsWindow(tool))
        m_spNetworkDetectionTool->Close(CLOSE_CODE_DEFAULT);
}

void CFrameWnd::showFeedback() {
    // The path is appended without a separator, so the base address has to end with a slash.
    CQuestionWnd feedback(m_hWnd, CurrentAppBaseUrl() + L"win/feedback",
                          GetLangString("Feedback", L"意见反馈"));
    RunDialog(feedback, L"QuestionWnd", m_hQuestionWnd);
}

void CFrameWnd::showAboutUs() {
    CAboutUsWnd about;
    RunDialog(about, L"AboutUsWnd", m_hAboutUsWnd);
}

// Creates the dialog over the main window, runs it and returns its close code. A failed creation
// returns 0 and leaves `handle` untouched. The caller keeps the dialog object, which may live on
// the stack because this returns only after the run.
UINT CFrameWnd::RunDialog(DuiLib::CWindowWnd& dialog, LPCTSTR title, HWND& handle) {
    PointSkinsAtProgramFolder();
    if (dialog.Create(m_hWnd, title, kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the window " << dialog.GetWindowClassName() << " could not be made";
        return 0;
    }
    // Published before the run and cleared after it, so `handle` is non-null only while the window
    // can be closed from elsewhere.
    handle = dialog.GetHWND();
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &dialog);
    handle = nullptr;
    return code;
}

void CFrameWnd::showQuestion() {
    const std::wstring url = CurrentAppBaseUrl() + L"notes/question.html";
    LOGI << "CFrameWnd::showQuestion"
         << " url " << url;
    OpenWebAddressInShell(url);
}

// Messages are still dispatched while the notice is open, so another pause can arrive here. A
// handle already set turns it away instead of stacking a second notice.
void CFrameWnd::ShowMultiMediaPausedNotice(int kind) {
    if (m_hPausedNoticeWnd != nullptr)
        return;
    const std::wstring text =
        kind == 2 ? GetLangString("MultiMediaPauseInMeeting", L"视频会议功能已被暂停使用！")
                  : GetLangString("MultiMediaPauseLeisure", L"视频会议功能已被暂停使用，无法开始会议！");
    const UINT code = RunNotice(m_hPausedNoticeWnd, text);
    if (code == CLOSE_CODE_ACCEPT) {
        // The stored local user is removed before the log-out starts, so it is already gone when
        // the sign-in comes up again.
        dbhelper::GetInstance().deleteLocalUser();
        Logout(CLOSE_CODE_RELOGIN);
    }
}

// Does the work of RunDialog itself, because this notice needs the topmost style and has its
// button texts set between creation and the modal run. The handle again keeps a second notice from
// opening over the first.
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
