// IM messages as commands to the client: the filters every message passes, the receipt that
// the invitations and the password notice send, and the table of actions. Invitations,
// check-in and other notices have files of their own (Invitations.cpp, IMNotices.cpp);
// subtitle traffic is SubtitleSharing.cpp's. Main thread.

#include <ctime>
#include <exception>
#include <string>

#include "browser/CEFWebkitUI.h"
#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ChangePasswordWnd.h"
#include "ui/dialogs/ReplyTarget.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ImMessage.h"
#include "ui/main/ReplyReading.h"
#include "win32/Win32.h"

namespace {

// What an IM message asks for; the values are the service's.
enum ImAction {
    MEETING_JOINMEETING = 0,
    MEETING_STARTMEETING = 1,
    MEETING_STATUS_CHANGE = 2,
    MEETING_CALLH323 = 3,
    USER_CHANGEPASSWORD = 5,
    USER_DESTROY = 6,
    QUIT_MEETING = 7,
    MuteSelf = 8,
    UnMuteSelf = 9,
    HD_DEVICE_STATUS_CHANGE = 10,
    SCHEDULE_CHANGED = 16,
    VOICE_MEETING_CHANGED = 17,
    // Handled exactly as QUIT_MEETING; both numbers share one case.
    QUIT_MEETING_TOO = 18,
    REPORT_USER_STATUS = 21,
    CANCEL_SHARE = 22,
    LIVE_LIST_CHANGED = 24,
    CONTACT_TOKEN_CHANGED = 25,
    CLOUD_RECORD_CHANGED = 26,
    RING_CANCEL = 27,
    OPTION_CHANGED = 32,
    MULTIMEDIA_STATUS_CHANGE = 33,
    SIGN_IN_START = 34,
    SIGN_IN_END = 35,
    SIGN_IN_LIST = 36,
    UPLOAD_LOG_FILES = 38,
    USER_JOIN = 40,
    SUBTITLE_SETTINGS = 41,
    LIVE_START = 1010,
    LIVE_STOP = 1011,
    LIVE_STORAGE_FULL = 1020,
};

// A password notice older than this is no news: the password was changed long ago.
constexpr double kPasswordNoticeSeconds = 30;
// Travels as the LPARAM of WM_UI_TOAST, and as an int to ShowAlert.
constexpr LPARAM kToastMilliseconds = 3000;

}  // namespace

// Filters run from cheapest to dearest: parse, subtitle traffic, pause state, then the receipt,
// which needs a network request. ActOnIMMessage runs inside the same try, so an exception thrown
// by a handler is logged here and does not reach the caller.
void CFrameWnd::onIMTextMessage(const std::wstring& text) {
    try {
        Json::Value message;
        if (!immsg::Parse(text, message))
            return;
        // This check must precede isMember, which JsonCpp allows only on an object or null. An
        // array or a bare number ends in the catch below.
        if (!message.isObject())
            throw std::runtime_error("the message is no JSON object");
        // Returns before the log line, so subtitle traffic is not written to the log here.
        if (message.isMember("IsSubtitleInfo"))
            return;
        LOGI << "FrameWnd IM Message " << immsg::ForLog(text);
        // Measured against this computer's clock; only the password notice uses it.
        const double age = immsg::AgeSeconds(immsg::Utf8(message, "SendTime"), std::time(nullptr));
        const int action = immsg::Int(message, "Action");
        if (action == SUBTITLE_SETTINGS)
            return;
        auto user = gdata::GlobalData::getInstance().getLoginInfo();
        // Either sign is enough: the pause notice is on screen, or the signed-in user's record
        // says paused.
        const bool paused = m_hPausedNoticeWnd != nullptr || (user && user->MultimediaPaused);
        // While paused and outside a meeting, only MULTIMEDIA_STATUS_CHANGE passes, as it carries
        // the Pause value itself. During a meeting every action passes, so commands such as
        // QUIT_MEETING or MuteSelf still work.
        if (paused && action != MULTIMEDIA_STATUS_CHANGE && !InMeeting()) {
            LOGI << "FrameWnd IM Message return with no process " << immsg::ForLog(text);
            return;
        }
        LOGI << "FrameWnd IM Message action:" << action;
        // These three are acknowledged before they are acted on, and a refused receipt drops the
        // message. Other actions send no receipt.
        if ((action == MEETING_JOINMEETING || action == MEETING_STARTMEETING ||
             action == USER_CHANGEPASSWORD) &&
            !SendIMReceipt(immsg::Text(message, "Id")))
            return;
        ActOnIMMessage(action, message, text, age);
    } catch (const std::exception& error) {
        LOGE << "determain im json error " << error.what();
    } catch (...) {
        LOGE << "determain im json unknow error";
    }
}

