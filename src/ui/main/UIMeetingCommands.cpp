// The meeting commands of the user-interface block: the launch link's join and its
// meeting-password window, the questions when a link's meeting meets a running one, the
// webinar and Q&A switches, and the end of the join's telemetry. Main thread.

#include <memory>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/QueltSDKHelper.h"
#include "core/WindowMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/MeetingPasswordWnd.h"
#include "ui/dialogs/ShowConfirmWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/LiveStreamInfo.h"
#include "win32/Win32.h"

namespace {

// Both yes/no questions offer these three buttons. The callers test only for CLOSE_CODE_ACCEPT, so
// cancelling and closing the window both count as a no.
constexpr int kAllButtons = CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CANCEL | CONFIRM_BUTTON_CLOSE;

// The telemetry processes that a join through the page (2) or a launch link (3) opened.
constexpr int kPageJoinProcess = 15;
constexpr int kLinkJoinProcess = 14;

// The engine's number of the running meeting, 0 without one.
uint64_t EngineMeetingNumber(CMeetingServiceMgr* meetings) {
    if (meetings == nullptr)
        return 0;
    HLVSDK::IMeetingInfo* info = meetings->GetMeetingInfo();
    return info != nullptr ? info->GetMeetingNumber() : 0;
}

// Asks for the info object and not for the number, so a meeting whose number reads 0 still counts
// here, although EngineMeetingNumber cannot tell it from no meeting.
bool EngineHasMeetingInfo(CMeetingServiceMgr* meetings) {
    return meetings != nullptr && meetings->GetMeetingInfo() != nullptr;
}

}  // namespace

// Hands the launch link's join to the password window's object without showing a window;
// ShowMeetingPasswordWnd later shows the same object. Does nothing unless the link carries an
// action of 0 or more and a positive meeting number.
void CFrameWnd::JoinByLaunchLink() {
    const AutoJoinParam link = gdata::GlobalData::getInstance().getAutoJoinParam();
    if (link.Action < 0 || link.MeetingNo <= 0)
        return;
    // An object left from an earlier link, or one whose window is open, is reused, so there is at
    // most one at a time.
    if (m_pMeetingPasswordWnd == nullptr)
        m_pMeetingPasswordWnd = new CMeetingPasswordWnd(m_hWnd);
    const bool inMeeting = m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsInMeeting(false);
    // Has to precede the request: the state given here decides in which slot the window keeps the
    // join record, and OnLinkAdvanceMeeting must later clear that same slot.
    m_pMeetingPasswordWnd->SetMeetingState(static_cast<int>(EngineMeetingNumber(m_pMeetingServiceMgr)),
                                           inMeeting);
    m_pMeetingPasswordWnd->RequestJoinMeeting(L"");
}

// Runs the password window modally and then destroys it. The call does not return before the
// window closes, yet it can be entered again meanwhile, because messages are still handled during
// the modal run. Such an inner call only repeats the page scripts and leaves the object to the
// outer one.
void CFrameWnd::ShowMeetingPasswordWnd() {
    if (m_pMeetingPasswordWnd == nullptr)
        m_pMeetingPasswordWnd = new CMeetingPasswordWnd(m_hWnd);
    // A request while the window runs finds it open: only the run that made it owns it.
    const bool alreadyOpen = m_hMeetingPasswordWnd != nullptr;
    if (!alreadyOpen) {
        PointSkinsAtProgramFolder();
        m_hMeetingPasswordWnd = m_pMeetingPasswordWnd->Create(m_hWnd, L"", kDialogStyle, kDialogExStyle);
        // Dropping the object here lets the next launch link start with a fresh one instead of one
        // whose window failed.
        if (m_hMeetingPasswordWnd == nullptr) {
            LOGE << "the meeting-password window could not be made";
            delete m_pMeetingPasswordWnd;
            m_pMeetingPasswordWnd = nullptr;
            return;
        }
    }
    RunWebkitScript(m_pMeetingWke, L"joinMeetingByLinkHandler()");
    RunWebkitScript(m_pScheduleWke, L"joinMeetingByLinkHandler()");
    if (alreadyOpen)
        return;
    m_pMeetingPasswordWnd->ShowModal();
    // Only now is the object free to go, as the modal run was still using it. Pointer and handle
    // are cleared together: the handle is what marks the window as open, so a stale one would make
    // the next request return without showing anything.
    delete m_pMeetingPasswordWnd;
    m_pMeetingPasswordWnd = nullptr;
    m_hMeetingPasswordWnd = nullptr;
}

