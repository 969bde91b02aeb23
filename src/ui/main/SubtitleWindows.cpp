// The subtitle windows of the main window: the bar and the history window over the meeting
// engine's meeting window, which the main window owns and keeps in step with the meeting
// window (2625-2722), the new subtitle lines (2724), the speech service's start and stop,
// and the page's subtitle and summary switches. The windows exist from their first need
// until the meeting window is destroyed; at most one of them is shown. Main thread.

#include <deque>
#include <memory>
#include <string>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/MeetingSubtitleFrame.h"
#include "meeting/MeetingSubtitlePopFrame.h"
#include "meeting/SubtitleHelper.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// The settings requests carry their switches as the texts "true" and "false", not as JSON
// booleans.
const char* FlagText(bool on) {
    return on ? "true" : "false";
}

// Destroys the window of `frame` (when it still has one) and the object.
template <class Frame>
void DestroyFrame(Frame*& frame) {
    // The pointer is taken by reference and ends as null, so a second call does nothing and later
    // null tests hold.
    if (frame == nullptr)
        return;
    // The window goes before the object, because DestroyWindow still sends messages to the
    // window's code. IsWindow covers a handle whose window has already gone, as happens when
    // Windows destroys an owned window along with its owner.
    if (HWND window = frame->GetHWND(); window != nullptr && IsWindow(window))
        DestroyWindow(window);
    delete frame;
    frame = nullptr;
}

// Sends nothing when nobody is logged in, since the request needs the user's token. The reply is
// only logged.
void PostSettingsRequest(const std::wstring& base, const wchar_t* path, const Json::Value& body) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    // Captured by value in the callback below, which can run after this function has returned.
    const std::string name = WideToUtf8(path);
    PostAsynJson(
        base, path, user->Token, body,
        [name](int status, const Json::Value&, const std::wstring&) { LOGI << name << ",Result=" << status; },
        NowEpochMs());
}

}  // namespace

HWND CFrameWnd::GetMeetingWindowHandle() {
    if (m_pMeetingServiceMgr == nullptr)
        return nullptr;
    HLVSDK::IMeetingUIController* ui = m_pMeetingServiceMgr->GetUIController();
    if (ui == nullptr)
        return nullptr;
    // Both start as null, so a call that fills in nothing yields null. The engine reports two
    // windows; the subtitle windows follow the first.
    HWND first = nullptr;
    HWND second = nullptr;
    ui->GetMeetingUIWnd(first, second);
    return first;
}

bool CFrameWnd::IsMeetingWindowVisible() {
    HWND meetingWindow = GetMeetingWindowHandle();
    return meetingWindow != nullptr && IsWindowVisible(meetingWindow);
}

// Makes the bar anew on each call but keeps an existing history window, along with the lines
// already added to it. Both are left hidden, and the caller decides which to show. Since creation
// can fail, a caller that goes on to use the windows has to test both pointers again.
void CFrameWnd::CreateMeetingFloatUI() {
    HWND meetingWindow = GetMeetingWindowHandle();
    if (meetingWindow == nullptr)
        return;
    DestroyFrame(m_pSubtitleFrame);
    LOGI << "Create MeetingSubtitleFrame success";
    PointSkinsAtProgramFolder();
    m_pSubtitleFrame = new MeetingSubtitleFrame();
    if (m_pSubtitleFrame->CreateDuiWindow(meetingWindow, L"MeetingSubtitleFrame", kDialogStyle,
                                          kDialogExStyle) == nullptr) {
        LOGE << "the subtitle bar could not be made";
        DestroyFrame(m_pSubtitleFrame);
        return;
    }
    m_pSubtitleFrame->ShowWindow(false, true);
    if (m_pSubtitlePopFrame == nullptr) {
        m_pSubtitlePopFrame = new MeetingSubtitlePopFrame();
        if (m_pSubtitlePopFrame->CreateDuiWindow(meetingWindow, L"MeetingSubtitlePopFrame", kDialogStyle,
                                                 kDialogExStyle) == nullptr) {
            LOGE << "the subtitle history could not be made";
            // The bar goes too, so that it is not left without its partner.
            DestroyFrame(m_pSubtitlePopFrame);
            DestroyFrame(m_pSubtitleFrame);
            return;
        }
    }
    m_pSubtitlePopFrame->ShowWindow(false, true);
    // The links are set on every call because the bar is a new object each time, even when the
    // history window was kept.
    m_pSubtitleFrame->SetPartnerFrame(m_pSubtitlePopFrame);
    m_pSubtitlePopFrame->SetPartnerFrame(m_pSubtitleFrame);
}

void CFrameWnd::DestroySubtitleFrames() {
    // Both links are cut before either window is destroyed, so neither can reach a partner that
    // has been deleted.
    if (m_pSubtitleFrame != nullptr)
        m_pSubtitleFrame->SetPartnerFrame(nullptr);
    if (m_pSubtitlePopFrame != nullptr)
        m_pSubtitlePopFrame->SetPartnerFrame(nullptr);
    DestroyFrame(m_pSubtitleFrame);
    DestroyFrame(m_pSubtitlePopFrame);
}

