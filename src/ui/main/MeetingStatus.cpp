// The meeting engine's status events: where a meeting becomes the current meeting of the
// session (from the pending request), is reported to the backend, fails or ends, and where
// what waited for its end runs (a join, a close of the window). Also the meeting-information
// request of a new host and the notice of an end by the host. Main thread; the reply of the
// meeting-information request runs on its worker thread and writes the session's records
// through their guarded access.

#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/EndMeetingByHostWnd.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameTimers.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// The engine's meeting statuses acted on here.
constexpr int kInMeeting = 3;
constexpr int kFailed = 6;
constexpr int kEnded = 7;
constexpr int kInMeetingAgain = 11;  // handled as 3, reported as 3
constexpr int kBecameAttendee = 12;  // webinar role changes
constexpr int kBecamePanelist = 13;

// End reasons of status 7.
constexpr int kRemovedByHost = 1;
constexpr int kEndedByHost = 2;

constexpr int kNetworkError = 1;  // the failure that also closes the meeting's windows
constexpr int kStatusToastMs = 3000;
constexpr UINT kNetQualityPeriodMs = 10000;
// The pause between a meeting's end and the join that waited for it.
constexpr UINT kJoinAfterLeaveDelayMs = 1000;
constexpr UINT kScheduleRefreshDelayMs = 1500;

struct FailureText {
    int result;
    const char* key;  // null: no toast
    const wchar_t* text;
};

// Searched by result, so the order of rows does not matter. A row with null texts marks a known
// failure that stays silent, such as 15; a code with no row, such as 24, gets the general text
// with its number.
constexpr FailureText kFailureTexts[] = {
    {1, "NetworkError", L"网络错误"},
    {2, "ReConnFail", L"重连失败"},
    {3, "MMRError", L"MMR错误"},
    {4, "MeetingPwdError", L"会议密码错误"},
    {5, "MeetingSessionError", L"会议Session错误"},
    {6, "MeetingEnded", L"会议已结束"},
    {7, "MeetingUnStart", L"会议未开始"},
    {8, "MeetingNotExist", L"会议不存在"},
    {9, "MeetingUserMoreThanLimit", L"会议人数已达上限"},
    {10, "ClientCompatible", L"客户端不兼容"},
    {11, "NoMMR", L"无MMR"},
    {12, "MeetingLocked", L"会议已被锁定"},
    {13, "MeetingLimited", L"会议受限"},
    {14, "NoEnableJBH", L"会议未开启JBH设置"},
    {15, nullptr, nullptr},
    {16, "TokenExpired", L"Token过期"},
    {17, "VedioOpenFail", L"视频开启失败"},
    {18, "AudioOpenFail", L"音频自动开启失败"},
    {19, "WebinarUserMoreThanLimit", L"研讨会注册已达上限"},
    {20, nullptr, nullptr},
    {21, nullptr, nullptr},
    {22, "WebinarRegistrationDenied", L"注册研讨会被拒绝"},
    {23, "JoinWebinarMustLogin", L"进入研讨会必须先登录"},
    {50, "UpdateConfigFail", L"更新配置文件失败"},
    {60, "InternalMeeting", L"内部会议禁止加入"},
    {61, "RemovedByHostBefore", L"您无法重新加入此会议, 因为您之前已被主持人移除。"},
};

// The toast for a failure; "" for the failures shown without one.
std::wstring FailureToast(int result) {
    for (const FailureText& entry : kFailureTexts) {
        if (entry.result == result)
            return entry.key != nullptr ? GetLangString(entry.key, entry.text) : std::wstring();
    }
    // For result 24 the "%d" is replaced by "24", so the fallback text ends in 24.
    std::wstring text = GetLangString("MeetingError", L"当前会议发生异常, 错误代码：%d");
    const std::wstring code = std::to_wstring(result);
    // A translation without "%d" is shown as it stands, with no number.
    if (const size_t at = text.find(L"%d"); at != std::wstring::npos)
        text.replace(at, 2, code);
    return text;
}

