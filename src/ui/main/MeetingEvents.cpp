// The meeting engine's in-meeting events (IMeetingserviceMgrEvent) other than the status,
// call-out and live-stream events: most become messages to the participants window (a popup
// web window whose page shows the people, chat, questions and webinar controls; it turns each
// message into one call of a page function), the participant events also feed the status
// reports, chat lines go to the chat store, and a few buttons of the engine's window act
// here. Main thread, except onMeetingAudioData and onUserAudioData (the engine's audio
// thread), which only hand the audio over. A message to the participants window is built
// only while that window is open.

#include <memory>
#include <string>

#include "browser/WebBorwerWnd.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/ParticipantsJson.h"
#include "meeting/SubtitleHelper.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ConfirmEndMeetingFrame.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// Types of the participants message (WM_WEB_REFRESH_USER_STATUS).
constexpr int kJoined = 1;
constexpr int kLeft = 2;
constexpr int kAudioChanged = 3;  // also a co-host change
constexpr int kVideoChanged = 4;
constexpr int kHostChanged = 6;
constexpr int kSpotlight = 7;
constexpr int kWaitingJoined = 8;  // also joined users none of whom the engine knows
constexpr int kWaitingGone = 9;
constexpr int kWaitingLeft = 10;

// Types of a status line (ParticipantStatus.cpp).
constexpr int kLineJoined = 1;
constexpr int kLineLeft = 2;
constexpr int kLineAudio = 3;
constexpr int kLineVideo = 4;
constexpr int kLineSharing = 5;

constexpr int kUnmuteToastMs = 3000;
constexpr int kCodeOk = 0;