// Works in two directions, depending on the meeting window's present state. When that window is
// hidden, it notes whether a subtitle window was visible and hides both. When it is visible again,
// that note and the user's style decide what returns. For example, with the bar visible, hiding
// sets m_bRestoreSubtitleFrames to true; on return, with isShowPopSubtitles false, the bar is the
// one considered.
void CFrameWnd::SyncSubtitleFrames() {
    if (IsMeetingWindowVisible()) {
        const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
        if (!m_bRestoreSubtitleFrames || !style.isShowSubtitles)
            return;
        // The style picks the window to bring back, and the other one is hidden first so that they
        // do not appear together.
        if (style.isShowPopSubtitles) {
            if (m_pSubtitlePopFrame != nullptr && m_pSubtitlePopFrame->IsShown()) {
                if (m_pSubtitleFrame != nullptr)
                    m_pSubtitleFrame->ShowWindow(false, true);
                m_pSubtitlePopFrame->ShowWindow(true, true);
                m_pSubtitlePopFrame->ShowCentered();
            }
        } else if (m_pSubtitleFrame != nullptr && m_pSubtitleFrame->IsShown()) {
            if (m_pSubtitlePopFrame != nullptr)
                m_pSubtitlePopFrame->ShowWindow(false, true);
            m_pSubtitleFrame->ShowFrame();
        }
    } else if (m_pSubtitleFrame != nullptr && m_pSubtitlePopFrame != nullptr) {
        // Must be read before HideSubtitleFrames, after which both windows would count as not
        // visible.
        m_bRestoreSubtitleFrames = m_pSubtitleFrame->IsVisible() || m_pSubtitlePopFrame->IsVisible();
        HideSubtitleFrames();
    }
}

void CFrameWnd::HandleSubtitleFrameMessage(UINT message, WPARAM wParam, LPARAM) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    // Messages about a window other than the current meeting window are dropped. The destroyed
    // message is exempt, so the subtitle windows go even if the engine no longer reports that
    // handle. The position message is exempt because it hands its own handle on.
    if (message != WM_SUBTITLE_MEETING_WND_DESTROYED && message != WM_SUBTITLE_MEETING_WND_POS_CHANGED &&
        window != GetMeetingWindowHandle())
        return;
    switch (message) {
        case WM_SUBTITLE_MEETING_WND_MOVED:
        case WM_SUBTITLE_MEETING_WND_SIZED:
            if (m_pSubtitleFrame != nullptr && m_pSubtitleFrame->IsVisible())
                m_pSubtitleFrame->DockToMeetingWindow();
            break;
        case WM_SUBTITLE_MEETING_WND_SHOWN:
            // SyncSubtitleFrames asks for the window's state itself, so this one message serves
            // both appearing and disappearing.
            SyncSubtitleFrames();
            break;
        case WM_SUBTITLE_MEETING_WND_DESTROYED:
            DestroySubtitleFrames();
            break;
        case WM_SUBTITLE_MEETING_WND_POS_CHANGED:
            if (m_pSubtitleFrame != nullptr && window != nullptr)
                m_pSubtitleFrame->FollowMeetingWindow(window);
            break;
        default:
            break;
    }
}

// The line itself is not in the message: wParam 0 means the newest final line, another value the
// newest pending one. A final line goes to the bar and the history. A pending one goes only to the
// bar, since its text may still change and would otherwise fill the history with half-finished
// versions.
void CFrameWnd::HandleSubtitleLineMessage(UINT, WPARAM wParam, LPARAM) {
    if (!gdata::GlobalData::getInstance().getSubtitleStyle().isOpenSubtitles)
        return;
    // The first line creates the windows if they are missing. They start hidden, so this alone
    // puts nothing on screen.
    if (m_pSubtitleFrame == nullptr || m_pSubtitlePopFrame == nullptr)
        CreateMeetingFloatUI();
    if (m_pSubtitleFrame == nullptr || m_pSubtitlePopFrame == nullptr)
        return;
    SubtitleHelper& speech = SubtitleHelper::GetInstance();
    if (wParam == 0) {
        const std::deque<SubtitleItem> lines = speech.GetFinalSubtitles();
        if (lines.empty())
            return;
        const SubtitleItem newest = lines.back();
        m_pSubtitleFrame->SetSubtitleText(newest);
        m_pSubtitlePopFrame->AddSubtitleItem(newest);
    } else {
        const std::deque<SubtitleItem> lines = speech.GetPendingSubtitles();
        if (lines.empty())
            return;
        m_pSubtitleFrame->SetSubtitleText(lines.back());
    }
}