// The pending request names a meeting to enter.
bool NamesMeetingToEnter(const JoinMeetingInfo& join) {
    // All three must hold: an empty id, a number of 0 or a negative StartFlag keeps the request
    // from becoming the current meeting.
    return !join.MeetingId.empty() && join.MeetingNo > 0 && join.StartFlag >= 0;
}

// The members of "v22/meeting/get"'s "Data" of the types they must have; others are skipped.
void ApplyMeetingInfo(const Json::Value& data) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    session.updateCurrentMeetingInfo([&data](JoinMeetingInfo& current) {
        // Checked inside the guarded update because the reply comes later, on a worker thread, and
        // the meeting may have ended since the request was sent.
        if (!current.namesMeeting())
            return;
        if (data["WithLive"].isBool())
            current.WithLive = data["WithLive"].asBool();
        if (data["Is1080P"].isBool())
            current.Is1080P = data["Is1080P"].asBool();
    });
    session.updateSubtitleStyle([&data](SubtitleStyle& style) {
        // Set before the checks, so a reply without a "SubtitleAndSummary" object still turns the
        // display off while the other style fields keep their values.
        style.isShowSubtitles = false;
        const Json::Value& subtitles = data["SubtitleAndSummary"];
        if (!subtitles.isObject())
            return;
        if (data["Id"].isString())
            style.meetingId = data["Id"].asString();
        if (subtitles["OpenSubtitle"].isBool())
            style.isOpenSubtitles = subtitles["OpenSubtitle"].asBool();
        if (subtitles["OpenSummary"].isBool())
            style.isOpenSummary = subtitles["OpenSummary"].asBool();
        if (subtitles["IMGroupId"].isString())
            style.groupId = subtitles["IMGroupId"].asString();
    });
}

}  // namespace