// The engine's strings may be null, and building a wstring from null is undefined, so null becomes
// empty here.
std::wstring Text(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring ImAccountDomain() {
    return settings::GetWide(settings::key::kImAccountDomain);
}

// Wraps participants in the list form: one left user with id 7 becomes
// {"Users":[{"UserID":7,...}],"Type":2}. Video, host and spotlight messages do not use it; they
// put Type into the user object itself.
Json::Value ListMessage(Json::Value users, int type) {
    Json::Value message(Json::objectValue);
    message["Users"] = std::move(users);
    message["Type"] = type;
    return message;
}

// Lets an event about a single participant use the same list form as joins and leaves.
Json::Value OneUserList(Json::Value user) {
    Json::Value users(Json::arrayValue);
    users.append(std::move(user));
    return users;
}

// The participant as the co-host and spotlight messages describe it: every key, with an
// empty name for a participant the engine does not know.
Json::Value NamedUser(unsigned int userId) {
    std::wstring name;
    std::wstring email;
    CBusinessLogic::GetInstance().GetParticipantIMAccount(userId, name, email);
    Json::Value user(Json::objectValue);
    user["UserID"] = Json::UInt(userId);
    user["Name"] = WideToUtf8(name);
    user["IsH323"] = IsRoomSystemName(name);
    user["Email"] = WideToUtf8(email);
    return user;
}

// rfind with position 0 tests only the start of the text: "HD_Room" gives 0 and matches, "My
// HD_Room" gives npos and does not.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// ---- The participants window ----------------------------------------------------------------

bool CFrameWnd::ParticipantsWndOpen() {
    // The user may have closed the window: its handle is forgotten then.
    if (m_hParticipantsWnd != nullptr &&
        (m_pParticipantsWnd == nullptr || m_pParticipantsWnd->GetHWND() != m_hParticipantsWnd ||
         !IsWindow(m_hParticipantsWnd)))
        m_hParticipantsWnd = nullptr;
    // A non-null handle here is an existing window that belongs to m_pParticipantsWnd. Only the
    // handle is forgotten for a closed window; the object stays until ReleaseParticipantsWnd
    // deletes it.
    return m_hParticipantsWnd != nullptr;
}

// Takes ownership of json on every path: a closed window, a null pointer or a failed post leaves
// it to the unique_ptr, and only a queued message hands it to the window, which must then free it.
// Callers must not touch the pointer afterwards.
void CFrameWnd::PostToParticipantsWnd(UINT message, Json::Value* json) {
    std::unique_ptr<Json::Value> payload(json);
    if (ParticipantsWndOpen() && payload &&
        PostMessageW(m_hParticipantsWnd, message, reinterpret_cast<WPARAM>(payload.get()), 0))
        payload.release();
}

// For messages whose parameters are plain numbers; nothing has to be freed if the window is closed
// or the post fails.
void CFrameWnd::PostToOpenParticipantsWnd(UINT message, WPARAM wParam, LPARAM lParam) {
    if (ParticipantsWndOpen())
        PostMessageW(m_hParticipantsWnd, message, wParam, lParam);
}

// Sends a heap copy of the text in wParam, because the message is handled after the caller's
// string may be gone. The receiver frees it; lParam carries a small number such as a question
// status or a vote flag.
void CFrameWnd::PostTextToParticipantsWnd(UINT message, const std::wstring& text, LPARAM lParam) {
    if (!ParticipantsWndOpen())
        return;
    auto payload = std::make_unique<std::wstring>(text);
    if (PostMessageW(m_hParticipantsWnd, message, reinterpret_cast<WPARAM>(payload.get()), lParam))
        payload.release();
}

// Builds the participant object of most messages. With a null info it holds UserID alone, so the
// page must cope with missing Name, IsH323, Email and IsHost keys. withEmail and withHost add
// their key only for a known participant.
Json::Value CFrameWnd::UserObject(unsigned int userId, HLVSDK::IUserInfo* info, bool withEmail,
                                  bool withHost) {
    Json::Value user(Json::objectValue);
    user["UserID"] = Json::UInt(userId);
    if (info == nullptr)
        return user;
    // The name decides more than the label: both the room-system flag and the email below are
    // worked out from it.
    const std::wstring name = Text(info->GetUserName());
    user["IsH323"] = IsRoomSystemName(name);
    if (withHost)
        user["IsHost"] = info->IsHost();
    user["Name"] = WideToUtf8(name);
    if (withEmail)
        user["Email"] = WideToUtf8(RoomSystemImAccount(name, ImAccountDomain()));
    return user;
}

void CFrameWnd::onInviteEntryClicked() {
    onInviteBtnClicked();
}

// Shows the existing participants window if it is still there, and otherwise builds a new one. The
// manager is checked here because OpenParticipantsWnd uses it unchecked.
void CFrameWnd::onInviteBtnClicked() {
    LOGI << "SDK onInviteBtnClicked";
    if (m_pMeetingServiceMgr == nullptr)
        return;
    if (m_pParticipantsWnd != nullptr) {
        // The handle is read from the object again, as ParticipantsWndOpen may have cleared the
        // stored one.
        m_hParticipantsWnd = m_pParticipantsWnd->GetHWND();
        if (m_hParticipantsWnd != nullptr && IsWindow(m_hParticipantsWnd)) {
            // The zero position and size are ignored because of the NOMOVE and NOSIZE flags. The
            // null second argument equals HWND_TOP, so the window is also raised.
            SetWindowPos(m_hParticipantsWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
            return;
        }
        // The object of a closed window is deleted first; OpenParticipantsWnd overwrites the
        // pointer and would otherwise leak it.
        ReleaseParticipantsWnd();
    }
    OpenParticipantsWnd();
}

// Expects that no participants object exists and that m_pMeetingServiceMgr is set. On failure both
// window members are null again, so the next click can retry.
void CFrameWnd::OpenParticipantsWnd() {
    const JoinMeetingInfo current = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    std::wstring title = GetLangString("Participant", L"参会人");
    // The meeting number is left out in just one case: a meeting of type 1 that this user does not
    // own. An owner of type 1, or anyone in another type, sees it; without meeting info the number
    // reads 0.
    if (current.MeetingType != 1 || current.IsOwner) {
        HLVSDK::IMeetingInfo* info = m_pMeetingServiceMgr->GetMeetingInfo();
        title += GetLangString("MeetingNumber", L"  会议号：") +
                 std::to_wstring(info != nullptr ? info->GetMeetingNumber() : 0);
    }
    PointSkinsAtProgramFolder();
    // Only type 2 loads the webinar page; all other types share the control page. The reference
    // avoids a copy and points at a member, so it stays valid.
    const std::wstring& page = current.MeetingType == 2 ? m_strWebinarPageUrl : m_strControlPageUrl;
    // Stored in the member before Create, so the failure branch can free it through
    // ReleaseParticipantsWnd.
    m_pParticipantsWnd = new CWebBorwerWnd(WideToUtf8(page), title, m_hWnd);
    if (m_pParticipantsWnd->Create(nullptr, title.c_str(), kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the participants window could not be made";
        ReleaseParticipantsWnd();
        return;
    }
    const double scale = MonitorScale();
    // The factors are cut to whole pixels: a scale of 1.25 turns 862 by 600 into 1077 by 750.
    m_pParticipantsWnd->ResizeClient(static_cast<int>(862 * scale), static_cast<int>(600 * scale));
    m_pParticipantsWnd->CenterWindow();
    // Messages start to flow once this handle is set; until then ParticipantsWndOpen is false and
    // they are dropped.
    m_hParticipantsWnd = m_pParticipantsWnd->GetHWND();
    m_pParticipantsWnd->ShowWindow(true, true);
}

// Destroys the window, frees its object and clears both members; calling it again does nothing.
void CFrameWnd::ReleaseParticipantsWnd() {
    if (m_pParticipantsWnd == nullptr)
        return;
    // The window goes before its object, because DestroyWindow sends messages that the object
    // still has to handle. A window the user has already closed is skipped.
    if (HWND window = m_pParticipantsWnd->GetHWND(); window != nullptr && IsWindow(window))
        DestroyWindow(window);
    delete m_pParticipantsWnd;
    m_pParticipantsWnd = nullptr;
    m_hParticipantsWnd = nullptr;
}

// ---- Participants ---------------------------------------------------------------------------

void CFrameWnd::onUserJoin(HLVSDK::IList<unsigned int>* userIds, const wchar_t*) {
    // Asked once per event, so the timer and all status lines of this event follow the same
    // answer. Only a client for which it is true collects participant status.
    const bool reporter = isMyUserIdMinOrMax();
    if (reporter)
        startCollectTimer();
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    Json::Value users(Json::arrayValue);
    // One type covers the whole list: a single participant known to the engine makes it kJoined,
    // even if others in the list are unknown. A null or empty list posts no users, as
    // kWaitingJoined.
    bool anyKnown = false;
    for (int i = 0; userIds != nullptr && i < userIds->GetCount(); ++i) {
        const unsigned int userId = userIds->GetItem(i);
        LOGI << "SDK onUserJoin : " << userId;
        HLVSDK::IUserInfo* info =
            m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetUserInfoByUserID(userId) : nullptr;
        if (info != nullptr) {
            anyKnown = true;
            const std::wstring name = Text(info->GetUserName());
            const JoinMeetingInfo current = session.getCurrentMeetingInfo();
            auto user = session.getLoginInfo();
            // Participants whose name starts with HD_ are also reported to the server, provided
            // there is a current meeting and a signed-in user. Nothing waits for the reply; a
            // status other than 200 is only logged.
            if (StartsWith(name, L"HD_") && current.namesMeeting() && user) {
                Json::Value body(Json::objectValue);
                body["Name"] = WideToUtf8(name);
                body["Tmid"] = Json::UInt(info->GetUserID());
                body["MeetingId"] = WideToUtf8(current.MeetingId);
                PostAsynJson(
                    CurrentCapiBaseUrl(), L"v22/message/hdAttendeeJoin", user->Token, body,
                    [](int status, const Json::Value&, const std::wstring& message) {
                        if (status != 200) {
                            LOGE << "[hdAttendeeJoin] : code=" << status << " ,errorMsg=" << message;
                        }
                    },
                    NowEpochMs());
            }
            // This client's own join records its meeting id in the login data, where onUserLeft
            // looks to notice its own leaving. The id is kept signed and cast back there, so
            // 3000000000, stored as -1294967296, still compares equal.
            if (info->IsMySelf())
                session.updateLoginInfo(
                    [userId](LoginUserInfo& self) { self.MeetingUserId = static_cast<int32_t>(userId); });
        }
        // Unknown participants are added too, with only their UserID, and are passed on for the
        // status lines with a null info.
        users.append(UserObject(userId, info, true, true));
        if (reporter)
            collectUserStatus(userId, info, kLineJoined);
    }
    PostToParticipantsWnd(
        WM_WEB_REFRESH_USER_STATUS,
        new Json::Value(ListMessage(std::move(users), anyKnown ? kJoined : kWaitingJoined)));
}

// Tells the window who left, adds status lines if this client reports, and closes the participants
// window when the one who left is this client.
void CFrameWnd::onUserLeft(HLVSDK::IList<unsigned int>* userIds, const wchar_t*) {
    const bool reporter = isMyUserIdMinOrMax();
    if (reporter)
        startCollectTimer();
    auto self = gdata::GlobalData::getInstance().getLoginInfo();
    // This client's id as its own join gave it, or as the meeting's entry found it.
    const unsigned int selfId = gdata::GlobalData::getInstance().getCurrentMeetingInfo().SelfUserId;
    // Becomes true if any id in the list is this client's; the window is closed only after the
    // whole list has been handled and posted.
    bool selfLeft = false;
    Json::Value users(Json::arrayValue);
    for (int i = 0; userIds != nullptr && i < userIds->GetCount(); ++i) {
        const unsigned int userId = userIds->GetItem(i);
        // Either of the two sources is enough to recognise this client. A stored 0 means no id is
        // known, so it must not match anyone.
        if ((self && self->MeetingUserId != 0 && static_cast<unsigned int>(self->MeetingUserId) == userId) ||
            (selfId != 0 && selfId == userId))
            selfLeft = true;
        HLVSDK::IUserInfo* info = nullptr;
        if (m_pMeetingServiceMgr != nullptr) {
            m_pMeetingServiceMgr->AddLeftUser(userId);
            info = m_pMeetingServiceMgr->GetUserInfoByUserID(userId);
            // Someone who is no longer among the participants may still be listed in the waiting
            // room; if neither lookup finds them, the message carries the id alone.
            if (info == nullptr)
                info = m_pMeetingServiceMgr->GetWaitingRoomUserInfoByID(userId);
        }
        LOGI << "SDK onUserLeft : " << userId;
        users.append(UserObject(userId, info, true, false));
        if (reporter)
            collectUserStatus(userId, info, kLineLeft);
    }
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS, new Json::Value(ListMessage(std::move(users), kLeft)));
    if (selfLeft && ParticipantsWndOpen())
        CloseWindowByHandle(m_hParticipantsWnd);
}

// Handles a batch of audio changes in one list message, and sets the engine window's title on the
// way.
void CFrameWnd::onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>* statuses, const wchar_t*) {
    if (m_pMeetingServiceMgr == nullptr)
        return;
    if (HLVSDK::IMeetingUIController* ui = m_pMeetingServiceMgr->GetUIController()) {
        HWND meetingWindow = nullptr;
        HWND secondView = nullptr;
        // The title is set on every audio event, but only if the engine reports success and a main
        // window; the second handle is required by the call and not used.
        if (ui->GetMeetingUIWnd(meetingWindow, secondView) == HLVSDK::SDKERR_OK && meetingWindow != nullptr)
            SetWindowTextW(meetingWindow, AnsiToWide(m_strMeetingWndTitle).c_str());
    }
    const bool reporter = isMyUserIdMinOrMax();
    if (reporter)
        startCollectTimer();
    Json::Value users(Json::arrayValue);
    for (int i = 0; statuses != nullptr && i < statuses->GetCount(); ++i) {
        HLVSDK::IUserAudioStatus* entry = statuses->GetItem(i);
        if (entry == nullptr)
            continue;
        const unsigned int userId = entry->GetUserId();
        const int audio = entry->GetStatus();
        LOGI << "SDK onUserAudioStatusChange status=" << audio << "userId=" << userId;
        HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetUserInfoByUserID(userId);
        Json::Value user = UserObject(userId, info, true, false);
        // Zero and all odd statuses become 1, even non-zero ones 0: 0, 1, 3 and 5 give 1, while 2
        // and 4 give 0. The page sees only this reduced value.
        user["Status"] = (audio == 0 || audio % 2 != 0) ? 1 : 0;
        users.append(std::move(user));
        if (reporter)
            collectUserStatus(userId, info, kLineAudio);
    }
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS,
                          new Json::Value(ListMessage(std::move(users), kAudioChanged)));
}

