// CMeetingServiceMgr: the meeting's people read from the engine, as the pages' JSON texts and
// as the look-ups of a room system and of a participant's IM account.

#include <exception>
#include <vector>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/ParticipantsJson.h"
#include "net/BusinessLogic.h"

namespace {

// The record of an instant meeting does not know its number: the engine does.
constexpr int64_t kNumberFromEngine = -1;

// Copies one engine user into plain values, so the JSON builder needs no engine objects. The
// recording support is passed in because it comes from the recording controller, not from the user
// object.
ParticipantFacts FactsOf(HLVSDK::IUserInfo& user, int recordingSupport) {
    ParticipantFacts facts;
    facts.userId = user.GetUserID();
    const wchar_t* name = user.GetUserName();
    facts.name = name ? name : L"";
    facts.isHost = user.IsHost();
    facts.isMySelf = user.IsMySelf();
    facts.videoOn = user.IsVideoOn();
    facts.audioMuted = user.IsAudioMuted();
    facts.handRaised = user.IsRaisingHand();
    facts.role = user.GetUserRole();
    facts.recordingSupport = recordingSupport;
    // The answer is a pointer, so null can be told from false; on null, allowTalking keeps the
    // default of ParticipantFacts.
    if (const bool* allowTalk = user.GetAllowTalk())
        facts.allowTalking = *allowTalk;
    return facts;
}

std::wstring ImAccountDomain() {
    return settings::GetWide(settings::key::kImAccountDomain);
}

// Runs one of the JSON builders: whatever it throws is logged under its name and gives "".
template <class Build>
std::wstring Guarded(const char* name, Build build) {
    try {
        return build();
    } catch (const std::exception& error) {
        LOGE << name << " exception : " << error.what();
    } catch (...) {
        LOGE << name << " error";
    }
    // Reached after either catch; a build that succeeds has already returned its own text.
    return std::wstring();
}

}  // namespace

// Returns the engine's code as it is, not a yes or no. Without a recording controller the
// not-supported code takes its place, so a list can still be built.
int CMeetingServiceMgr::LocalRecordingSupport(unsigned int userId) {
    return recording_ ? recording_->CheckLocalRecordingSupport(userId) : HLVSDK::SDKERR_NOT_SUPPORTED;
}

// Gathers the meeting-wide values that both lists hand to the builder. The id and number have two
// possible sources; the lock state is asked from the engine, the entry options are the manager's
// own, and the rest comes from the session's record.
MeetingFacts CMeetingServiceMgr::CurrentMeetingFacts() {
    // One local copy, so the test of the number and the fields read further down belong to the
    // same record.
    const JoinMeetingInfo record = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    MeetingFacts facts;
    // A MeetingNo of -1 sends the question to the engine; a number such as 123456789 is used
    // straight from the record. If the engine has no meeting info either, identified, id and
    // number keep their defaults.
    if (record.MeetingNo == kNumberFromEngine) {
        if (HLVSDK::IMeetingInfo* info = GetMeetingInfo()) {
            const wchar_t* id = info->GetMeetingId();
            facts.identified = true;
            facts.meetingId = id ? id : L"";
            facts.meetingNo = Json::UInt64(info->GetMeetingNumber());
        }
    } else {
        facts.identified = true;
        facts.meetingId = record.MeetingId;
        facts.meetingNo = Json::Int64(record.MeetingNo);
    }
    facts.locked = meetingService_ && meetingService_->IsMeetingLocked();
    facts.muteOnEntry = muteOnEntry_;
    facts.chimeOnEnterOrExit = chimeOnEnterOrExit_;
    facts.withLive = record.WithLive;
    facts.is1080P = record.Is1080P;
    facts.meetingUuid = record.MeetingUUId;
    return facts;
}

std::wstring CMeetingServiceMgr::GetJsonParticipantsList() {
    return Guarded("GetJsonParticipantsList", [this] {
        HLVSDK::IList<unsigned int>* list = GetParticipantsList();
        // The type is spelled out because the lambda's return type is deduced, and each of its
        // returns must agree on std::wstring.
        if (!list)
            return std::wstring();
        std::vector<ParticipantFacts> people;
        for (int i = 0; i < list->GetCount(); ++i) {
            const unsigned int userId = list->GetItem(i);
            // An id that no longer resolves to a user is skipped, so the JSON can hold fewer
            // people than the engine's list.
            if (HLVSDK::IUserInfo* user = GetUserInfoByUserID(userId))
                people.push_back(FactsOf(*user, LocalRecordingSupport(userId)));
        }
        return Utf8ToWide(BuildPeopleJson(PeopleList::Participants, people, CurrentMeetingFacts(),
                                          spotlightUser_, ImAccountDomain()));
    });
}

std::wstring CMeetingServiceMgr::GetJsonWatiRoomUserList() {
    return Guarded("GetJsonWatiRoomUserList", [this] {
        if (!waitingRoom_) {
            LOGE << "WaitingRoomCtrl is NULL! ";
            return std::wstring();
        }
        HLVSDK::IList<unsigned int>* list = waitingRoom_->GetWaitingRoomList();
        if (!list)
            return std::wstring();
        std::vector<ParticipantFacts> people;
        // An empty list still reaches the builder with no people; the empty string is kept for a
        // missing controller or list, or a failed build.
        for (int i = 0; i < list->GetCount(); ++i) {
            const unsigned int userId = list->GetItem(i);
            HLVSDK::IUserInfo* waiting = GetWaitingRoomUserInfoByID(userId);
            // Someone admitted meanwhile is a participant now, not a waiting user.
            if (waiting && !GetUserInfoByUserID(userId))
                people.push_back(FactsOf(*waiting, LocalRecordingSupport(userId)));
        }
        return Utf8ToWide(BuildPeopleJson(PeopleList::WaitingRoom, people, CurrentMeetingFacts(),
                                          spotlightUser_, ImAccountDomain()));
    });
}

// The comparison is exact and case-sensitive: for "Atrium" both "Atrium" and "HD_Atrium" match,
// "hd_atrium" does not. A missing list ends the loop at once and gives false.
bool CMeetingServiceMgr::IsUserInMeetingByName(const std::wstring& name) {
    HLVSDK::IList<unsigned int>* list = GetParticipantsList();
    const std::wstring roomName = L"HD_" + name;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        HLVSDK::IUserInfo* user = GetUserInfoByUserID(list->GetItem(i));
        const wchar_t* shown = user ? user->GetUserName() : nullptr;
        if (shown && (name == shown || roomName == shown))
            return true;
    }
    return false;
}

// On false neither output is touched. On true name has been overwritten, with an empty text when
// the engine has none.
bool CBusinessLogic::GetParticipantIMAccount(unsigned int userId, std::wstring& name,
                                             std::wstring& imAccount) {
    CMeetingServiceMgr* manager = gdata::GlobalData::getInstance().getMeetingServiceMgr();
    HLVSDK::IUserInfo* user = manager ? manager->GetUserInfoByUserID(userId) : nullptr;
    if (!user)
        return false;
    const wchar_t* shown = user->GetUserName();
    name = shown ? shown : L"";
    // Only a room system with an IM account changes what the caller passed.
    std::wstring account = RoomSystemImAccount(name, ImAccountDomain());
    if (!account.empty())
        imAccount = std::move(account);
    // True means the participant was found, not that an IM account was; callers must look at
    // imAccount for that.
    return true;
}
