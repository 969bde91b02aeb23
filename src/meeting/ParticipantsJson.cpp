/*
 * Turns facts about the participants and the meeting into one JSON text. BuildPeopleJson makes an
 * entry per person and a meeting object, and wraps both under Data beside a fixed success code.
 * The list kind decides which extra keys appear, and the name prefixes decide who counts as a room
 * system. Nothing is kept between calls.
 */
#include "meeting/ParticipantsJson.h"

#include "core/Text.h"

namespace {

constexpr wchar_t kImRoomPrefix[] = L"HD_";
constexpr wchar_t kCloudRoomPrefix[] = L"Cloud VXRM_";
constexpr int kCoHostRole = 2;

// A text shorter than the prefix is simply unequal: "HD" does not start with "HD_".
bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

Json::Value Entry(PeopleList list, const ParticipantFacts& person, int spotlightUser,
                  const std::wstring& imAccountDomain) {
    Json::Value entry(Json::objectValue);
    entry["ID"] = Json::UInt(person.userId);
    entry["IsH323"] = IsRoomSystemName(person.name);
    std::wstring name = person.name;
    // Only the local copy is shortened, as the account is derived from the full name. "HD_Room1"
    // gives Name "Room1" and Email "Room1@" plus the domain; "Cloud VXRM_A" keeps its name and has
    // an empty Email, though IsH323 is true for both.
    if (StartsWith(name, kImRoomPrefix))
        name.erase(0, std::wstring_view(kImRoomPrefix).size());
    entry["Email"] = WideToUtf8(RoomSystemImAccount(person.name, imAccountDomain));
    entry["Name"] = WideToUtf8(name);
    entry["IsHost"] = person.isHost;
    entry["IsMySelf"] = person.isMySelf;
    entry["IsVideoOn"] = person.videoOn;
    entry["IsAudioMuted"] = person.audioMuted;
    entry["IsRaiseHand"] = person.handRaised;
    entry["UserRole"] = person.role;
    entry["IsSupportRecording"] = person.recordingSupport;
    if (list == PeopleList::Participants)
        entry["IsCoHost"] = person.role == kCoHostRole;
    // The spotlight is kept as an int: compare as the engine's unsigned id.
    entry["IsSpotlight"] = spotlightUser != -1 && static_cast<unsigned int>(spotlightUser) == person.userId;
    // An unset value leaves the key out, so a reader can tell "unknown" from false.
    if (person.allowTalking)
        entry["IsAllowTalking"] = *person.allowTalking;
    return entry;
}

Json::Value Meeting(PeopleList list, const MeetingFacts& facts) {
    Json::Value meeting(Json::objectValue);
    // Until the meeting is identified, both keys are missing rather than empty.
    if (facts.identified) {
        meeting["MeetingId"] = WideToUtf8(facts.meetingId);
        meeting["MeetingNo"] = facts.meetingNo;
    }
    meeting["MeetingLocked"] = facts.locked;
    meeting["MuteOnEntry"] = facts.muteOnEntry;
    meeting["PlayChimeWhenEnterOrExit"] = facts.chimeOnEnterOrExit;
    if (list == PeopleList::Participants) {
        meeting["WithLive"] = facts.withLive;
        meeting["Is1080P"] = facts.is1080P;
        meeting["meetingUUID"] = WideToUtf8(facts.meetingUuid);
    }
    return meeting;
}

}  // namespace

bool IsRoomSystemName(const std::wstring& name) {
    return StartsWith(name, kImRoomPrefix) || StartsWith(name, kCloudRoomPrefix);
}

std::wstring RoomSystemImAccount(const std::wstring& name, const std::wstring& imAccountDomain) {
    // Cloud rooms and ordinary participants have no such account and get an empty text.
    if (!StartsWith(name, kImRoomPrefix))
        return std::wstring();
    return name.substr(std::wstring_view(kImRoomPrefix).size()) + L"@" + imAccountDomain;
}

std::string BuildPeopleJson(PeopleList list, const std::vector<ParticipantFacts>& people,
                            const MeetingFacts& meeting, int spotlightUser,
                            const std::wstring& imAccountDomain) {
    Json::Value entries;  // stays null when nobody is listed
    for (const ParticipantFacts& person : people)
        entries.append(Entry(list, person, spotlightUser, imAccountDomain));
    Json::Value whole(Json::objectValue);
    whole["Code"] = 0;
    whole["Message"] = "Success";
    // With nobody listed this writes null, not an empty array, so readers of the JSON must accept
    // both forms.
    whole["Data"]["Participants"] = entries;
    whole["Data"]["Meeting"] = Meeting(list, meeting);
    return JsonToString(whole);
}