// For statuses 3, 6, 7 and 11 the order matters: the pending request becomes the current meeting,
// the handler for the status runs, the backend is told, and only then does an end clear the
// record. Statuses 12 and 13 just close windows and report the role. Other statuses go straight to
// the window messages at the bottom.
void CFrameWnd::onMeetingStatusChanged(int status, int result) {
    LOGI << "SDK onMeetingStatusChanged status:" << status << ",result:" << result << " begin process";
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    if (status == kInMeeting || status == kFailed || status == kEnded || status == kInMeetingAgain) {
        // The end of an attempt that failed: the failure was reported, this is clean-up only.
        if (m_nLastMeetingStatus == kFailed && status == kEnded) {
            // Reached for the sequence 6, 7. The return below skips the toast, the backend reports
            // and the waiting join. The last status stays 6, so a repeated 7 lands here again
            // until a 3 or 6 comes through.
            m_H323CallManager.clear();
            session.resetJoinMeetingInfo2();
            // The failed meeting is over: later statuses must not be reported for it.
            session.resetCurrentMeetingInfo();
            session.setLiveStreaming(false);
            StopNetQualityTimer();
            // A close that waited for the meeting's end need not wait for its fallback.
            if (m_nPendingCloseCode != -1)
                CloseNow(m_nPendingCloseCode);
            return;
        }
        // Status 11 is not recorded: after 3, 11, 7 the final 7 is compared with 3 and handled as
        // a normal end.
        if (status != kInMeetingAgain)
            m_nLastMeetingStatus = status;
        if (status == kInMeetingAgain) {
            session.updateSubtitleStyle([](SubtitleStyle& style) { style.isShowSubtitles = false; });
            PostMessage(WM_UI_SUBTITLE_OFF);
        }
        if (status == kInMeeting || status == kInMeetingAgain) {
            // A copy of the pending request is taken before the reset below. Emptying the request
            // releases the start and join lock; if it names no meeting, the current record is left
            // as it was.
            const JoinMeetingInfo join = session.getJoinMeetingInfo2();
            if (NamesMeetingToEnter(join)) {
                session.updateCurrentMeetingInfo([&join](JoinMeetingInfo& current) {
                    CBusinessLogic::CopyJoinMeetingInfo(&current, &join);
                });
                session.resetJoinMeetingInfo2();
                ArmNetQualityTimer();
            }
        }
        // Read after the promotion above, so it describes the meeting just entered. This copy is
        // shared by the handler, the report and the end clean-up: OnInMeeting fills in ids the
        // report then carries, and the copy outlives the reset of the session's record.
        JoinMeetingInfo current = session.getCurrentMeetingInfo();
        if (status == kInMeeting)
            OnInMeeting(current);
        else if (status == kFailed)
            OnMeetingFailed(result);
        else if (status == kEnded)
            OnMeetingEnded(result);
        // Comes after the handlers so that, for status 3, the report already has the user's engine
        // id and the meeting's UUID. Status 11 goes out as 3.
        CBusinessLogic::GetInstance().NotifyCAPIMeetingStatusChange(
            current, status == kInMeetingAgain ? kInMeeting : status);
        // Has to follow the report above, since it resets the session's current meeting.
        if (status == kEnded)
            OnMeetingEndReported(current);
    } else if (status == kBecameAttendee || status == kBecamePanelist) {
        CloseMeetingWindows(true);
        // The last argument is 1 for a change to panelist and 0 for a change to attendee.
        CBusinessLogic::GetInstance().NotifyCAPIGuestToAudience(session.getCurrentMeetingInfo().MeetingId,
                                                                status == kBecamePanelist ? 1 : 0);
    }
    // Reached for every status except the clean-up after a failure, which returns early, so the
    // participants window also hears of statuses not acted on here.
    PostToOpenParticipantsWnd(WM_WEB_MEETING_STATUS, static_cast<WPARAM>(status), 0);
    CloseWindowByHandle(m_hLiveStreamWnd);
    LOGI << "SDK onMeetingStatusChanged " << status << " process complete";
    // Left until last so that the end is reported and the records are cleared before the window
    // closes. A code of -1 means no close is waiting.
    if (status == kEnded && m_nPendingCloseCode != -1)
        CloseNow(m_nPendingCloseCode);
}

// Works on the caller's copy of the current meeting. What must outlast this event is also written
// to the session's record, field by field.
void CFrameWnd::OnInMeeting(JoinMeetingInfo& current) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    PostMessage(WM_UI_SUBTITLE_ON);
    PostMessage(WM_UI_MEETING_JOINED);
    CBusinessLogic::GetInstance().NotifyCAPIMediaAttendeeJoin(current, kInMeeting);

    m_H323CallManager.setCurrentMeetingNo(current.MeetingNo);
    // SendMessage returns after the callout has been handled, unlike the posted messages above,
    // which wait in the queue. It goes out only if calls are held and they belong to this meeting.
    if (m_H323CallManager.size() > 0 && m_H323CallManager.isSameMeeting())
        SendMessage(WM_H323_CALLOUT);

    // If the engine gives no list, or no entry is the user, SelfUserId keeps its earlier value.
    if (HLVSDK::IList<unsigned int>* participants = m_pMeetingServiceMgr->GetParticipantsList()) {
        for (int i = 0; i < participants->GetCount(); ++i) {
            HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetUserInfoByUserID(participants->GetItem(i));
            if (info != nullptr && info->IsMySelf()) {
                current.SelfUserId = info->GetUserID();
                LOGI << "my SDK id : " << current.SelfUserId;
            }
        }
    }
    // The join has taken effect, so the engine's own audio and video settings replace the ones
    // asked for this meeting.
    RestoreJoinSettings();
    m_pMeetingServiceMgr->InitWaitingRoomController();
    m_pMeetingServiceMgr->EnableMeetingUIFeatureB(true);
    m_pMeetingServiceMgr->EnableMeetingUIFeatureA(true);
    if (HLVSDK::IMeetingInfo* info = m_pMeetingServiceMgr->GetMeetingInfo()) {
        const wchar_t* id = info->GetMeetingId();
        current.MeetingUUId = id != nullptr ? id : L"";
    }
    // Only these two fields go back to the record. Writing the whole copy could overwrite WithLive
    // or Is1080P, which a meeting-information reply may have set from its worker thread in the
    // meantime.
    const uint32_t selfUserId = current.SelfUserId;
    const std::wstring uuid = current.MeetingUUId;
    session.updateCurrentMeetingInfo([&](JoinMeetingInfo& record) {
        record.SelfUserId = selfUserId;
        record.MeetingUUId = uuid;
    });
    ArmNetQualityTimer();
    // A join that answers an IM invitation tells the backend it was accepted.
    if (current.StartFlag == 0)
        CBusinessLogic::GetInstance().NotifyCAPIInviteAnswer(current);
    // CreateLiveFailed is handed over once, then cleared in both the copy and the record, so a
    // later entry into the same meeting does not pass it again.
    RequestLiveStreamingInfo(current.MeetingId, std::wstring(), current.WithLive, 0,
                             current.CreateLiveFailed);
    current.CreateLiveFailed = false;
    session.updateCurrentMeetingInfo([](JoinMeetingInfo& record) { record.CreateLiveFailed = false; });
    // Setting a timer that is already running under this id restarts its 1500 ms, so events close
    // together lead to one refresh.
    SetTimer(m_hWnd, kScheduleRefreshTimer, kScheduleRefreshDelayMs, nullptr);
}