// False comes from a reply with a non-zero code. A request that throws, or a reply that is no JSON
// object, counts as accepted, so a network failure does not swallow an invitation or a password
// notice.
bool CFrameWnd::SendIMReceipt(const std::wstring& messageId) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    try {
        Json::Value body;
        body["MessageId"] = WideToUtf8(messageId);
        body["TS"] = static_cast<Json::Int64>(std::time(nullptr));
        // With nobody signed in the request still goes out, with an empty token.
        const Json::Value reply = Request(CurrentCapiBaseUrl(), L"v22/message/imReceipt",
                                          user ? user->Token : std::wstring(), body, NowEpochMs());
        const int code = reply.isObject() ? ReplyCode(reply) : 0;
        LOGI << "IMReceipt MessageId=" << messageId << ",Result=" << code;
        // Sees each code before the result is returned, so an expired sign-in is noticed here as
        // well as by the caller's refusal.
        checkTokenExpired(code);
        return code == 0;
    } catch (const std::exception& error) {
        LOGE << "IMReceipt Error " << error.what();
    }
    return true;
}

// True implies that m_pMeetingServiceMgr is not null. Handlers guarded by this or by IsSameMeeting
// therefore use the pointer without a check of their own.
bool CFrameWnd::InMeeting() {
    return m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsInMeeting(false);
}

bool CFrameWnd::IsSameMeeting(const char* name, const std::wstring& meetingId) {
    const JoinMeetingInfo current = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    LOGI << "IM " << name << " MeetingId:" << meetingId << ",CurrentMeetingId:" << current.MeetingId;
    // The empty test matters because two empty ids would compare equal, and a message without a
    // MeetingId would then match a meeting whose id is not filled in.
    return InMeeting() && !meetingId.empty() && meetingId == current.MeetingId;
}

