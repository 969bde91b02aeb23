// Meeting start and join (WM_START_MEETING, WM_JOIN_MEETING): the meeting of the session's
// pending request is started or joined through the engine, after the enterprise's admission
// check for meetings that restrict who may join. The pending request stays filled (its
// Pending flag the lock against a second start or join) until the engine reports the
// meeting (MeetingStatus.cpp); every refusal here clears it. Main thread.

#include <exception>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/main/FrameWnd.h"

namespace {

constexpr int kAdmitted = 0;
constexpr int kRestrictedMeeting = 6017;  // only the owner may enter
constexpr int kWebinar = 2;
constexpr int kLimitToastMs = 5000;

}  // namespace

// Start and join paths ask this first, because SaveJoinSettings and the calls after it use
// m_pMeetingServiceMgr without a null check of their own.
bool CFrameWnd::MeetingAccountReady() const {
    return m_pAuthServiceMgr != nullptr && m_pAuthServiceMgr->IsSDKLoginSuccess() &&
           m_pMeetingServiceMgr != nullptr;
}

// Must run before Start or Join: it keeps the engine's own join settings, which
// RestoreJoinSettings writes back once the engine reports status 3 or 6. Needs a non-null
// m_pMeetingServiceMgr.
void CFrameWnd::SaveJoinSettings() {
    m_bSavedMuteAudioOnJoin = m_pMeetingServiceMgr->IsMuteAudioWhenJoinMeeting();
    m_bSavedVideoOffOnJoin = m_pMeetingServiceMgr->IsTurnOffVideoWhenJoinMeeting();
}

void CFrameWnd::JoinMeeting() {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // A copy, so the values stay usable after the session's pending request is reset below.
    const JoinMeetingInfo request = session.getJoinMeetingInfo2();
    if (!MeetingAccountReady()) {
        session.resetJoinMeetingInfo2();
        return;
    }
    // An OrderMode of 0 skips the admission check, and with it the wait for the backend's reply.
    if (request.OrderMode != 0) {
        std::wstring message;
        if (!JoinMeetingLimit(request.MeetingNo, request.MeetingId, message)) {
            LOGI << "join meeting limit";
            // A refusal can come without a text, for instance a Code of 5 with no Message; the
            // toast then falls back to this general line.
            if (message.empty())
                message = GetLangString("MeetingLimitMsg", L"企业加会限制");
            PostToast(m_hWnd, message, kLimitToastMs);
            session.resetJoinMeetingInfo2();
            return;
        }
    }
    SaveJoinSettings();
    LOGI << "SDK JoinMeeting MeetingNo=" << request.MeetingNo << ", disableAudio=" << request.MuteAudioJoin
         << ", disableVideo=" << request.MuteVideoJoin;
    m_pMeetingServiceMgr->ApplyMeetingUISettings(request.MeetingType == kWebinar);

    // The user hosts this meeting: it is started, with the meeting's own audio and video asks.
    if (request.IsOwner) {
        // On success the request stays filled for onMeetingStatusChanged to take over. On failure
        // no status may follow, so the lock is released here.
        if (!m_pMeetingServiceMgr->Start(request.MeetingNo, request.MuteAudioJoin, request.MuteVideoJoin,
                                         m_bSavedMuteAudioOnJoin, m_bSavedVideoOffOnJoin, -1))
            session.resetJoinMeetingInfo2();
        return;
    }
    // A meeting of type 1 asks before the user leaves it.
    if (request.MeetingType == 1) {
        // The configuration can be null; the join then goes ahead without the leave confirmation.
        if (HLVSDK::IMeetingConfiguration* configuration = m_pMeetingServiceMgr->GetMeetingConfiguration())
            configuration->EnableLeaveMeetingConfirmation(true);
    }
    auto user = session.getLoginInfo();
    // Without a login record the join goes on under an empty display name.
    const std::wstring displayName = user ? user->UserName : std::wstring();
    if (!m_pMeetingServiceMgr->Join(request.MeetingNo, request.MuteAudioJoin, request.MuteVideoJoin,
                                    m_bSavedMuteAudioOnJoin, m_bSavedVideoOffOnJoin, displayName,
                                    request.FromType, request.Password.c_str()))
        session.resetJoinMeetingInfo2();
}

