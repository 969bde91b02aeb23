// CBusinessLogic::NotifyCAPIMediaAttendeeJoin: the backend learns which engine meeting the
// user's meeting is and which engine user id this client has in it. Lives with the meeting
// wrappers because those values come from the engine.

#include <json/value.h>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"

// The meeting record passed in supplies the starting values, and the engine's own meeting
// information replaces them where it exists. The user id is looked up separately, so a report can
// go out with the record's numbers and a user id of 0.
void CBusinessLogic::NotifyCAPIMediaAttendeeJoin(const JoinMeetingInfo& meeting, int status) {
    constexpr char kName[] = "CBusinessLogic::NotifyCAPIMediaAttendeeJoin";
    // The positive check also keeps the later cast to uint64_t exact: a MeetingNo of -1 would
    // otherwise be reported as 18446744073709551615.
    if (meeting.MeetingId.empty() || meeting.MeetingNo <= 0) {
        LOGI << kName << " :  The meeting information is invalid.";
        return;
    }
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    CMeetingServiceMgr* manager = session.getMeetingServiceMgr();
    if (!manager) {
        LOGI << kName << " : The meeting information is invalid.[TMUserId & MeetingNo]";
        return;
    }
    auto user = session.getLoginInfo();
    if (!user) {
        LOGI << kName << " : nobody is signed in";
        return;
    }

    uint64_t meetingNo = static_cast<uint64_t>(meeting.MeetingNo);
    std::wstring meetingUuid = meeting.MeetingUUId;
    unsigned int selfUserId = 0;
    // UUID and number are replaced together, so the pair describes one meeting.
    if (HLVSDK::IMeetingInfo* info = manager->GetMeetingInfo()) {
        const wchar_t* id = info->GetMeetingId();
        // A null id becomes an empty UUID, not the record's one; assigning a null pointer to a
        // std::wstring would be undefined.
        meetingUuid = id ? id : L"";
        meetingNo = info->GetMeetingNumber();
    }
    // The loop has no early exit, so with several entries marked as this user the last one is
    // reported.
    if (HLVSDK::IList<unsigned int>* list = manager->GetParticipantsList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            HLVSDK::IUserInfo* participant = manager->GetUserInfoByUserID(list->GetItem(i));
            if (participant && participant->IsMySelf())
                selfUserId = participant->GetUserID();
        }
    }

    Json::Value body(Json::objectValue);
    body["MeetingId"] = WideToUtf8(meeting.MeetingId);
    body["MeetingUUId"] = WideToUtf8(meetingUuid);
    body["MeetingNo"] = Json::UInt64(meetingNo);
    body["MeetingType"] = meeting.MeetingType;
    body["Status"] = status;
    body["Token"] = WideToUtf8(user->Token);
    body["TMUserId"] = Json::UInt(selfUserId);
    body["MeetingFrom"] = meeting.MeetingFrom;
    Request(GetDefaultEndpoints().CapiBaseUrl, L"v22/message/mediaAttendeeJoin", user->Token, body,
            NowEpochMs());
}
