// Operations of the meeting and page concerns that the IM actions call, as this branch has
// them until the files of those concerns define them: leaving the meeting and the admission
// check of a restricted meeting. The participant snapshot and the live-stream addresses are
// only logged here (the participants window's reload is the page messages'). Main thread.

#include <exception>
#include <memory>
#include <string>

#include "cef/String.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ReplyReading.h"
#include "win32/Win32.h"

namespace {

constexpr int kRestrictedMeeting = 6017;
constexpr int kWebinar = 2;

}  // namespace

void CFrameWnd::QuitMeeting() {
    LOGI << "SDK Leave Meeting";
    if (m_pMeetingServiceMgr != nullptr)
        m_pMeetingServiceMgr->LeaveMeeting();
}

bool CFrameWnd::JoinMeetingLimit(int64_t meetingNumber, const std::wstring& meetingId,
                                 std::wstring& refusal) {
    bool admitted = true;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user || user->IsPersonal)
        return admitted;
    try {
        Json::Value body;
        body["Token"] = WideToUtf8(user->Token);
        body["Id"] = WideToUtf8(meetingId);
        body["MeetingNo"] = static_cast<Json::Int64>(meetingNumber);
        body["NeedMeetingInfo"] = true;
        const Json::Value reply =
            Request(CurrentCapiBaseUrl(), L"v22/meeting/canJoinMeeting", user->Token, body, NowEpochMs());
        const int code = reply.isObject() ? ReplyCode(reply) : 0;
        if (code == kRestrictedMeeting)
            admitted = Utf8ToWide(reply["Data"].get("OwnerId", "").asString()) == user->UserId;
        else
            admitted = code == 0;
        if (reply.isObject())
            refusal = Utf8ToWide(reply.get("Message", "").asString());
    } catch (const std::exception& error) {
        LOGE << "get join limit Error " << error.what();
    }
    return admitted;
}

void CFrameWnd::reportMeetingUserStatus() {
    LOGI << "the participant snapshot is not sent by this build";
}

void CFrameWnd::RequestLiveStreamingInfo(const std::wstring& meetingId, const std::wstring&, bool withLive,
                                         int explicitRequest, bool) {
    LOGI << "live-stream addresses not requested by this build: " << meetingId << " " << withLive << " "
         << explicitRequest;
}