// Returns whether the user may enter. Code 0 admits, 6017 admits if OwnerId equals the user's own
// id, and another integer such as 5 refuses. The message is filled from the reply whatever the
// answer; JoinMeeting reads it on a refusal.
bool CFrameWnd::JoinMeetingLimit(int64_t meetingNumber, const std::wstring& meetingId,
                                 std::wstring& message) {
    // Starts as true, so an exception thrown before the Code is judged leaves the user admitted.
    bool admitted = true;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    // Without a login, or with a personal account, no request is sent and the message stays as the
    // caller passed it.
    if (!user || user->IsPersonal)
        return admitted;
    try {
        Json::Value body(Json::objectValue);
        body["Token"] = WideToAnsi(user->Token);
        body["Id"] = WideToAnsi(meetingId);
        body["MeetingNo"] = Json::Int64(meetingNumber);
        body["NeedMeetingInfo"] = true;
        // Without a reply (the backend unreachable) the join goes ahead: the reply reads as Code 0.
        const Json::Value reply =
            Request(CurrentCapiBaseUrl(), L"v22/meeting/canJoinMeeting", user->Token, body, NowEpochMs());
        // Members are looked up by name only in a JSON object, since jsoncpp rejects that on an
        // array or a string; anything else reads as the shared null value.
        const Json::Value& code = reply.isObject() ? reply["Code"] : Json::Value::nullSingleton();
        // A missing Code, or one sent as the string "6017", is not an integer and so counts as 0,
        // admitted.
        const int answer = code.isInt() ? code.asInt() : kAdmitted;
        if (answer == kRestrictedMeeting) {
            // The reply is known to be an object here, as 6017 can only have come from its Code.
            const Json::Value& data = reply["Data"];
            const Json::Value& owner = data.isObject() ? data["OwnerId"] : Json::Value::nullSingleton();
            // A missing or non-string OwnerId refuses entry, since ownership cannot be shown.
            admitted = owner.isString() && Utf8ToWide(owner.asString()) == user->UserId;
        } else {
            admitted = answer == kAdmitted;
        }
        const Json::Value& text = reply.isObject() ? reply["Message"] : Json::Value::nullSingleton();
        message = text.isString() ? Utf8ToWide(text.asString()) : std::wstring();
    } catch (const std::exception& error) {
        LOGE << "get join limit Error " << error.what();
    }
    return admitted;
}

// Starts the meeting of the given number; the pending request supplies just the meeting type and
// the audio and video asks. No admission check is made on this path.
bool CFrameWnd::StartMeeting(int64_t meetingNumber) {
    if (!MeetingAccountReady())
        return false;
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    const JoinMeetingInfo request = session.getJoinMeetingInfo2();
    SaveJoinSettings();
    m_pMeetingServiceMgr->ApplyMeetingUISettings(request.MeetingType == kWebinar);
    LOGI << "SDK StartMeeting MeetingNo=" << meetingNumber;
    const bool started =
        m_pMeetingServiceMgr->Start(meetingNumber, request.MuteAudioJoin, request.MuteVideoJoin,
                                    m_bSavedMuteAudioOnJoin, m_bSavedVideoOffOnJoin, -1);
    // A start the engine did not accept must free the pending request, or it would go on blocking
    // the next start or join.
    if (!started)
        session.resetJoinMeetingInfo2();
    return started;
}

// Starts an instant meeting, which needs no number; the pending request is read for its type
// alone, to choose the webinar or the ordinary UI settings.
void CFrameWnd::StartMeeting() {
    if (!MeetingAccountReady())
        return;
    LOGI << "SDK StartInstanceMeeting";
    m_pMeetingServiceMgr->ApplyMeetingUISettings(
        gdata::GlobalData::getInstance().getJoinMeetingInfo2().MeetingType == kWebinar);
    m_pMeetingServiceMgr->StartInstantMeeting();
}

// Only asks the engine to leave. The session's records are untouched here; their clean-up belongs
// to onMeetingStatusChanged when status 7 arrives. A login is not required.
void CFrameWnd::QuitMeeting() {
    LOGI << "SDK Leave Meeting";
    if (m_pMeetingServiceMgr != nullptr)
        m_pMeetingServiceMgr->LeaveMeeting();
}
