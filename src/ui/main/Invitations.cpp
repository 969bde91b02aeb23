// Meeting invitations over IM (Actions 0 and 1, withdrawn by Action 27): busy or already in
// the meeting is answered at once; otherwise the ring window rings, and an answered
// invitation becomes the pending start or join of the session (whose acceptance goes out
// once the meeting is entered), while a refused or unanswered one is answered here. Main
// thread; the ring window's modal loop runs inside the IM handler.

#include <ctime>
#include <exception>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/QueltSDKHelper.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/MeetingInviteInfo.h"
#include "ui/dialogs/ReplyTarget.h"
#include "ui/dialogs/RingWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ImMessage.h"
#include "ui/main/ReplyReading.h"
#include "win32/Win32.h"

namespace {

constexpr int kRingProcess = 15;  // the telemetry bridge's timed process of the ringing
constexpr int kMeetingFromInvitation = 2;
constexpr LPARAM kLimitToastMilliseconds = 5000;

// How an invitation ended, as the backend is answered.
enum InviteAnswer {
    // These values go out as the answer's "Action". Acceptance has none here, since it is not sent
    // until the meeting has been entered.
    kAnswerRefused = 0,
    kAnswerNotAnswered = 2,
    kAnswerBusy = 3,
    kAnswerAlreadyIn = 4,
};

// Reads the whole invitation into a plain struct. A member of the wrong type throws from here,
// before the session has been changed or a window opened.
MeetingInviteInfo ReadInvitation(const Json::Value& message) {
    MeetingInviteInfo invite;
    invite.DisableAudio = immsg::Bool(message, "DisableAudio");
    invite.DisableVideo = immsg::Bool(message, "DisableVideo");
    // WithLive and Is1080P are assigned only when the message has them; otherwise the defaults of
    // MeetingInviteInfo stand, where a plain read would force false.
    if (!message["WithLive"].isNull())
        invite.WithLive = immsg::Bool(message, "WithLive");
    if (!message["Is1080P"].isNull())
        invite.Is1080P = immsg::Bool(message, "Is1080P");
    invite.MeetingType = immsg::Int(message, "MeetingType");
    invite.Action = immsg::Int(message, "Action");
    invite.OrderMode = immsg::Int(message, "OrderMode");
    invite.MeetingNo = immsg::Int64(message, "MeetingNo");
    invite.Id = immsg::Text(message, "Id");
    invite.MeetingId = immsg::StringOnly(message, "MeetingId");
    invite.UserName = immsg::Text(message, "UserName");
    invite.HeadPath = immsg::Text(message, "HeadPath");
    invite.Topic = immsg::Text(message, "Topic");
    invite.StartTime = immsg::Text(message, "StartTime");
    invite.SendTime = immsg::Text(message, "SendTime");
    invite.Password = immsg::Text(message, "Password");
    return invite;
}

void WriteRingDataPoint(bool refused) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    // The record carries the user's IM id, so without a signed-in user there is nothing to write.
    if (!user)
        return;
    dbhelper::GetInstance().updateDataPoint("MainFrame", "RingWnd", refused ? "Reject" : "Accept",
                                            static_cast<int64_t>(std::time(nullptr)), WideToUtf8(user->IMId),
                                            0);
}

}  // namespace