// Restores settings and frees the lock but leaves the current meeting's record alone, because the
// backend report still follows; the record is reset when the engine sends 7 after this 6.
void CFrameWnd::OnMeetingFailed(int result) {
    RestoreJoinSettings();
    // The failed attempt gives up its lock: the next start or join is accepted at once.
    gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
    // An empty text means a failure listed without a toast, such as 15.
    if (const std::wstring text = FailureToast(result); !text.empty())
        PostToast(m_hWnd, text, kStatusToastMs);
    // Passing false leaves the fraud notice open, unlike a normal end or a role change.
    if (result == kNetworkError)
        CloseMeetingWindows(false);
    StopNetQualityTimer();
}

// The part of the end that comes before the backend report. It clears the pending request but not
// the current meeting, which OnMeetingEndReported still needs to see reported first.
void CFrameWnd::OnMeetingEnded(int result) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    PostMessage(WM_UI_SUBTITLE_OFF);
    // Reasons other than 1 and 2 show no notice. The end-by-host notice is posted rather than
    // opened here, because it is modal and would hold up the rest of this event.
    if (result == kRemovedByHost)
        PostToast(m_hWnd, GetLangString("RemovedByHost", L"您已被主持人移除!"), kStatusToastMs);
    else if (result == kEndedByHost)
        PostMessage(WM_UI_END_BY_HOST);
    if (auto user = session.getLoginInfo(); user && user->MultimediaPaused)
        PostMessage(WM_UI_MULTIMEDIA_PAUSED);
    session.resetJoinMeetingInfo2();
    m_H323CallManager.clear();
    m_nSharingUserId = 0;
    CloseMeetingWindows(true);
    SetTimer(m_hWnd, kScheduleRefreshTimer, kScheduleRefreshDelayMs, nullptr);
}

