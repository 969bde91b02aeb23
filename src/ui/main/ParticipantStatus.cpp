// Participant status reports and the connection quality during a meeting. Of the clients
// of a meeting only those holding the smallest or the largest engine user id report the
// participants' changes; each change becomes a status line ("type,user id,,flags") that
// waits in m_mapUserStatus, under m_hUserStatusMutex, until postUserStatus sends it (at
// once, or when timer 7102 fires). Main thread; the mutex also serialises callers of other
// threads, and the reports' replies on their worker threads are discarded.

#include <string>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/main/FrameTimers.h"
#include "ui/main/FrameWnd.h"
#include "win32/Mutex.h"
#include "win32/Win32.h"

namespace {

// Builds JSON reports about the people in a meeting and posts them, and reads the connection
// quality. Single changes go through collectUserStatus, which stores a line and lets
// postUserStatus send and empty the map; reportMeetingUserStatus makes a fresh snapshot of the
// whole list and leaves the map alone. Both use the same line format and body. The reports need a
// logged-in user, whose token goes with the request. None of them asks isMyUserIdMinOrMax itself,
// so the choice of who reports lies with the caller.
constexpr int kInMeeting = 3;
constexpr int kSnapshotLine = 7;
constexpr int kWorstQuality = 1;

// Flags of a status line.
constexpr int kIsHost = 1;
constexpr int kAudioOn = 2;
constexpr int kVideoOn = 4;
constexpr int kSharing = 8;

// Each flag is its own bit, so they add up without clashing: a host with audio on, video off and
// sharing gives 1 + 2 + 8 = 11. The audio bit is the inverse of the muted state. A null `info`
// gives 0.
int StatusFlags(HLVSDK::IUserInfo* info, uint64_t sharingUserId) {
    if (info == nullptr)
        return 0;
    int flags = 0;
    flags |= info->IsHost() ? kIsHost : 0;
    flags |= info->IsAudioMuted() ? 0 : kAudioOn;
    flags |= info->IsVideoOn() ? kVideoOn : 0;
    flags |= info->GetUserID() == sharingUserId ? kSharing : 0;
    return flags;
}

// Type 7, user 1024 and flags 3 give "7,1024,,3". The empty third field keeps the flags in fourth
// place.
std::wstring StatusLine(int type, unsigned int userId, int flags) {
    return std::to_wstring(type) + L"," + std::to_wstring(userId) + L",," + std::to_wstring(flags);
}

// The report's body for `meeting` without "Users".
Json::Value ReportBody(const JoinMeetingInfo& meeting, const std::wstring& meetingId, int64_t meetingNo) {
    Json::Value body(Json::objectValue);
    body["MeetingType"] = meeting.MeetingType;
    body["MeetingUUId"] = WideToUtf8(meeting.MeetingUUId);
    body["MeetingId"] = WideToUtf8(meetingId);
    // The explicit Json::Int64 selects the 64-bit constructor, so a long meeting number is not
    // narrowed.
    body["MeetingNo"] = Json::Int64(meetingNo);
    return body;
}

void SendReport(const std::wstring& baseUrl, const std::wstring& token, const Json::Value& body) {
    PostAsynJson(baseUrl, L"v22/message/reportMeetingUserStatus", token, body, HttpCallback(), NowEpochMs());
}

// Holds the status mutex for a scope.
class StatusLock {
public:
    // A Windows mutex belongs to the thread that waited for it and must be released there, so the
    // object has to be destroyed on the thread that made it.
    explicit StatusLock(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
    ~StatusLock() { ReleaseMutex(mutex_); }
    // A copy would release the mutex a second time for a single wait.
    StatusLock(const StatusLock&) = delete;
    StatusLock& operator=(const StatusLock&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace

bool CFrameWnd::isMyUserIdMinOrMax() {
    if (m_pMeetingServiceMgr == nullptr)
        return false;
    LOGI << m_pMeetingServiceMgr->GetJsonParticipantsList();
    HLVSDK::IList<unsigned int>* participants = m_pMeetingServiceMgr->GetParticipantsList();
    if (participants == nullptr)
        return false;
    // 0 means that no participant has been seen yet. With ids 5, 9 and 7 the loop ends with 5 and
    // 9, so the clients of 5 and 9 get true and the client of 7 gets false; a lone participant is
    // both.
    unsigned int smallest = 0;
    unsigned int largest = 0;
    bool smallestIsMe = false;
    bool largestIsMe = false;
    for (int i = 0; i < participants->GetCount(); ++i) {
        HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetUserInfoByUserID(participants->GetItem(i));
        // A listed id may have no user record; it is passed over and does not count as smallest or
        // largest.
        if (info == nullptr)
            continue;
        const unsigned int id = info->GetUserID();
        if (smallest == 0 || id < smallest) {
            smallest = id;
            smallestIsMe = info->IsMySelf();
        }
        if (largest == 0 || id > largest) {
            largest = id;
            largestIsMe = info->IsMySelf();
        }
    }
    return smallest != 0 && (smallestIsMe || largestIsMe);
}

void CFrameWnd::collectUserStatus(unsigned int userId, HLVSDK::IUserInfo* info, int type) {
    LOGI << "collectUserStatus UserId : " << userId << ", type : " << type;
    {
        // This scope ends before postUserStatus, which takes the mutex for itself. A user has one
        // entry, so a newer change replaces a line still waiting, and a null `info` is stored with
        // flags 0.
        StatusLock lock(m_hUserStatusMutex);
        m_mapUserStatus[userId] = StatusLine(type, userId, StatusFlags(info, m_nSharingUserId));
    }
    postUserStatus();
}

void CFrameWnd::postUserStatus() {
    // Held from reading the map until it is cleared, so a line added by another thread meanwhile
    // cannot be wiped unsent.
    StatusLock lock(m_hUserStatusMutex);
    HLVSDK::IMeetingInfo* info =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingInfo() : nullptr;
    const int status = m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingStatus() : 0;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (status == kInMeeting && info != nullptr && info->GetMeetingNumber() != 0 && user) {
        LOGI << "begin postUserStatus";
        const JoinMeetingInfo meeting = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
        // The engine names the meeting where the record does not.
        const wchar_t* engineId = info->GetMeetingId();
        const std::wstring meetingId =
            !meeting.MeetingId.empty() ? meeting.MeetingId : std::wstring(engineId ? engineId : L"");
        // The record's number wins when it is positive: a record with 0 and an engine number of
        // 123456 reports 123456.
        const int64_t meetingNo =
            meeting.MeetingNo > 0 ? meeting.MeetingNo : static_cast<int64_t>(info->GetMeetingNumber());
        Json::Value body = ReportBody(meeting, meetingId, meetingNo);
        Json::Value users(Json::arrayValue);
        for (const auto& [userId, line] : m_mapUserStatus)
            users.append(WideToUtf8(line));
        body["Users"] = users;
        SendReport(CurrentCapiBaseUrl(), user->Token, body);
        LOGI << "end postUserStatus";
    } else {
        LOGI << "not postUserStatus, current meeting status : " << status;
    }
    // The map is emptied on both paths, so lines collected outside a running meeting are dropped,
    // not kept for the next one. With nothing left waiting, the timer is stopped too.
    m_mapUserStatus.clear();
    KillTimer(m_hWnd, kCollectTimer);
}

void CFrameWnd::reportMeetingUserStatus() {
    const JoinMeetingInfo meeting = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    // Unlike postUserStatus, this relies on the stored record alone: without a positive number
    // there it sends nothing and does not turn to the engine.
    if (meeting.MeetingNo <= 0 || !user || m_pMeetingServiceMgr == nullptr)
        return;
    HLVSDK::IList<unsigned int>* participants = m_pMeetingServiceMgr->GetParticipantsList();
    if (participants == nullptr)
        return;
    Json::Value body = ReportBody(meeting, meeting.MeetingId, meeting.MeetingNo);
    Json::Value users(Json::arrayValue);
    for (int i = 0; i < participants->GetCount(); ++i) {
        HLVSDK::IUserInfo* info = m_pMeetingServiceMgr->GetUserInfoByUserID(participants->GetItem(i));
        if (info != nullptr)
            users.append(WideToUtf8(
                StatusLine(kSnapshotLine, info->GetUserID(), StatusFlags(info, m_nSharingUserId))));
    }
    body["Users"] = users;
    SendReport(CurrentCapiBaseUrl(), user->Token, body);
}

void CFrameWnd::reportHostChange() {
    const JoinMeetingInfo meeting = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!meeting.namesMeeting() || !user)
        return;
    Json::Value body(Json::objectValue);
    body["Id"] = WideToAnsi(meeting.MeetingId);
    PostAsynJson(CurrentCapiBaseUrl(), L"v22/message/hostChange", user->Token, body, HttpCallback(),
                 NowEpochMs());
}

int CFrameWnd::checkNetworkQuality(std::wstring& text) {
    // Cleared first, so `text` is non-empty only together with the result 1. The result 0 also
    // covers having no meeting, so it does not prove a good connection.
    text.clear();
    if (m_pMeetingServiceMgr == nullptr || m_pMeetingServiceMgr->GetMeetingStatus() != kInMeeting)
        return 0;
    HLVSDK::IMeetingService* service = m_pMeetingServiceMgr->GetMeetingService();
    if (service == nullptr)
        return 0;
    // Sharing, video and audio are asked for both directions, and the first one at the worst level
    // settles the answer.
    for (bool sending : {true, false}) {
        if (service->GetSharingConnQuality(sending) == kWorstQuality ||
            service->GetVideoConnQuality(sending) == kWorstQuality ||
            service->GetAudioConnQuality(sending) == kWorstQuality) {
            text = L"网络较差，建议切换网络环境";
            return 1;
        }
    }
    return 0;
}