// Sends one flat object with Type beside the user's keys, unlike the list that audio changes use.
// The engine's status number goes to the page unchanged.
void CFrameWnd::onUserVideoStatusChange(unsigned int userId, int status) {
    const bool reporter = isMyUserIdMinOrMax();
    if (reporter)
        startCollectTimer();
    LOGI << "SDK onUserVideoStatusChange userId=" << userId << ",VideoStatus=" << status;
    HLVSDK::IUserInfo* info =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetUserInfoByUserID(userId) : nullptr;
    Json::Value user = UserObject(userId, info, true, false);
    user["Type"] = kVideoChanged;
    user["Status"] = status;
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS, new Json::Value(std::move(user)));
    if (reporter)
        collectUserStatus(userId, info, kLineVideo);
}

// Keeps m_nSharingUserId in step with who is sharing, and handles the extra steps when this client
// starts or stops its own share.
void CFrameWnd::onSharingStatus(int status, unsigned int userId) {
    const bool reporter = isMyUserIdMinOrMax();
    if (reporter)
        startCollectTimer();
    LOGI << "SDK onSharingStatus status=" << status << "userId=" << userId;
    // These two steps belong to this client's own share; another participant starting one does not
    // trigger them.
    if (status == HLVSDK::SHARING_SELF_STARTED && m_pMeetingServiceMgr != nullptr) {
        m_pMeetingServiceMgr->SetShareUIOption(true);
        CBusinessLogic::GetInstance().NotifyCAPIFraudDetect();
    }
    // Start and resume store the sharer and both stops reset it to 0, which stands for nobody. Any
    // other status leaves the last sharer in place.
    switch (status) {
        case HLVSDK::SHARING_SELF_STARTED:
        case HLVSDK::SHARING_OTHER_STARTED:
        case HLVSDK::SHARING_OTHER_RESUMED:
            m_nSharingUserId = userId;
            break;
        case HLVSDK::SHARING_SELF_STOPPED:
        case HLVSDK::SHARING_OTHER_STOPPED:
            m_nSharingUserId = 0;
            break;
        default:
            break;
    }
    // The window in m_hFraudDetectWnd is closed when this client's own share ends, not when
    // someone else's does.
    if (status == HLVSDK::SHARING_SELF_STOPPED)
        CloseWindowByHandle(m_hFraudDetectWnd);
    // Comes last, once m_nSharingUserId already reflects this event.
    if (reporter)
        collectUserStatus(
            userId,
            m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetUserInfoByUserID(userId) : nullptr,
            kLineSharing);
}