// Answers a join request that arrives while the engine has a meeting. The same number gets a
// notice with one button and nothing else changes; a different number gets the question whether to
// leave. Without a request or a running meeting nothing is asked.
void CFrameWnd::OnAlreadyInMeeting(const JoinMeetingInfo* request) {
    if (request == nullptr || !EngineHasMeetingInfo(m_pMeetingServiceMgr))
        return;
    if (EngineMeetingNumber(m_pMeetingServiceMgr) == static_cast<uint64_t>(request->MeetingNo)) {
        RunConfirmation(m_hConfirmWnd, GetLangString("AlreadyInCurrentMeeting", L"您已在本会议中"),
                        CONFIRM_BUTTON_ACCEPT);
        return;
    }
    PointSkinsAtProgramFolder();
    CConfirmWnd question(L"", GetLangString("InMeeting", L"正在会议中"), kAllButtons);
    if (question.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the in-meeting question could not be made";
        return;
    }
    question.SetButtonTexts(GetLangString("Yes", L"是"), GetLangString("No", L"否"));
    // The handle is published only while the question runs. The window object lives on this stack
    // frame, so the member must be null again before the function returns.
    m_hConfirmWnd = question.GetHWND();
    // Despite its name this call also runs the question: its result is the code the window was
    // closed with.
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &question);
    m_hConfirmWnd = nullptr;
    if (code == CLOSE_CODE_ACCEPT) {
        // The join runs once the meeting has ended.
        m_bJoinAfterLeave = true;
        // The flag is set before leaving starts, so an end of the meeting reported during this
        // call would already find it.
        if (m_pMeetingServiceMgr != nullptr)
            m_pMeetingServiceMgr->LeaveMeeting();
    } else {
        // A refusal drops the kept join record, so the declined meeting is not joined later from
        // it.
        gdata::GlobalData::getInstance().resetJoinMeetingInfo();
    }
}

// Asks up to two questions before a link starts a meeting ahead of its time: whether to leave the
// running meeting, if there is one, and whether to start early. Refusing the first ends the matter
// and the second is not shown.
void CFrameWnd::OnLinkAdvanceMeeting(const JoinMeetingInfo* request, bool inMeeting) {
    if (request == nullptr)
        return;
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // The password window kept the record in the slot that fits the meeting state it saw.
    auto clearRecord = [&] {
        if (inMeeting)
            session.resetJoinMeetingInfo();
        else
            session.resetJoinMeetingInfo2();
    };
    bool leave = false;
    // The caller's flag alone is not enough: if the engine no longer has a meeting there is
    // nothing to leave, and only the second question follows. The record slot still goes by the
    // flag.
    if (inMeeting && EngineHasMeetingInfo(m_pMeetingServiceMgr)) {
        if (ShowConfirmWnd(m_hWnd, L"", GetLangString("InMeeting", L"正在会议中"),
                           GetLangString("Yes", L"是"), GetLangString("No", L"否"),
                           kAllButtons) != CLOSE_CODE_ACCEPT) {
            clearRecord();
            return;
        }
        leave = true;
    }
    const bool start =
        ShowConfirmWnd(
            m_hWnd, L"",
            GetLangString("LinkAdvanceMeeting",
                          L"现在加入会议会提前开始会议，若您在之后结束会议，其他参会人将不能加入改会议，"
                          L"是否确定提前开始会议？"),
            GetLangString("Advance", L"提前开始"), GetLangString("Cancle", L"取消"),
            kAllButtons) == CLOSE_CODE_ACCEPT;
    if (leave) {
        // Having agreed to leave, the user leaves whatever the second answer was; that answer only
        // decides whether a join follows. Assigning it, instead of only setting true, also clears
        // a flag left from before.
        m_bJoinAfterLeave = start;
        if (m_pMeetingServiceMgr != nullptr)
            m_pMeetingServiceMgr->LeaveMeeting();
    } else if (start) {
        // With no meeting to end first, the join is posted at once and runs after this handler has
        // returned.
        PostMessage(WM_JOIN_MEETING);
    } else {
        clearRecord();
    }
}