// The hooker is started for every participant, while the audio subscription and the speech service
// are meant for the host: a client that is not the host leaves after the hooker. The others get
// their lines over IM.
void CFrameWnd::StartSubtitleService() {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    if (!session.getOptionFlags().SubtitleAndSummary)
        return;
    if (m_pMeetingServiceMgr != nullptr) {
        // Comes before GetUIHooker, whose result may still be null and is tested.
        m_pMeetingServiceMgr->InitUIHooker();
        if (HLVSDK::IUIHooker* hooker = m_pMeetingServiceMgr->GetUIHooker())
            hooker->Start();
        if (!m_pMeetingServiceMgr->CheckMySelfIsHost())
            return;
        m_pMeetingServiceMgr->SubscribeAudioRawData();
    }
    auto user = session.getLoginInfo();
    const std::string userId = user ? WideToAnsi(user->UserId) : std::string();
    LOGD << "subtitle service for user " << userId;
    SubtitleHelper::GetInstance().Start(userId, m_hWnd);
}

// Has no host test, so it also works for a client that is not the host, as OnSubtitlesOn needs. It
// leaves the subtitle windows alone; hiding them is a separate step.
void CFrameWnd::StopSubtitle() {
    if (!gdata::GlobalData::getInstance().getOptionFlags().SubtitleAndSummary)
        return;
    if (m_pMeetingServiceMgr != nullptr) {
        if (HLVSDK::IUIHooker* hooker = m_pMeetingServiceMgr->GetUIHooker())
            hooker->Stop();
        m_pMeetingServiceMgr->UnSubscribeAudioRawData();
    }
    SubtitleHelper::GetInstance().Uninit();
}

void CFrameWnd::ResetSubtitleSettings() {
    SubtitleHelper::GetInstance().ClearSubtitles();
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // Only the two ids are cleared; the switches keep their values. The save comes after the
    // update so that the stored copy has the cleared ids as well.
    session.updateSubtitleStyle([](SubtitleStyle& style) {
        style.meetingId.clear();
        style.groupId.clear();
    });
    dbhelper::GetInstance().SaveSubtitleStyle(session.getSubtitleStyle());
}

void CFrameWnd::HideSubtitleFrames() {
    if (m_pSubtitleFrame != nullptr)
        m_pSubtitleFrame->ShowWindow(false, true);
    if (m_pSubtitlePopFrame != nullptr)
        m_pSubtitlePopFrame->ShowWindow(false, true);
}

void CFrameWnd::OnSubtitlesOn() {
    if (m_pMeetingServiceMgr == nullptr)
        return;
    // A client that is not the host stops the service rather than leaving it as it was.
    if (m_pMeetingServiceMgr->CheckMySelfIsHost())
        StartSubtitleService();
    else
        StopSubtitle();
    // The history opens only from a bar that is on screen; with the bar hidden or missing, no
    // window appears.
    if (m_pSubtitleFrame != nullptr && m_pSubtitleFrame->IsVisible() && m_pSubtitlePopFrame != nullptr) {
        m_pSubtitlePopFrame->ShowWindow(true, true);
        m_pSubtitlePopFrame->ShowCentered();
    }
}

void CFrameWnd::H5NotifySubtitle(WPARAM, std::string* kindText) {
    // Takes over the string, so each return below frees it.
    std::unique_ptr<std::string> kind(kindText);
    if (!kind)
        return;
    // The text names only what changed. The new values come from the stored style, so they must be
    // stored before this is called.
    const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
    if (*kind == "Subtitle") {
        // Only the host switches the service and reports the change to the backend.
        if (m_pMeetingServiceMgr == nullptr || !m_pMeetingServiceMgr->CheckMySelfIsHost())
            return;
        if (style.isOpenSubtitles)
            StartSubtitleService();
        else
            StopSubtitle();
        Json::Value body;
        body["MeetingId"] = style.meetingId;
        body["OpenSubtitle"] = FlagText(style.isOpenSubtitles);
        PostSettingsRequest(CurrentCapiBaseUrl(), L"v22/meeting/subtitleSettings", body);
    } else if (*kind == "Summary") {
        Json::Value body;
        body["MeetingId"] = style.meetingId;
        body["OpenSummary"] = FlagText(style.isOpenSummary);
        body["OpenSubtitle"] = FlagText(style.isOpenSubtitles);
        PostSettingsRequest(CurrentCapiBaseUrl(), L"v22/meeting/summarySettings", body);
    } else if (*kind == "ShowSubtitle") {
        // Runs even when the meeting window is not visible; the windows then exist but stay
        // hidden.
        CreateMeetingFloatUI();
        if (!IsMeetingWindowVisible() || m_pSubtitleFrame == nullptr || m_pSubtitlePopFrame == nullptr)
            return;
        if (style.isShowPopSubtitles) {
            m_pSubtitleFrame->ShowWindow(false, true);
            m_pSubtitlePopFrame->ShowWindow(true, true);
            m_pSubtitlePopFrame->ShowCentered();
        } else {
            m_pSubtitlePopFrame->ShowWindow(false, true);
            m_pSubtitleFrame->ShowWindow(true, true);
            m_pSubtitleFrame->ShowFrame();
        }
    } else if (m_pSubtitleFrame != nullptr && IsMeetingWindowVisible() && m_pSubtitleFrame->IsVisible()) {
        // Reached by a kind not named above; it refreshes a bar that is already visible and opens
        // nothing.
        m_pSubtitleFrame->ShowFrame();
    }
}