// Tells the page who the new host is. If this client is the new host, it also fetches the meeting
// info again and reports the change.
void CFrameWnd::onHostChangeNotification(unsigned int userId) {
    LOGI << "SDK onHostChangeNotification userId = " << userId;
    Json::Value user(Json::objectValue);
    user["UserID"] = Json::UInt(userId);
    HLVSDK::IUserInfo* info =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetUserInfoByUserID(userId) : nullptr;
    // For a participant the engine does not know, only UserID and Type are sent, and the subtitle
    // message and host steps are skipped.
    if (info != nullptr) {
        PostMessage(WM_UI_SUBTITLE_ON);
        if (info->IsMySelf()) {
            RequestMeetingInfo();
            reportHostChange();
        }
        const std::wstring name = Text(info->GetUserName());
        user["IsH323"] = IsRoomSystemName(name);
        user["Name"] = WideToUtf8(name);
    }
    user["Type"] = kHostChanged;
    LOGD << JsonToString(user);
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS, new Json::Value(std::move(user)));
    // A live-stream settings page left open is closed on each host change, whoever the new host
    // is.
    CloseWindowByHandle(m_hLiveStreamWnd);
}

void CFrameWnd::onCoHostChanged(unsigned int userId, bool isCoHost) {
    // Checked before the object is built, so a closed window costs no account lookup.
    if (!ParticipantsWndOpen())
        return;
    Json::Value user = NamedUser(userId);
    user["Status"] = isCoHost;
    // This message shares type 3 with audio changes, and IsCoHost is the key that tells them
    // apart: the audio list never has it. Status repeats the value as a boolean, where the audio
    // list sends 1 or 0.
    user["IsCoHost"] = isCoHost;
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS,
                          new Json::Value(ListMessage(OneUserList(std::move(user)), kAudioChanged)));
}

void CFrameWnd::onSpotlightVideoChangeNotification(bool spotlighted, unsigned int userId) {
    LOGI << "SDK onSpotlightVideoChangeNotification userId=" << userId << ",Spotlight=" << spotlighted;
    if (!ParticipantsWndOpen())
        return;
    // Uses NamedUser, so Name, IsH323 and Email are present even for an unknown participant, and
    // then adds Type at the top level with no Users list.
    Json::Value user = NamedUser(userId);
    user["Type"] = kSpotlight;
    user["Status"] = spotlighted;
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS, new Json::Value(std::move(user)));
}