void CFrameWnd::ApplyQuestionSetting(int type, bool enable) {
    if (m_pMeetingServiceMgr == nullptr)
        return;
    HLVSDK::IMeetingQAController* qa = m_pMeetingServiceMgr->GetQAController();
    if (qa == nullptr)
        return;
    // This value is logged when no operation matches: type 5 changes nothing in the engine and
    // logs ret: 2.
    int result = 2;
    switch (type) {
        case 1:
            result = qa->EnableAnonymousQuestion(enable);
            break;
        case 2:
            result = qa->EnableAttendeeViewAllQuestion(enable);
            break;
        case 3:
            result = qa->EnableVoteup(enable);
            break;
        case 4:
            result = qa->EnableComment(enable);
            break;
        default:
            break;
    }
    LOGI << "QuestionSetting type: " << type << ", enable: " << enable << ", ret: " << result;
}

// The two messages carry their switch in different places: for an attendee wParam is the user id
// and lParam the switch, for the panelists' video wParam is the switch. In both 0 allows, 1
// disallows, and other values are ignored.
void CFrameWnd::ApplyWebinarCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pMeetingServiceMgr == nullptr)
        return;
    HLVSDK::IMeetingWebinarController* webinar = m_pMeetingServiceMgr->getWebinarController();
    if (webinar == nullptr)
        return;
    if (message == WM_UI_WEBINAR_ATTENDEE_TALK) {
        const auto userId = static_cast<unsigned int>(wParam);
        if (lParam == 0)
            webinar->AllowAttendeeTalk(userId);
        else if (lParam == 1)
            webinar->DisallowAttendeeTalk(userId);
    } else if (message == WM_UI_WEBINAR_PANELIST_VIDEO) {
        if (wParam == 0)
            webinar->AllowPanelistStartVideo();
        else if (wParam == 1)
            webinar->DisallowPanelistStartVideo();
    }
    // The attendees' chat permission has no operation of the engine's controller.
}

void CFrameWnd::ApplyLiveStreamCommand(WPARAM start, LPARAM lParam) {
    // Taken over before the first return, so the record is freed on every path, also when stopping
    // or without a meeting service. The sender must have allocated it with new and must not touch
    // it after posting.
    std::unique_ptr<LiveStreamInfo> stream(reinterpret_cast<LiveStreamInfo*>(lParam));
    if (m_pMeetingServiceMgr == nullptr)
        return;
    // Stopping needs no record; a start without one is ignored.
    if (start == 0)
        m_pMeetingServiceMgr->StopLiveStream();
    else if (stream)
        m_pMeetingServiceMgr->StartLiveStreamWithSteamingURL(
            {stream->PushUrl, stream->StreamKey, stream->ViewUrl});
}

void CFrameWnd::EndJoinTelemetry() {
    const int from = gdata::GlobalData::getInstance().getCurrentMeetingInfo().MeetingFrom;
    // An origin of 2 ends process 15 and an origin of 3 ends process 14. Joins of another origin
    // opened neither, so nothing is ended for them. The status passed is always success, which
    // makes this the call for a join that worked.
    const int process = from == 2 ? kPageJoinProcess : from == 3 ? kLinkJoinProcess : 0;
    if (process != 0)
        QueltSDKHelper::GetInstance().QueltEnd(process, QueltSDKHelper::kStatusSuccess, 0, "No Exception");
}
