#pragma once
// The meeting's people as the in-meeting page reads them: participant or waiting-room entries
// and the meeting's state in one text shaped like a backend reply,
// {"Code":0,"Message":"Success","Data":{"Participants":[...],"Meeting":{...}}}, and the rule
// by which a display name marks a room system ("HD_..." with an IM account, "Cloud VXRM_...").
//
// Pure functions of the facts they are given; any thread. Names may hold any wide text: what
// is no Unicode character becomes U+FFFD, so the text is always valid JSON.

#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

// One person as the engine describes them.
struct ParticipantFacts {
    unsigned int userId = 0;
    std::wstring name;
    bool isHost = false;
    bool isMySelf = false;
    bool videoOn = false;
    bool audioMuted = false;
    bool handRaised = false;
    int role = 0;
    int recordingSupport = 0;          // the engine's local-recording check for the user (0: yes)
    std::optional<bool> allowTalking;  // absent when the engine has no value
};

// The meeting beside the people.
struct MeetingFacts {
    bool identified = false;  // "MeetingId" and "MeetingNo" are written only when known
    std::wstring meetingId;
    Json::Value meetingNo;  // signed from the client's record, unsigned from the engine
    bool locked = false;
    bool muteOnEntry = false;
    bool chimeOnEnterOrExit = false;
    // Written for the participant list only.
    bool withLive = false;
    bool is1080P = false;
    std::wstring meetingUuid;
};

enum class PeopleList { Participants, WaitingRoom };

// A room system: the display name starts with "HD_" or "Cloud VXRM_".
bool IsRoomSystemName(const std::wstring& name);
// For a name starting with "HD_": the rest, "@" and the IM account domain; otherwise "".
std::wstring RoomSystemImAccount(const std::wstring& name, const std::wstring& imAccountDomain);

// The whole text. "Participants" is null, not an empty array, when there is nobody; the
// spotlight user is -1 for none. Waiting-room entries carry no "IsCoHost", and their meeting
// object no "WithLive", "Is1080P" or "meetingUUID".
std::string BuildPeopleJson(PeopleList list, const std::vector<ParticipantFacts>& people,
                            const MeetingFacts& meeting, int spotlightUser,
                            const std::wstring& imAccountDomain);