// Sends the new name for any participant; someone who is only in the waiting room is also sent
// again as a waiting-room entry.
void CFrameWnd::onUserNameChanged(unsigned int userId, const wchar_t* newName) {
    const std::wstring name = Text(newName);
    LOGI << "onUserNameChanged " << userId << " name " << name;
    // Here the id travels in wParam and the text in lParam, the reverse of
    // PostTextToParticipantsWnd, so that helper cannot be used. The receiver frees the text.
    if (ParticipantsWndOpen()) {
        auto payload = std::make_unique<std::wstring>(name);
        if (PostMessageW(m_hParticipantsWnd, WM_WEB_USER_NAME_CHANGED, userId,
                         reinterpret_cast<LPARAM>(payload.get())))
            payload.release();
    }
    if (m_pMeetingServiceMgr == nullptr || !ParticipantsWndOpen())
        return;
    HLVSDK::IUserInfo* waiting = m_pMeetingServiceMgr->GetWaitingRoomUserInfoByID(userId);
    // Someone found both in the waiting room and among the participants counts as in the meeting
    // and is not sent again as waiting.
    if (waiting == nullptr || m_pMeetingServiceMgr->GetUserInfoByUserID(userId) != nullptr)
        return;
    PostToParticipantsWnd(
        WM_WEB_REFRESH_USER_STATUS,
        new Json::Value(ListMessage(OneUserList(UserObject(userId, waiting, true, true)), kWaitingJoined)));
}

void CFrameWnd::onWatingRoomUserJoin(unsigned int userId) {
    LOGI << "SDK onWatingRoomUserJoin : " << userId;
    if (!ParticipantsWndOpen() || m_pMeetingServiceMgr == nullptr)
        return;
    // The entry is sent even if the lookup fails, then with the UserID alone. This message leaves
    // out Email and includes IsHost.
    HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetWaitingRoomUserInfoByID(userId);
    PostToParticipantsWnd(
        WM_WEB_REFRESH_USER_STATUS,
        new Json::Value(ListMessage(OneUserList(UserObject(userId, info, false, true)), kWaitingJoined)));
}

void CFrameWnd::onWatingRoomUserLeft(unsigned int userId) {
    LOGI << "SDK onWatingRoomUserLeft : " << userId;
    if (!ParticipantsWndOpen() || m_pMeetingServiceMgr == nullptr)
        return;
    // The type tells the page how much it gets: kWaitingLeft (10) comes with name and email while
    // the engine still finds the person, kWaitingGone (9) with nothing but the id.
    HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetWaitingRoomUserInfoByID(userId);
    PostToParticipantsWnd(WM_WEB_REFRESH_USER_STATUS,
                          new Json::Value(ListMessage(OneUserList(UserObject(userId, info, true, false)),
                                                      info != nullptr ? kWaitingLeft : kWaitingGone)));
}

void CFrameWnd::onLowOrRaiseHandStatusChanged(bool lowered, unsigned int userId) {
    LOGI << "SDK onLowOrRaiseHandStatusChanged userId=" << userId << ",Low=" << lowered;
    if (!ParticipantsWndOpen())
        return;
    // Ownership passes with release(): PostToParticipantsWnd frees the object if the window closes
    // in the meantime or the post fails. bLow is true for a lowered hand and false for a raised
    // one.
    auto payload = std::make_unique<Json::Value>(Json::objectValue);
    (*payload)["UserID"] = Json::UInt(userId);
    (*payload)["bLow"] = lowered;
    PostToParticipantsWnd(WM_WEB_RAISE_HAND_STATUS, payload.release());
}

void CFrameWnd::onRecordPriviligeChanged(bool canRecord) {
    // The id goes along in lParam beside the 1 or 0 in wParam; without a meeting manager it is 0.
    const unsigned int userId =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetRecordingPermissionUser() : 0;
    PostToOpenParticipantsWnd(WM_WEB_RECORD_PRIVILEGE, canRecord ? 1 : 0, static_cast<LPARAM>(userId));
    LOGI << "SDK onRecordPriviligeChanged canRec=" << canRecord;
}

void CFrameWnd::onRemoteControlStatus(int status, unsigned int userId) {
    LOGI << "SDK onRemoteControlStatus status=" << status << " userId=" << userId;
}

void CFrameWnd::onRecordingStatus(int status) {
    LOGI << "SDK onRecordingStatus status=" << status;
}

// Asks through the main window whether to open the folder of the converted recording. Only the
// path decides this: an empty one ends the handler, while success and result are merely logged.
void CFrameWnd::onRecording2MP4Done(bool success, int result, const wchar_t* path) {
    const std::wstring folder = Text(path);
    LOGI << "SDK Recording2MP4Done success=" << success << " result=" << result << " path=" << folder;
    if (folder.empty())
        return;
    // The question is posted, not shown here, so the engine's callback returns at once. Both texts
    // need heap copies that outlive this call.
    auto folderText = std::make_unique<std::wstring>(folder);
    auto question = std::make_unique<std::wstring>(
        GetLangString("ConvertCompleted", L"录制文件转换完成,是否打开文件目录"));
    // One message carries both strings, so they change owner together: if it is queued, its
    // handler frees both; if not, both unique_ptrs do.
    if (PostMessage(WM_UI_OPEN_FOLDER, reinterpret_cast<WPARAM>(folderText.get()),
                    reinterpret_cast<LPARAM>(question.get()))) {
        folderText.release();
        question.release();
    }
}

void CFrameWnd::onRecording2MP4Processing(int percentage) {
    LOGI << "SDK onRecording2MP4Processing iPercentage=" << percentage;
}

// ---- Chat -----------------------------------------------------------------------------------

