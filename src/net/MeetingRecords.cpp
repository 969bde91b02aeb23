// CBusinessLogic: usage data points of the user interface, and the meeting records that a
// meeting's JSON description fills.

#include <json/value.h>

#include <ctime>
#include <exception>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "net/BusinessLogic.h"

// Records nothing while no user is logged in, because each data point is stored with the user's
// IMId. The time stored is in whole seconds since the epoch.
void CBusinessLogic::AddDataPoint(const std::string& page, const std::string& control,
                                  const std::string& eventType) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    dbhelper& store = dbhelper::GetInstance();
    store.updateDataPoint(page, control, eventType, static_cast<int64_t>(std::time(nullptr)),
                          WideToAnsi(user->IMId), 0);
    store.updateStayTime();
}

// Fills the record directly, so a type error midway returns false with the earlier members already
// overwritten. Missing members take the defaults given here. The session's subtitle style is
// updated last, only once everything has been read.
bool CBusinessLogic::ParseJoinMeetingInfo(const Json::Value& meeting, JoinMeetingInfo& record) {
    try {
        auto user = gdata::GlobalData::getInstance().getLoginInfo();
        // With nobody logged in the result is false and OwnerId is not read at all.
        record.IsOwner = user && user->UserId == Utf8ToWide(meeting.get("OwnerId", "").asString());
        record.MeetingId = Utf8ToWide(meeting.get("Id", "").asString());
        record.MeetingType = meeting.get("MeetingType", 0).asInt();
        record.MuteAudioJoin = meeting.get("MuteAudioJoin", false).asBool();
        record.MuteVideoJoin = meeting.get("MuteVideoJoin", false).asBool();
        // Set by this parser and not taken from the JSON: each record it fills starts out pending.
        record.Pending = true;
        record.Password = Utf8ToWide(meeting.get("Password", "").asString());
        record.OrderMode = meeting.get("OrderMode", 0).asInt();
        record.Status = meeting.get("Status", 0).asInt();

        // Read whole before the session's style changes: a type error there changes nothing.
        const Json::Value subtitles = meeting.get("SubtitleAndSummary", Json::Value(Json::objectValue));
        // A missing or null "SubtitleAndSummary" gives false, false and an empty group id; one
        // that is neither null nor an object throws here, before the style is touched.
        const bool openSubtitles = subtitles.get("OpenSubtitle", false).asBool();
        const bool openSummary = subtitles.get("OpenSummary", false).asBool();
        const std::string groupId = subtitles.get("IMGroupId", "").asString();
        // Read a second time because the style takes the id as UTF-8, whereas the record holds it
        // as wide text.
        const std::string meetingId = meeting.get("Id", "").asString();
        // Besides storing the new values this switches isShowSubtitles off, whatever the meeting's
        // options say.
        gdata::GlobalData::getInstance().updateSubtitleStyle([&](SubtitleStyle& style) {
            style.isShowSubtitles = false;
            style.isOpenSubtitles = openSubtitles;
            style.isOpenSummary = openSummary;
            style.groupId = groupId;
            style.meetingId = meetingId;
        });
        return true;
    } catch (const Json::Exception& error) {
        LOGI << "["
             << "ParseJoinMeetingInfo"
             << "]  JSON data parsing exceptions: " << error.what();
    } catch (...) {
        LOGI << "["
             << "ParseJoinMeetingInfo"
             << "] JSON data resolves unknown exceptions!";
    }
    return false;
}

// Copies the whole record by assignment, so members added later are included. If either pointer is
// null it returns false and changes nothing.
bool CBusinessLogic::CopyJoinMeetingInfo(JoinMeetingInfo* destination, const JoinMeetingInfo* source) {
    if (!destination || !source)
        return false;
    *destination = *source;
    return true;
}