// The checks run in a fixed order: a pending start or join drops the invitation without an answer,
// a running meeting answers at once, an open ring window drops it again, and only then does the
// ring start. From there the result of the modal run selects the answer.
void CFrameWnd::OnIMInvitation(const Json::Value& message) {
    auto& session = gdata::GlobalData::getInstance();
    if (session.getJoinMeetingInfo2().Pending) {
        LOGI << "has someone meeting to start/join";
        return;
    }
    const MeetingInviteInfo invite = ReadInvitation(message);
    LOGI << (invite.Action == 1 ? "FrameWnd IM Message MEETING_STARTMEETING"
                                : "FrameWnd IM Message MEETING_JOINMEETING");

    const Json::Value& subtitles = message["SubtitleAndSummary"];
    // The three members are read into locals before the session is touched, so a wrong type throws
    // while the old subtitle style is still whole. An invitation without SubtitleAndSummary reads
    // as false, false and an empty group id.
    const bool openSubtitles = immsg::Bool(subtitles, "OpenSubtitle");
    const bool openSummary = immsg::Bool(subtitles, "OpenSummary");
    const std::string groupId = immsg::Utf8(subtitles, "IMGroupId");
    const std::string meetingId = WideToUtf8(invite.MeetingId);
    session.updateSubtitleStyle([&](SubtitleStyle& style) {
        style.isShowSubtitles = false;
        style.isOpenSubtitles = openSubtitles;
        style.isOpenSummary = openSummary;
        style.groupId = groupId;
        style.meetingId = meetingId;
    });

    auto user = session.getLoginInfo();
    const std::wstring ownerId = immsg::Text(message, "UserId");
    // Both a signed-in user and a non-empty UserId are needed, so a message that names no owner
    // does not make this user the owner.
    const bool owner = user && !ownerId.empty() && user->UserId == ownerId;
    LOGI << "owner is myself : " << owner;

    const std::string replyTo = immsg::Utf8(message, "from");
    // One answer is prepared for all the paths below, and each of them adds only its Action. TS is
    // taken here, in seconds, so it marks when the invitation was handled and not when the user
    // clicked.
    Json::Value answer;
    answer["MeetingId"] = meetingId;
    answer["MeetingNo"] = static_cast<Json::Int64>(invite.MeetingNo);
    answer["TS"] = static_cast<Json::Int64>(std::time(nullptr));
    if (!replyTo.empty())
        answer["ReplyTo"] = replyTo;

    if (InMeeting()) {
        const JoinMeetingInfo current = session.getCurrentMeetingInfo();
        // Id and number must both match for "already in". A running meeting whose id is still
        // empty is answered as busy.
        if (!current.MeetingId.empty() && current.MeetingId == invite.MeetingId &&
            current.MeetingNo == invite.MeetingNo) {
            LOGI << "Already in the meeting " << invite.MeetingNo;
            answer["Action"] = kAnswerAlreadyIn;
        } else {
            LOGI << "Ignore this meeting reminder in the meeting";
            answer["Action"] = kAnswerBusy;
        }
        AnswerInvitation(answer);
        return;
    }
    // The member covers the ring of this window; the search by window class also finds one that
    // this object does not hold. The invitation is dropped without an answer in either case.
    if (m_hRingWnd != nullptr || FindWindowW(L"HLV_RingWnd", nullptr) != nullptr) {
        LOGI << "RingWnd The previous reminder window is not closed.";
        return;
    }

    // This call returns only when ringing has ended. Messages are handled meanwhile, so session
    // state read before it may be out of date afterwards.
    const UINT code = RingForInvitation(invite);
    if (code == CLOSE_CODE_ANSWER_CALL) {
        LOGI << "RingWnd click accept.";
        // The ring's modal loop let other work in: a start or join may be under way, or a
        // meeting running, by now.
        if (session.getJoinMeetingInfo2().Pending || InMeeting()) {
            LOGI << "RingWnd accepted while another meeting starts or runs; answered busy";
            answer["Action"] = kAnswerBusy;
        } else {
            // Only OrderMode 1 asks the backend for admission. A refusal shows the backend's
            // message, or the standard text when that is empty, and returns without an answer to
            // the inviter.
            if (invite.OrderMode == 1) {
                std::wstring refusal;
                if (!JoinMeetingLimit(invite.MeetingNo, invite.MeetingId, refusal)) {
                    LOGI << "join meeting limit";
                    if (refusal.empty())
                        refusal = GetLangString("MeetingLimitMsg", L"企业加会限制");
                    // Posted to this window instead of shown directly, so the toast appears after
                    // the IM handler has returned.
                    PostTextMessage(m_hWnd, WM_UI_TOAST, refusal, kLimitToastMilliseconds);
                    return;
                }
            }
            // The test above can be outdated by now, since the admission check lies in between.
            // AcceptInvitation therefore claims the pending request itself, and false means that
            // another start or join got there first.
            if (AcceptInvitation(invite, owner, replyTo)) {
                WriteRingDataPoint(false);
                return;
            }
            LOGI << "RingWnd accepted while another meeting starts; answered busy";
            answer["Action"] = kAnswerBusy;
        }
    } else if (code == CLOSE_CODE_REFUSE_CALL) {
        LOGI << "RingWnd reject meeting.";
        answer["Action"] = kAnswerRefused;
        QueltSDKHelper::GetInstance().QueltEnd(kRingProcess, QueltSDKHelper::kStatusFailure,
                                               static_cast<int>(code), "RingWnd reject meeting.");
    } else {
        // Every other close code ends up here, including the CLOSE_CODE_DEFAULT that
        // RingForInvitation returns when its window could not be created. The inviter then gets 2,
        // not answered.
        LOGI << "RingWnd timeout auto close.";
        answer["Action"] = kAnswerNotAnswered;
        QueltSDKHelper::GetInstance().QueltEnd(kRingProcess, QueltSDKHelper::kStatusFailure,
                                               static_cast<int>(code), "RingWnd timeout auto close.");
    }
    WriteRingDataPoint(code == CLOSE_CODE_REFUSE_CALL);
    AnswerInvitation(answer);
}