void CFrameWnd::onChatMessage(HLVSDK::IChatMsgInfo* message, const wchar_t*) {
    if (message == nullptr)
        return;
    const unsigned int senderId = message->GetSenderUserId();
    const unsigned int receiverId = message->GetReceiverUserId();
    // Copied out of the engine's message and left changeable, because an empty display name is
    // filled in below before it is stored and sent.
    std::wstring senderName = Text(message->GetSenderDisplayName());
    std::wstring receiverName = Text(message->GetReceiverDisplayName());
    const std::wstring content = Text(message->GetContent());
    const int64_t timeStamp = message->GetTimeStamp();
    const bool toAll = message->IsChatToAll();
    const bool toAllPanelists = message->IsChatToAllPanelist();
    // An empty name is looked up by id among the participants and stays empty if the person is not
    // found. The result is used for both the stored line and the page.
    if (m_pMeetingServiceMgr != nullptr) {
        if (senderName.empty())
            if (HLVSDK::IUserInfo* sender = m_pMeetingServiceMgr->GetUserInfoByUserID(senderId))
                senderName = Text(sender->GetUserName());
        if (receiverName.empty())
            if (HLVSDK::IUserInfo* receiver = m_pMeetingServiceMgr->GetUserInfoByUserID(receiverId))
                receiverName = Text(receiver->GetUserName());
    }
    // The saved chat file is UTF-8; each line is its own row, whatever its second.
    dbhelper::GetInstance().updateChatMsg(timeStamp, WideToUtf8(senderName),
                                          toAll || toAllPanelists ? std::string() : WideToUtf8(receiverName),
                                          WideToUtf8(content));
    // Tested only after the line has been stored, so chat is kept even while the participants
    // window is closed.
    if (!ParticipantsWndOpen())
        return;
    auto json = std::make_unique<Json::Value>(Json::objectValue);
    Json::Value& line = *json;
    line["senderUserID"] = Json::UInt(senderId);
    line["senderDisplayName"] = WideToUtf8(senderName);
    line["receiverUserID"] = Json::UInt(receiverId);
    // The page gets the receiver's name and both flags as they are, whereas the store gets an
    // empty receiver for lines to everyone or to all panelists.
    line["receiverDisplayName"] = WideToUtf8(receiverName);
    line["timeStamp"] = Json::Int64(timeStamp);
    line["content"] = WideToUtf8(content);
    line["isChatToAll"] = toAll;
    line["isChatToAllPanelist"] = toAllPanelists;
    PostToParticipantsWnd(WM_WEB_CHAT_MESSAGE, json.release());
}

// Turns the engine's chat permissions into one object. The key set depends on the kind of meeting
// and the role, so the page must read the two webinar flags before it looks for the other keys.
void CFrameWnd::onChatStatusChanged(const HLVSDK::ChatStatus* status) {
    if (!ParticipantsWndOpen() || status == nullptr)
        return;
    auto json = std::make_unique<Json::Value>(Json::objectValue);
    Json::Value& permissions = *json;
    permissions["is_chat_off"] = status->isChatOff;
    permissions["is_webinar_attendee"] = status->isWebinarAttendee;
    permissions["is_webinar_meeting"] = status->isWebinarMeeting;
    // The flags choose which of three permission sets is read. isWebinarAttendee counts only
    // inside a webinar: an ordinary meeting takes the first branch whatever its value.
    if (!status->isWebinarMeeting) {
        const HLVSDK::NormalMeetingChatPermissions& normal = status->permissions.normal;
        permissions["can_chat_to_all"] = normal.canChatToAll;
        permissions["can_chat_to_individual"] = normal.canChatToIndividual;
        permissions["is_only_can_chat_to_host"] = normal.onlyCanChatToHost;
    } else if (status->isWebinarAttendee) {
        // Only attendees get can_chat, and they get no can_chat_to_individual; the last branch,
        // for other webinar roles, does the opposite.
        const HLVSDK::WebinarAttendeeChatPermissions& attendee = status->permissions.attendee;
        permissions["can_chat"] = attendee.canChat;
        permissions["can_chat_to_all_panellist_and_attendee"] = attendee.canChatToAllPanelistsAndAttendees;
        permissions["can_chat_to_all_panellist"] = attendee.canChatToAllPanelists;
    } else {
        const HLVSDK::WebinarOtherChatPermissions& other = status->permissions.other;
        permissions["can_chat_to_all_panellist"] = other.canChatToAllPanelists;
        permissions["can_chat_to_all_panellist_and_attendee"] = other.canChatToAllPanelistsAndAttendees;
        permissions["can_chat_to_individual"] = other.canChatToIndividual;
    }
    PostToParticipantsWnd(WM_WEB_CHAT_STATUS, json.release());
}

// ---- Buttons of the engine's window ---------------------------------------------------------

void CFrameWnd::onOtherUIButtonClicked() {}