void CFrameWnd::ActOnIMMessage(int action, const Json::Value& message, const std::wstring& text, double age) {
    const std::wstring meetingId = immsg::StringOnly(message, "MeetingId");
    const int64_t meetingNo = immsg::Int64(message, "MeetingNo");
    const std::wstring userId = immsg::Text(message, "UserId");
    auto& session = gdata::GlobalData::getInstance();

    switch (action) {
        case MEETING_JOINMEETING:
        case MEETING_STARTMEETING:
            OnIMInvitation(message);
            break;
        case MEETING_STATUS_CHANGE:
            LOGI << "FrameWnd IM Message Meeting Status Change";
            // Posted to the frame's own queue, so the refresh runs after this handler has
            // returned.
            PostMessage(WM_WEB_UPDATE_SCHEDULE);
            break;
        case MEETING_CALLH323: {
            LOGI << "FrameWnd IM Message MEETING_CALLH323";
            m_H323CallManager.setCallMeetingNo(meetingNo);
            // On a const value JsonCpp returns null for a missing key and adds nothing; the
            // isArray test then skips the loop.
            const Json::Value& devices = message["Devices"];
            if (devices.isArray()) {
                for (const Json::Value& device : devices) {
                    const std::wstring name = immsg::Text(device, "DeviceName");
                    // A device already in the meeting under this name is not called again.
                    if (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsUserInMeetingByName(name))
                        continue;
                    // Types 1 and 2 are kept and anything else is stored as 0, so 2 stays 2 and 5
                    // becomes 0.
                    const int type = immsg::Int(device, "DeviceType");
                    m_H323CallManager.push(H323CallRecord(name, immsg::Text(device, "IP"), L"",
                                                          type == 1 || type == 2 ? type : 0));
                }
            }
            if (m_H323CallManager.size() > 0 && m_H323CallManager.isSameMeeting())
                SendMessageW(m_hWnd, WM_H323_CALLOUT, 0, 0);
            break;
        }
        case USER_CHANGEPASSWORD:
            // A change this client made itself is no news; the notice after it acts again.
            if (!g_bPasswordChangedHere.exchange(false)) {
                LOGI << "FrameWnd IM Message USER_CHANGEPASSWORD";
                // The limit is exclusive: a notice 29 seconds old signs the user out, one exactly
                // 30 seconds old does not.
                if (age < kPasswordNoticeSeconds)
                    Logout(CLOSE_CODE_PASSWORD_CHANGED);
            }
            break;
        case USER_DESTROY:
            // Only a notice about this account ends its sign-in.
            if (auto user = session.getLoginInfo(); user && !userId.empty() && user->UserId == userId) {
                LOGI << "FrameWnd IM Message USER_DESTROY";
                dbhelper::GetInstance().DeleteLoginUser(true);
                Logout(CLOSE_CODE_ACCOUNT_DELETED);
            } else {
                // Also reached when nobody is signed in or the message has no UserId.
                LOGI << "FrameWnd IM Message USER_DESTROY for another user: " << userId;
            }
            break;
        case QUIT_MEETING:
        case QUIT_MEETING_TOO: {
            LOGI << "FrameWnd IM Message QUIT_MEETING";
            const bool meetingEnded = immsg::Bool(message, "IsMeetingEnd");
            if (InMeeting()) {
                // While another meeting is running, the notice neither ends it nor shows a toast.
                if (IsSameMeeting("QUIT_MEETING", meetingId)) {
                    QuitMeeting();
                    PostTextMessage(m_hWnd, WM_UI_TOAST,
                                    meetingEnded ? GetLangString("EndedByHost", L"会议已被主持人结束")
                                                 : GetLangString("RemoveByHost", L"您已被主持人移出会议"),
                                    kToastMilliseconds);
                }
            } else {
                // Outside a meeting the ringing window is matched by number, not by MeetingId.
                // Zero is excluded, so a message without a number cannot close a ring whose own
                // number is still 0.
                LOGI << "IM QUIT_MEETING MeetingId:" << meetingId
                     << ",TodoAction:" << session.getJoinMeetingInfo2().MeetingId;
                // The invitation that rings for this meeting is withdrawn.
                if (m_hRingWnd != nullptr && meetingNo != 0 && meetingNo == m_nRingingMeetingNo)
                    SendMessageW(m_hRingWnd, WM_CLOSE, 0, 0);
            }
            // Runs in every case, even when the notice matched neither a meeting nor a ring.
            PostMessage(WM_WEB_UPDATE_SCHEDULE);
            break;
        }
        case MuteSelf:
            LOGI << "FrameWnd IM Message MuteSelf";
            if (IsSameMeeting("MuteSelf", meetingId))
                m_pMeetingServiceMgr->MuteSelf();
            break;
        case UnMuteSelf:
            LOGI << "FrameWnd IM Message UnMuteSelf";
            if (IsSameMeeting("UnMuteSelf", meetingId))
                m_pMeetingServiceMgr->UnMuteSelf();
            break;
        case HD_DEVICE_STATUS_CHANGE:
            LOGI << "FrameWnd IM Message HD_DEVICE_STATUS_CHANGE";
            // The refresh needs both the matching meeting and an open participants window.
            if (IsSameMeeting("HD_DEVICE_STATUS_CHANGE", meetingId) && m_hParticipantsWnd != nullptr)
                ::PostMessageW(m_hParticipantsWnd, WM_WEB_REFRESH_PARTICIPANTS, 0, 0);
            break;
        case SCHEDULE_CHANGED:
            // Falls through on purpose: a schedule change also refreshes the voice window, if one
            // is open.
            PostMessage(WM_WEB_UPDATE_SCHEDULE);
            [[fallthrough]];
        case VOICE_MEETING_CHANGED:
            if (m_hVoiceWnd != nullptr)
                PostTextMessage(m_hVoiceWnd, WM_WEB_REFRESH_VOICE_MEETING, text, 0);
            break;
        case REPORT_USER_STATUS:
            reportMeetingUserStatus();
            break;
        case CANCEL_SHARE: {
            LOGI << "FrameWnd IM Message cancle share";
            // Stays null without a meeting manager or when no sharer's id is recorded, and the
            // manager is then not asked.
            HLVSDK::IUserInfo* sharer =
                m_pMeetingServiceMgr != nullptr && m_nSharingUserId != 0
                    ? m_pMeetingServiceMgr->GetUserInfoByUserID(static_cast<unsigned int>(m_nSharingUserId))
                    : nullptr;
            // The null test must stand before IsMySelf. Sharing stops only if this user is the one
            // sharing, so the same notice has no effect on the other participants' clients.
            if (InMeeting() && sharer != nullptr && sharer->IsMySelf() &&
                IsSameMeeting("cancle share", meetingId))
                m_pMeetingServiceMgr->StopShare();
            break;
        }
        case LIVE_LIST_CHANGED:
            PostMessage(WM_UI_REFRESH_LIVE_LIST);
            break;
        case CONTACT_TOKEN_CHANGED:
            // Strictly later: a notice sent at or before m_tInitTime asks for no new token.
            if (ParseDateTime(immsg::Utf8(message, "SendTime")) > m_tInitTime)
                PostMessage(WM_UI_REFRESH_TOKEN);
            break;
        case CLOUD_RECORD_CHANGED:
            RunWebkitScript(m_pFileWke, L"getCloudRecordList()");
            break;
        case RING_CANCEL:
            OnIMRingCancel(meetingId);
            break;
        case OPTION_CHANGED:
            getOption();
            break;
        case MULTIMEDIA_STATUS_CHANGE:
            ImNotifyUserMultiMediaStatusChange(immsg::Bool(message, "Pause"), userId);
            break;
        case SIGN_IN_START:
        case SIGN_IN_END:
            // Start and end share one handler. It gets the whole message and no separate action
            // number, so the message is its only means of telling them apart.
            IMNotifyChangeSignInProcess(message);
            break;
        case SIGN_IN_LIST:
            IMNotifySignInList(message);
            break;
        case UPLOAD_LOG_FILES:
            IMNotifyreUploadingLogFiles(message);
            break;
        case USER_JOIN:
            // The window receives the original text, not the parsed value, and has to parse it
            // again.
            if (m_hParticipantsWnd != nullptr)
                PostTextMessage(m_hParticipantsWnd, WM_WEB_USER_JOIN, text, 0);
            break;
        case LIVE_START:
            RequestLiveStreamingInfo(meetingId, immsg::Text(message, "LiveId"), true, 1, false);
            break;
        case LIVE_STOP:
            // Only the host's client stops the stream. The ids are compared here directly, with
            // the same refusal of an empty id as in IsSameMeeting.
            if (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->IsMySelfHost() &&
                !meetingId.empty() && session.getCurrentMeetingInfo().MeetingId == meetingId)
                m_pMeetingServiceMgr->StopLiveStream();
            break;
        case LIVE_STORAGE_FULL:
            if (InMeeting())
                ShowAlert(GetLangString("liveStorageCapacityIsFull", L"您的空间不足，无法使用直播录制功能"),
                          static_cast<int>(kToastMilliseconds));
            break;
        // A number with no case, such as 99, does nothing beyond the log line onIMTextMessage has
        // already written.
        default:
            break;
    }
}
