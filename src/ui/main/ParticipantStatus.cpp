// Participant status reports and the connection quality during a meeting. The status lines
// collected from the engine's participant events wait in m_mapUserStatus, under
// m_hUserStatusMutex, until postUserStatus sends them (at once, or when timer 7102 fires).
// Main thread.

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

void CFrameWnd::postUserStatus() {
    WaitForSingleObject(m_hUserStatusMutex, INFINITE);
    HLVSDK::IMeetingInfo* info =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingInfo() : nullptr;
    const int status = m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingStatus() : 0;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (status == 3 && info != nullptr && info->GetMeetingNumber() != 0 && user) {
        LOGI << "begin postUserStatus";
        const JoinMeetingInfo meeting = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
        Json::Value body;
        body["MeetingType"] = meeting.MeetingType;
        body["MeetingUUId"] = WideToUtf8(meeting.MeetingUUId);
        const wchar_t* engineId = info->GetMeetingId();
        body["MeetingId"] = WideToUtf8(!meeting.MeetingId.empty() ? meeting.MeetingId
                                                                  : std::wstring(engineId ? engineId : L""));
        body["MeetingNo"] = Json::Int64(
            meeting.MeetingNo > 0 ? meeting.MeetingNo : static_cast<int64_t>(info->GetMeetingNumber()));
        Json::Value users(Json::arrayValue);
        for (const auto& [userId, line] : m_mapUserStatus)
            users.append(WideToUtf8(line));
        body["Users"] = users;
        PostAsynJson(CurrentCapiBaseUrl(), L"v22/message/reportMeetingUserStatus", user->Token, body,
                     HttpCallback(), NowEpochMs());
        LOGI << "end postUserStatus";
    } else {
        LOGI << "not postUserStatus, current meeting status : " << status;
    }
    m_mapUserStatus.clear();
    KillTimer(m_hWnd, kCollectTimer);
    ReleaseMutex(m_hUserStatusMutex);
}

int CFrameWnd::checkNetworkQuality(std::wstring& text) {
    text.clear();
    HLVSDK::IMeetingService* service =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingService() : nullptr;
    if (service == nullptr)
        return 0;
    for (bool sending : {true, false}) {
        // 1 is the engine's worst quality.
        if (service->GetSharingConnQuality(sending) == 1 || service->GetVideoConnQuality(sending) == 1 ||
            service->GetAudioConnQuality(sending) == 1) {
            text = L"网络较差，建议切换网络环境";
            return 1;
        }
    }
    return 0;
}