UINT CFrameWnd::RingForInvitation(const MeetingInviteInfo& invite) {
    ::ShowWindow(m_hWnd, m_bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // The main window is shown and brought to the front before the ring opens, keeping its
    // maximized state.
    SetForegroundWindow(m_hWnd);
    QueltSDKHelper::GetInstance().QueltBegin(kRingProcess);
    PointSkinsAtProgramFolder();
    // The ring is given a pointer to the invitation, which must outlive the modal run. It does,
    // because the caller holds it until this method returns.
    CRingWnd ring(&invite);
    if (ring.Create(nullptr, GetLangString("MeetingAlert", L"会议提醒").c_str(), kDialogStyle,
                    kDialogExStyle) == nullptr) {
        LOGE << "the ring window could not be made";
        // Returning here leaves m_hRingWnd and m_nRingingMeetingNo unset, because they are filled
        // in only once a window exists.
        return CLOSE_CODE_DEFAULT;
    }
    // Whatever ends the modal run, no handle of a window that is gone stays behind.
    struct Ringing {
        CFrameWnd& frame;
        ~Ringing() {
            frame.m_hRingWnd = nullptr;
            frame.m_nRingingMeetingNo = 0;
        }
    } ringing{*this};
    // While this handle is set, a further invitation is dropped, OnIMRingCancel has a window to
    // post to, and a multimedia pause can close the ring.
    m_hRingWnd = ring.GetHWND();
    m_nRingingMeetingNo = invite.MeetingNo;
    // The close code is taken first, then the guard clears the two members, and the ring object is
    // destroyed last, as locals go in reverse order. The handle is thus gone before the object
    // behind it.
    return ring.ShowModal();
}

bool CFrameWnd::AcceptInvitation(const MeetingInviteInfo& invite, bool owner, const std::string& replyTo) {
    auto& session = gdata::GlobalData::getInstance();
    // Starts from a copy of the session's request, so fields that the invitation does not supply
    // keep their present values.
    JoinMeetingInfo request = session.getJoinMeetingInfo2();
    request.MeetingId = invite.MeetingId;
    request.MeetingNo = invite.MeetingNo;
    request.MeetingType = invite.MeetingType;
    // Action 1 starts the meeting and any other value joins it. The choice of message below uses
    // the same test, so the two must stay in step.
    request.StartFlag = invite.Action == 1 ? 1 : 0;
    request.MuteAudioJoin = invite.DisableAudio;
    request.MuteVideoJoin = invite.DisableVideo;
    request.Password = invite.Password;
    request.OrderMode = invite.OrderMode;
    request.IsOwner = owner;
    request.WithLive = invite.WithLive;
    request.Is1080P = invite.Is1080P;
    request.MeetingFrom = kMeetingFromInvitation;
    // The acceptance goes to the inviter once the meeting has been entered.
    if (!replyTo.empty())
        request.ReplyTo = replyTo;
    // The request is stored only if none is pending, and this is the step that decides between two
    // rivals. On false nothing has been posted, and the caller answers busy.
    if (!session.tryBeginPendingRequest(request))
        return false;
    if (invite.Action == 1) {
        LOGI << "RingWnd accept meeting. StartMeeting.";
        // Posted, so the start or join begins after this handler has unwound. It must come after
        // the claim above, which puts the request in place. The start message carries the meeting
        // number, the join message carries nothing.
        PostMessage(WM_START_MEETING, static_cast<WPARAM>(invite.MeetingNo), 0);
    } else {
        LOGI << "RingWnd accept meeting.JoinMeeting.";
        PostMessage(WM_JOIN_MEETING, 0, 0);
    }
    return true;
}

void CFrameWnd::AnswerInvitation(const Json::Value& answer) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    // The reply is waited for here, on the thread that handles the IM message. Without a signed-in
    // user there is no token, and no answer is sent.
    const Json::Value reply =
        Request(CurrentCapiBaseUrl(), L"v22/message/inviteAnswer", user->Token, answer, NowEpochMs());
    ReadReply("inviteAnswer", [&] {
        // The reply matters only for its code, which may show that the token has expired. A reply
        // that is not a JSON object is ignored.
        if (reply.isObject())
            checkTokenExpired(ReplyCode(reply));
    });
}

void CFrameWnd::OnIMRingCancel(const std::wstring& meetingId) {
    // Posted to the ring, whose modal loop picks it up while OnIMInvitation is still waiting
    // further up the stack. With no ring open the withdrawal has no effect.
    if (m_hRingWnd != nullptr)
        PostTextMessage(m_hRingWnd, WM_RING_CANCEL, meetingId, 0);
}