// Asks whether to end the meeting or leave it, and acts on the button that closed the question.
// Any close code other than the two below leaves the meeting as it is.
void CFrameWnd::onEndMeetingBtnClicked() {
    LOGI << "SDK onEndMeetingBtnClicked";
    // The handle is set while the question is open, so a second click on the button cannot open
    // another one.
    if (m_hEndMeetingConfirmWnd != nullptr || m_pMeetingServiceMgr == nullptr)
        return;
    PointSkinsAtProgramFolder();
    const bool host = m_pMeetingServiceMgr->IsMySelfHost();
    ConfirmEndMeetingFrame confirm(host ? 1 : 0);
    HWND meetingWindow = nullptr;
    if (HLVSDK::IMeetingUIController* ui = m_pMeetingServiceMgr->GetUIController()) {
        HWND secondView = nullptr;
        // A failed call may have left something in the handle, so it is reset. The question then
        // has no owner window and is placed by the main window instead.
        if (ui->GetMeetingUIWnd(meetingWindow, secondView) != HLVSDK::SDKERR_OK)
            meetingWindow = nullptr;
    }
    // On failure the guard handle has not been set yet, so the next click can try again.
    if (confirm.Create(meetingWindow, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the end-meeting question could not be made";
        return;
    }
    m_hEndMeetingConfirmWnd = confirm.GetHWND();
    // This call returns the close code, so the question has been answered by the time it returns.
    // The handle is cleared right after it to allow the next question.
    const UINT code =
        CBusinessLogic::CenterWindowOnMonitor(meetingWindow != nullptr ? meetingWindow : m_hWnd, &confirm);
    m_hEndMeetingConfirmWnd = nullptr;
    // The role is asked again because it may have changed while the question was open. The pending
    // mark is set before EndMeeting, so it is in place when the ended status arrives; EndMeeting
    // itself is called for this answer in either case.
    if (code == CLOSE_CODE_END_FOR_ALL) {
        // The end is reported once the meeting has ended (status 7).
        if (m_pMeetingServiceMgr->IsMySelfHost())
            CBusinessLogic::GetInstance().SetEndMeetingPending(1);
        m_pMeetingServiceMgr->EndMeeting();
    } else if (code == CLOSE_CODE_LEAVE_MEETING) {
        m_pMeetingServiceMgr->LeaveMeeting();
    }
}

// Actions 1 and 4 join the audio, 5 switches the given participant between muted and unmuted, and
// all others are ignored. Muting happens at once, while unmuting first needs the server's consent.
void CFrameWnd::onAudioBtnClicked(unsigned int userId, int action) {
    LOGI << "onAudioBtnClicked userid : " << userId << ", action : " << action;
    if (m_pMeetingServiceMgr == nullptr)
        return;
    if (action == 1 || action == 4) {
        m_pMeetingServiceMgr->JoinAudio();
        return;
    }
    if (action != 5)
        return;
    HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetUserInfoByUserID(userId);
    if (info == nullptr)
        return;
    // Muting needs no permission, so it returns before any request is made.
    if (!info->IsAudioMuted()) {
        m_pMeetingServiceMgr->MuteAudio(userId);
        return;
    }
    // Without a signed-in user there is no token to ask with, and the participant stays muted
    // without a toast.
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body(Json::objectValue);
    body["Id"] = WideToUtf8(gdata::GlobalData::getInstance().getCurrentMeetingInfo().MeetingId);
    body["Token"] = WideToUtf8(user->Token);
    // As with the live-stream request, the reply gets the handle and the id by value and does not
    // use this.
    const HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/message/canUnMuteAudio", user->Token, body,
        [frame, userId](int status, const Json::Value& reply, const std::wstring&) {
            // Starts as a refusal, so a failed request, a missing Code, a non-zero Code or a Data
            // that is not the boolean true all end in the toast.
            bool allowed = false;
            if (status == 200 && reply.isObject() && reply["Code"].isInt()) {
                const int code = reply["Code"].asInt();
                // Each integer code of a 200 reply goes through the token check, also when it
                // turns out to be a refusal.
                checkTokenExpired(code);
                allowed = code == kCodeOk && reply["Data"].isBool() && reply["Data"].asBool();
            }
            // The unmute itself is posted, so it runs on the main thread and not on the thread of
            // the reply.
            if (allowed)
                PostMessageW(frame, WM_UI_UNMUTE_SELF, userId, 0);
            else
                PostToast(frame, GetLangString("CanNotUnmute", L"主持人已將全體靜音，您無法自我解除"),
                          kUnmuteToastMs);
        },
        NowEpochMs());
}

// ---- Webinar --------------------------------------------------------------------------------

void CFrameWnd::onWebinarPromptResult(int result) {
    // Both webinar role results share one message: wParam 0 stands for this one and 1 for the
    // depromote result, with the engine's result number in lParam.
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_PROMPT, 0, result);
}

void CFrameWnd::onWebinarDepromptResult(int result) {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_PROMPT, 1, result);
}

void CFrameWnd::onWebinarSomeStatus0() {
    // The six status events share one message and differ only in wParam, 0 to 5, so the numbers
    // must match what the page's window expects.
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 0, 0);
}

void CFrameWnd::onWebinarSomeStatus1() {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 1, 0);
}

void CFrameWnd::onWebinarSomeStatus2() {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 2, 0);
}

void CFrameWnd::onWebinarSomeStatus3() {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 3, 0);
}

void CFrameWnd::onWebinarSomeStatus4() {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 4, 0);
}

void CFrameWnd::onWebinarSomeStatus5() {
    PostToOpenParticipantsWnd(WM_WEB_WEBINAR_STATUS, 5, 0);
}

void CFrameWnd::onAttendeeAudioStatusChange(unsigned int userId, bool canTalk, bool isAudioOn) {
    if (!ParticipantsWndOpen())
        return;
    // The page is told isMuted, the opposite of the engine's isAudioOn: an attendee with audio on
    // is sent as false.
    auto json = std::make_unique<Json::Value>(Json::objectValue);
    (*json)["userID"] = Json::UInt(userId);
    (*json)["canTalk"] = canTalk;
    (*json)["isMuted"] = !isAudioOn;
    PostToParticipantsWnd(WM_WEB_ATTENDEE_AUDIO_STATUS, json.release());
}

// ---- Questions and answers ------------------------------------------------------------------

void CFrameWnd::onQAConnectStatus(int status) {
    PostToOpenParticipantsWnd(WM_WEB_QA_CONNECT_STATUS, static_cast<WPARAM>(status), 0);
}

void CFrameWnd::onAddQuestion(const wchar_t* questionId, bool success) {
    // A question that could not be added is dropped without telling the page; onAddAnswer treats
    // answers the same way.
    if (success)
        PostTextToParticipantsWnd(WM_WEB_QA_ADD_QUESTION, Text(questionId), 0);
}