// Runs after the status report. The id comes from the caller's copy, so resetting the session's
// record does not affect it. A join that waited for this end is then moved into the pending
// request.
void CFrameWnd::OnMeetingEndReported(const JoinMeetingInfo& current) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    CBusinessLogic::GetInstance().NotifyCAPIMeetingEnd(current.MeetingId);
    session.setLiveStreaming(false);
    session.resetCurrentMeetingInfo();
    const bool cleared = dbhelper::GetInstance().deleteChatMsgs();
    LOGI << "clear chat msg : " << cleared;
    if (m_bJoinAfterLeave) {
        // Cleared before the copy is tried, so a copy that fails is not repeated at the next
        // meeting's end.
        m_bJoinAfterLeave = false;
        const JoinMeetingInfo waiting = session.getJoinMeetingInfo();
        bool copied = false;
        // The copy and the Pending flag are set in one guarded update, so the lock is taken
        // together with the request it protects.
        session.updateJoinMeetingInfo2([&](JoinMeetingInfo& pending) {
            copied = CBusinessLogic::CopyJoinMeetingInfo(&pending, &waiting);
            if (copied)
                pending.Pending = true;
        });
        // The waiting request is emptied only once it has been copied; otherwise it stays where it
        // was and no timer is started.
        if (copied) {
            session.resetJoinMeetingInfo();
            SetTimer(m_hWnd, kJoinAfterLeaveTimer, kJoinAfterLeaveDelayMs, nullptr);
        }
    }
}

// Writes back what SaveJoinSettings kept, so it relies on that having run before the start or
// join.
void CFrameWnd::RestoreJoinSettings() {
    m_pMeetingServiceMgr->SetMuteAudioWhenJoinMeeting(m_bSavedMuteAudioOnJoin);
    m_pMeetingServiceMgr->SetTurnOffVideoWhenJoinMeeting(m_bSavedVideoOffOnJoin);
}

// Status 3 can call this twice, from the promotion and from OnInMeeting. The flag makes the second
// call harmless: setting the timer again would restart its 10-second period.
void CFrameWnd::ArmNetQualityTimer() {
    if (!m_bNetQualityTimerOn)
        SetTimer(m_hWnd, kNetQualityTimer, kNetQualityPeriodMs, nullptr);
    m_bNetQualityTimerOn = true;
}

// Killing a timer that is not running does nothing, so this may be called in any state. The flag
// must be cleared too, or the next ArmNetQualityTimer would skip SetTimer.
void CFrameWnd::StopNetQualityTimer() {
    KillTimer(m_hWnd, kNetQualityTimer);
    m_bNetQualityTimerOn = false;
}

// Shared by failures, ends and role changes; the parameter decides whether the fraud notice closes
// as well.
void CFrameWnd::CloseMeetingWindows(bool withFraudNotice) {
    if (ParticipantsWndOpen())
        CloseWindowByHandle(m_hParticipantsWnd);
    if (withFraudNotice)
        CloseWindowByHandle(m_hFraudDetectWnd);
    CloseWindowByHandle(m_hLiveStreamWnd);
    CloseSignInPrompt();
}

// Needs a login and a meeting known to the engine, otherwise nothing is sent. The call does not
// wait: ApplyMeetingInfo stores the result when the reply arrives.
void CFrameWnd::RequestMeetingInfo() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    HLVSDK::IMeetingInfo* info =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingInfo() : nullptr;
    if (!user || info == nullptr)
        return;
    const wchar_t* id = info->GetMeetingId();
    Json::Value body(Json::objectValue);
    body["Id"] = WideToAnsi(id != nullptr ? id : L"");
    body["Token"] = WideToAnsi(user->Token);
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/meeting/get", user->Token, body,
        [](int status, const Json::Value& reply, const std::wstring&) {
            // The object check comes before "Code" is read, and the integer check before its
            // conversion. An HTTP status other than 200 or a non-zero Code leaves the session
            // unchanged.
            if (status != 200 || !reply.isObject() || !reply["Code"].isInt() || reply["Code"].asInt() != 0)
                return;
            if (reply["Data"].isObject())
                ApplyMeetingInfo(reply["Data"]);
        },
        NowEpochMs());
}

void CFrameWnd::ShowEndMeetingByHostWnd() {
    PointSkinsAtProgramFolder();
    // A local object is enough because ShowModal returns only after the notice has closed.
    CEndMeetingByHostWnd notice;
    if (notice.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the end-by-host notice could not be made";
        return;
    }
    notice.ShowModal();
}
