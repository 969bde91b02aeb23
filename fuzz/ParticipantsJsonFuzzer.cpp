// Participant names, ids and flags as the engine might report them (any 32-bit code unit in a
// name, any id, the spotlight user and the meeting's number) through the JSON builders of the
// participant and waiting-room lists: the text must always parse back, with one entry per
// person, in order, carrying that person's id and room-system flag.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "meeting/ParticipantsJson.h"

namespace {

// Reads the input front to back; past its end every value is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return offset_ >= size_; }
    uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    uint32_t Word() {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = word << 8 | Byte();
        return word;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

ParticipantFacts Person(Input& in) {
    ParticipantFacts person;
    person.userId = in.Word();
    const uint8_t flags = in.Byte();
    person.isHost = flags & 1;
    person.isMySelf = flags & 2;
    person.videoOn = flags & 4;
    person.audioMuted = flags & 8;
    person.handRaised = flags & 16;
    if (flags & 32)
        person.allowTalking = (flags & 64) != 0;
    person.role = static_cast<int8_t>(in.Byte());
    person.recordingSupport = static_cast<int8_t>(in.Byte());
    // The engine hands out C strings: a name ends at its first zero.
    for (size_t length = in.Byte(); length > 0; --length) {
        const auto unit = static_cast<wchar_t>(in.Word());
        if (unit == 0)
            break;
        person.name.push_back(unit);
    }
    // Prefixes are worth finding: a marker byte puts one in front.
    switch (flags >> 7 ? in.Byte() % 3 : 0) {
        case 1:
            person.name.insert(0, L"HD_");
            break;
        case 2:
            person.name.insert(0, L"Cloud VXRM_");
            break;
        default:
            break;
    }
    return person;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t header = in.Byte();
    const PeopleList list = header & 1 ? PeopleList::WaitingRoom : PeopleList::Participants;
    MeetingFacts meeting;
    meeting.identified = header & 2;
    meeting.meetingId = L"m-1";
    meeting.meetingNo = header & 4 ? Json::Value(Json::UInt64(0xFFFFFFFFFFFFFFFFull))
                                   : Json::Value(Json::Int64(static_cast<int32_t>(in.Word())));
    meeting.locked = header & 8;
    const int spotlight = static_cast<int>(in.Word());
    std::vector<ParticipantFacts> people;
    while (!in.Empty() && people.size() < 64)
        people.push_back(Person(in));

    const std::string text = BuildPeopleJson(list, people, meeting, spotlight, L"rooms.example");

    Json::CharReaderBuilder builder;
    builder["strictRoot"] = true;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value whole;
    std::string errors;
    Check(reader->parse(text.data(), text.data() + text.size(), &whole, &errors));
    Check(whole["Code"] == 0 && whole["Message"] == "Success");
    const Json::Value& entries = whole["Data"]["Participants"];
    if (people.empty()) {
        Check(entries.isNull());
        return 0;
    }
    Check(entries.isArray() && entries.size() == people.size());
    for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
        const Json::Value& entry = entries[i];
        Check(entry["ID"].asUInt() == people[i].userId);
        Check(entry["IsH323"].asBool() == IsRoomSystemName(people[i].name));
        Check(entry["Name"].isString() && entry["Email"].isString());
        Check(entry.isMember("IsCoHost") == (list == PeopleList::Participants));
        Check(entry.isMember("IsAllowTalking") == people[i].allowTalking.has_value());
    }
    return 0;
}