void CFrameWnd::onAddAnswer(const wchar_t* answerId, bool success) {
    if (success)
        PostTextToParticipantsWnd(WM_WEB_QA_ADD_ANSWER, Text(answerId), 0);
}

void CFrameWnd::onQuestionStatus1(const wchar_t* questionId) {
    // The six question events share one message, with the question's id as text and the event's
    // number, 1 to 6, in lParam.
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 1);
}

void CFrameWnd::onQuestionStatus2(const wchar_t* questionId) {
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 2);
}

void CFrameWnd::onQuestionStatus3(const wchar_t* questionId) {
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 3);
}

void CFrameWnd::onQuestionStatus4(const wchar_t* questionId) {
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 4);
}

void CFrameWnd::onQuestionStatus5(const wchar_t* questionId) {
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 5);
}

void CFrameWnd::onQuestionStatus6(const wchar_t* questionId) {
    PostTextToParticipantsWnd(WM_WEB_QA_QUESTION_STATUS, Text(questionId), 6);
}

void CFrameWnd::onUpvoteQuestion(const wchar_t* questionId, bool byMyself) {
    // The flag in lParam separates this user's own vote (1) from someone else's (0); a revoked
    // vote uses the same layout under its own message.
    PostTextToParticipantsWnd(WM_WEB_QA_UPVOTE, Text(questionId), byMyself ? 1 : 0);
}

void CFrameWnd::onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) {
    PostTextToParticipantsWnd(WM_WEB_QA_REVOKE_UPVOTE, Text(questionId), byMyself ? 1 : 0);
}

void CFrameWnd::onQAMeetingStatusChange1(bool allowed) {
    // The four permission changes share one message: wParam holds the new value and lParam, 1 to
    // 4, says which permission changed.
    PostToOpenParticipantsWnd(WM_WEB_QA_MEETING_STATUS, allowed ? 1 : 0, 1);
}

void CFrameWnd::onQAMeetingStatusChange2(bool allowed) {
    PostToOpenParticipantsWnd(WM_WEB_QA_MEETING_STATUS, allowed ? 1 : 0, 2);
}

void CFrameWnd::onQAMeetingStatusChange3(bool allowed) {
    PostToOpenParticipantsWnd(WM_WEB_QA_MEETING_STATUS, allowed ? 1 : 0, 3);
}

void CFrameWnd::onQAMeetingStatusChange4(bool allowed) {
    PostToOpenParticipantsWnd(WM_WEB_QA_MEETING_STATUS, allowed ? 1 : 0, 4);
}

void CFrameWnd::onQARefreshData() {
    PostToOpenParticipantsWnd(WM_WEB_QA_REFRESH, 0, 0);
}

void CFrameWnd::onConfigurationNotice(const wchar_t*) {}

// ---- The engine's window and audio ----------------------------------------------------------

void CFrameWnd::onUIHookerMessage(int kind, MSG message) {
    // Zero means that nothing is forwarded; it stays so for an unknown kind and for window
    // messages not listed below.
    UINT forwarded = 0;
    // For moves and sizes this is a packed pair of numbers and can be posted as it is: 800 by 600
    // arrives as 600 * 65536 + 800 = 39322400.
    LPARAM lParam = message.lParam;
    // Kind 1 covers creation, destruction, moving, sizing and showing; kind 2 is used only for
    // WM_WINDOWPOSCHANGED, so the same message under kind 1 is ignored.
    if (kind == 1) {
        switch (message.message) {
            case WM_CREATE:
                forwarded = WM_SUBTITLE_MEETING_WND_CREATED;
                break;
            case WM_DESTROY:
                forwarded = WM_SUBTITLE_MEETING_WND_DESTROYED;
                break;
            case WM_MOVE:
                forwarded = WM_SUBTITLE_MEETING_WND_MOVED;
                break;
            case WM_SIZE:
                forwarded = WM_SUBTITLE_MEETING_WND_SIZED;
                break;
            case WM_SHOWWINDOW:
                forwarded = WM_SUBTITLE_MEETING_WND_SHOWN;
                break;
            default:
                break;
        }
    } else if (kind == 2 && message.message == WM_WINDOWPOSCHANGED) {
        forwarded = WM_SUBTITLE_MEETING_WND_POS_CHANGED;
        // The lParam of WM_WINDOWPOSCHANGED points to a structure that is valid only while that
        // message is handled. A posted message arrives later, so the pointer is not passed on.
        lParam = 0;
    }
    // The window the message came from travels in wParam, so the receiver can ask it for its
    // current position.
    if (forwarded != 0)
        PostMessage(forwarded, reinterpret_cast<WPARAM>(message.hwnd), lParam);
}

// Hands meeting audio to the subtitles unless the buffer is pure silence. It runs on the audio
// thread, so it must stay short and keep away from the window's members.
void CFrameWnd::onMeetingAudioData(HLVSDK::AudioRawData* data) {
    if (data == nullptr || data->GetBuffer() == nullptr)
        return;
    const char* bytes = data->GetBuffer();
    const unsigned int length = data->GetBufferLen();
    // Stops at the first non-zero byte and then passes the whole buffer, leading zeros included. A
    // buffer of zeros, or one of length 0, is never pushed.
    for (unsigned int i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            SubtitleHelper::GetInstance().PushAudio(bytes, length);
            return;
        }
    }
}

void CFrameWnd::onUserAudioData(HLVSDK::AudioRawData*, uint32_t) {}
