// The meeting's people as the pages' JSON, for a meeting scripted on the engine stand-in and
// read back with a JSON parser: participants and waiting users with their flags, room systems
// and their IM accounts, names that need escaping, and the meeting's state; beside them the
// room-system look-ups.

#include <json/json.h>

#include <fstream>
#include <map>

#include "core/GlobalData.h"
#include "core/Text.h"
#include "meeting/MeetingFixture.h"
#include "meeting/ParticipantsJson.h"
#include "net/BusinessLogic.h"

namespace meetingtest {
namespace {

// The space after \x1f matters: a hex escape takes in as many hex digits as follow it, so the text
// after it must not begin with one. The string brings together the two characters JSON must
// escape, tab and line feed with their short escapes, two control codes that have none, and
// characters that take three and four bytes in UTF-8.
const std::wstring kTrickyName = L"Carol \"C\" \\ \t\n\x01\x1f 王小明 😀";

// strictRoot refuses a root that is neither an object nor an array, so a bare word or number
// counts as a failure. A failed parse is recorded without ending the test, because a function that
// returns a value cannot use ASSERT; the caller then goes on with whatever was parsed.
Json::Value Parse(const std::wstring& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    builder["strictRoot"] = true;
    std::string errors;
    const std::string utf8 = WideToUtf8(text);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(utf8.data(), utf8.data() + utf8.size(), &value, &errors)) << errors << utf8;
    return value;
}

// The entries of a text by user id.
std::map<unsigned int, Json::Value> ById(const Json::Value& whole) {
    // A missing or null Participants has nothing to iterate and gives an empty map. Two entries
    // with the same ID would collapse into one, so the size checks in the tests count distinct
    // users. The ids are read as unsigned because they may lie above the range of int.
    std::map<unsigned int, Json::Value> entries;
    for (const Json::Value& entry : whole["Data"]["Participants"])
        entries[entry["ID"].asUInt()] = entry;
    return entries;
}

// Uses the session's meeting manager, as the page bridge and the main window do.
class ParticipantsJsonTest : public MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // written and the file closed before Reload runs.
        std::ofstream(home_.Root() / "settings.ini") << "[Im]\nAccountDomain = rooms.example.test\n";
        settings::Reload();
        // The fixture's own meeting_ object goes first, so that it does not exist beside the
        // manager the session creates next.
        meeting_.reset();
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        session.createMeetingServiceMgr();
        manager_ = session.getMeetingServiceMgr();
        manager_->SetEvent(&sink_);
        LogIn();
        ASSERT_TRUE(manager_->Init());
        manager_->InitWaitingRoomController();
        ASSERT_TRUE(manager_->Start(987654321, false, false, false, false, -1));
        // Start only begins the meeting; the status changes while events are pumped. The tests
        // need this wait because outside a meeting the participant list is an empty text, not
        // JSON.
        ASSERT_TRUE(
            PumpUntil([this] { return manager_->GetMeetingStatus() == HLVSDK::MEETING_STATUS_IN_MEETING; }));

        // These values are expected back in the Meeting part of the JSON. The number is the one
        // passed to Start above, while the id, the UUID and the two flags exist only here.
        JoinMeetingInfo current;
        current.MeetingNo = 987654321;
        current.MeetingId = L"m-42";
        current.MeetingUUId = L"uuid-42==";
        current.WithLive = true;
        current.Is1080P = true;
        session.setCurrentMeetingInfo(current);
    }
    void TearDown() override {
        // GlobalData is one object for the whole process, so a manager or meeting info left in it
        // would reach the next test. The manager goes before the base class takes down what it
        // runs on. One test has already released it by then, so a second release has to be
        // harmless.
        gdata::GlobalData::getInstance().releaseMeetingServiceMgr();
        gdata::GlobalData::getInstance().resetCurrentMeetingInfo();
        MeetingFixture::TearDown();
    }

    // Since shape is a plain function pointer, only lambdas without captures can be passed. It
    // changes the person before the engine is told of them, and the returned id is the key under
    // which the tests look up the entry.
    unsigned int Add(
        const std::wstring& name, void (*shape)(fake::Person&) = [](fake::Person&) {}) {
        fake::Person person;
        person.name = name;
        shape(person);
        return fake::AddParticipant(person);
    }

    CMeetingServiceMgr* manager_ = nullptr;
};

TEST_F(ParticipantsJsonTest, TheParticipantListParsesBackToTheScriptedMeeting) {
    const unsigned int self = fake::SelfUserId();
    const unsigned int room = Add(L"HD_Room 5");
    const unsigned int carol = Add(kTrickyName, [](fake::Person& p) {
        p.role = HLVSDK::USER_ROLE_CO_HOST;
        p.videoOn = false;
        p.allowTalk = false;
    });
    const unsigned int hall = Add(L"Cloud VXRM_Hall", [](fake::Person& p) { p.allowTalk = true; });
    const unsigned int bare = Add(L"HD_");
    fake::SetHandRaised(carol, true);
    // The mute is set with id 0 but must show up in the entry under the client's real id, self.
    fake::SetAudioMuted(0, true);  // user id 0: this client
    ASSERT_TRUE(manager_->SpotlightVideo(true, carol));
    ASSERT_TRUE(manager_->EnableMuteOnEntry(true));
    ASSERT_TRUE(manager_->LockMeeting());

    Json::Value whole = Parse(manager_->GetJsonParticipantsList());
    EXPECT_EQ(whole["Code"], 0);
    EXPECT_EQ(whole["Message"], "Success");
    const Json::Value& meeting = whole["Data"]["Meeting"];
    EXPECT_EQ(meeting["MeetingId"], "m-42");
    EXPECT_EQ(meeting["MeetingNo"].asInt64(), 987654321);
    EXPECT_EQ(meeting["MeetingLocked"], true);
    EXPECT_EQ(meeting["MuteOnEntry"], true);
    EXPECT_EQ(meeting["PlayChimeWhenEnterOrExit"], false);
    EXPECT_EQ(meeting["WithLive"], true);
    EXPECT_EQ(meeting["Is1080P"], true);
    EXPECT_EQ(meeting["meetingUUID"], "uuid-42==");

    // Five entries are this client and the four people added. The count is asserted before the
    // look-ups because operator[] on the map would quietly insert a null entry for an id that is
    // missing.
    std::map<unsigned int, Json::Value> entries = ById(whole);
    ASSERT_EQ(entries.size(), 5u);
    const Json::Value& me = entries[self];
    EXPECT_EQ(me["IsMySelf"], true);
    EXPECT_EQ(me["IsHost"], true);
    EXPECT_EQ(me["UserRole"], HLVSDK::USER_ROLE_HOST);
    EXPECT_EQ(me["IsAudioMuted"], true);
    EXPECT_EQ(me["IsCoHost"], false);
    EXPECT_EQ(me["Name"], "ann@example.test");
    EXPECT_EQ(me["IsSupportRecording"], HLVSDK::SDKERR_INVALID_ARGUMENT) << "the host's own check";
    // Talking permission has three outcomes here: false for carol, true for hall, and no key at
    // all for this client, whose value was never set. A page must therefore not read a missing key
    // as false.
    EXPECT_FALSE(me.isMember("IsAllowTalking")) << "the engine has no value";

    const Json::Value& roomEntry = entries[room];
    EXPECT_EQ(roomEntry["IsH323"], true);
    EXPECT_EQ(roomEntry["Name"], "Room 5");
    EXPECT_EQ(roomEntry["Email"], "Room 5@rooms.example.test");
    EXPECT_EQ(roomEntry["IsMySelf"], false);
    EXPECT_EQ(roomEntry["IsSupportRecording"], HLVSDK::SDKERR_OK);

    const Json::Value& carolEntry = entries[carol];
    // Compared as wide text after the parser has undone the escapes, so the check is on what a
    // page would see and not on how a character was escaped.
    EXPECT_EQ(Utf8ToWide(carolEntry["Name"].asString()), kTrickyName);
    EXPECT_EQ(carolEntry["IsH323"], false);
    EXPECT_EQ(carolEntry["Email"], "");
    EXPECT_EQ(carolEntry["IsCoHost"], true);
    EXPECT_EQ(carolEntry["IsRaiseHand"], true);
    EXPECT_EQ(carolEntry["IsVideoOn"], false);
    EXPECT_EQ(carolEntry["IsSpotlight"], true);
    EXPECT_EQ(carolEntry["IsAllowTalking"], false);

    const Json::Value& hallEntry = entries[hall];
    // This name marks a room system without starting with "HD_", so it is kept whole and yields no
    // account. Being H323 and having an Email are separate results.
    EXPECT_EQ(hallEntry["IsH323"], true);
    EXPECT_EQ(hallEntry["Name"], "Cloud VXRM_Hall");
    EXPECT_EQ(hallEntry["Email"], "");
    EXPECT_EQ(hallEntry["IsAllowTalking"], true);
    EXPECT_EQ(hallEntry["IsSpotlight"], false);

    // With nothing after the prefix the name is empty, yet the account is still built, leaving
    // only "@" and the domain.
    EXPECT_EQ(entries[bare]["Name"], "");
    EXPECT_EQ(entries[bare]["Email"], "@rooms.example.test");
}

TEST_F(ParticipantsJsonTest, AnInstantMeetingTakesItsNumberAndIdFromTheEngine) {
    JoinMeetingInfo instant;
    // The number -1 marks the instant meeting: number and id then come from the engine's meeting
    // info, and the id stored on the next line must not appear.
    instant.MeetingNo = -1;
    instant.MeetingId = L"ignored";
    gdata::GlobalData::getInstance().setCurrentMeetingInfo(instant);
    HLVSDK::IMeetingInfo* info = manager_->GetMeetingInfo();
    ASSERT_NE(info, nullptr);
    // The member is copied into a value of its own; a reference would point into the parsed
    // temporary, which is gone after this statement.
    const Json::Value meeting = Parse(manager_->GetJsonParticipantsList())["Data"]["Meeting"];
    EXPECT_EQ(meeting["MeetingNo"].asUInt64(), info->GetMeetingNumber());
    EXPECT_EQ(meeting["MeetingId"], WideToUtf8(info->GetMeetingId()));
    // SetUp stored true, so false here shows that setting the meeting info replaces the earlier
    // one as a whole.
    EXPECT_EQ(meeting["WithLive"], false);

    // Without the engine's info the two keys are left out instead of being written as -1 or an
    // empty text, while the rest of the Meeting part is still produced.
    fake::SetMissing("meetinginfo");
    const Json::Value unknown = Parse(manager_->GetJsonParticipantsList())["Data"]["Meeting"];
    EXPECT_FALSE(unknown.isMember("MeetingId"));
    EXPECT_FALSE(unknown.isMember("MeetingNo"));
    EXPECT_TRUE(unknown.isMember("MeetingLocked"));
}

TEST_F(ParticipantsJsonTest, TheWaitingRoomListsOnlyUsersWhoAreNotParticipants) {
    Json::Value empty = Parse(manager_->GetJsonWatiRoomUserList());
    EXPECT_TRUE(empty["Data"]["Participants"].isNull()) << "nobody waits: null, not an empty array";

    fake::Person person;
    person.name = L"HD_Lobby";
    person.handRaised = true;
    const unsigned int lobby = fake::AddWaitingUser(person);
    // The same object is used for the second person, so the raised hand has to be taken back below
    // or Dora would inherit it.
    person.name = L"Dora";
    person.handRaised = false;
    const unsigned int dora = fake::AddWaitingUser(person);
    fake::AdmitWaitingUser(dora);  // a participant now, still listed by the engine
    // The admission reaches this client as an event, so the lists are read only after the pump has
    // delivered a join to the sink.
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onUserJoin"); }));

    Json::Value whole = Parse(manager_->GetJsonWatiRoomUserList());
    std::map<unsigned int, Json::Value> entries = ById(whole);
    ASSERT_EQ(entries.size(), 1u);
    const Json::Value& entry = entries[lobby];
    EXPECT_EQ(entry["Name"], "Lobby");
    EXPECT_EQ(entry["Email"], "Lobby@rooms.example.test");
    EXPECT_EQ(entry["IsH323"], true);
    EXPECT_EQ(entry["IsRaiseHand"], true);
    // Waiting entries carry a smaller set of keys: the co-host flag is absent, whereas the
    // spotlight flag is still written.
    EXPECT_FALSE(entry.isMember("IsCoHost"));
    EXPECT_TRUE(entry.isMember("IsSpotlight"));
    const Json::Value& meeting = whole["Data"]["Meeting"];
    EXPECT_EQ(meeting["MeetingId"], "m-42");
    for (const char* participantOnly : {"WithLive", "Is1080P", "meetingUUID"})
        EXPECT_FALSE(meeting.isMember(participantOnly)) << participantOnly;
    // The counterpart of the single entry above: Dora has moved to the other list and is not lost
    // from both.
    EXPECT_TRUE(ById(Parse(manager_->GetJsonParticipantsList())).count(dora));
}

TEST_F(ParticipantsJsonTest, MissingEngineObjectsGiveEmptyTexts) {
    // This manager was never initialised, so its getters have to check for absent engine objects.
    // They answer with an empty text, which Parse would reject, so callers must test for it before
    // parsing.
    CMeetingServiceMgr fresh;  // no waiting-room controller taken, no services
    EXPECT_EQ(fresh.GetJsonWatiRoomUserList(), L"");
    EXPECT_EQ(fresh.GetJsonParticipantsList(), L"");
    EXPECT_FALSE(fresh.IsUserInMeetingByName(L"Room 5"));

    ASSERT_TRUE(manager_->LeaveMeeting());
    ASSERT_TRUE(PumpUntil([this] { return !manager_->IsInMeeting(false); }));
    EXPECT_EQ(manager_->GetJsonParticipantsList(), L"") << "no list outside a meeting";
    EXPECT_EQ(manager_->GetJsonWatiRoomUserList(), L"");
}

TEST_F(ParticipantsJsonTest, WithoutARecordingControllerEveryoneReportsNoSupport) {
    manager_->SetEvent(nullptr);
    gdata::GlobalData::getInstance().releaseMeetingServiceMgr();
    // Set before the new manager is created and initialised, so that it cannot obtain the
    // recording controller. The old manager had to go first, with the sink detached from it.
    fake::SetMissing("recording");
    gdata::GlobalData::getInstance().createMeetingServiceMgr();
    manager_ = gdata::GlobalData::getInstance().getMeetingServiceMgr();
    ASSERT_TRUE(manager_->Init());
    Add(L"Bob");
    std::map<unsigned int, Json::Value> entries = ById(Parse(manager_->GetJsonParticipantsList()));
    // The engine's meeting outlives the replaced manager, so the new one finds this client and Bob
    // without another Start.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& [id, entry] : entries)
        EXPECT_EQ(entry["IsSupportRecording"], HLVSDK::SDKERR_NOT_SUPPORTED) << id;
}

TEST_F(ParticipantsJsonTest, RoomSystemsAreFoundByTheirNameAndGiveTheirImAccount) {
    const unsigned int room = Add(L"HD_Room 5");
    const unsigned int lower = Add(L"hd_Room 6");
    const unsigned int bob = Add(L"Bob");
    // A room system answers to its name with or without the prefix, but the comparison covers the
    // whole name: "Room" does not find "HD_Room 5", and "bob" does not find "Bob".
    EXPECT_TRUE(manager_->IsUserInMeetingByName(L"Room 5"));
    EXPECT_TRUE(manager_->IsUserInMeetingByName(L"HD_Room 5"));
    EXPECT_TRUE(manager_->IsUserInMeetingByName(L"Bob"));
    EXPECT_FALSE(manager_->IsUserInMeetingByName(L"Room 6")) << "the prefix is case-sensitive";
    EXPECT_FALSE(manager_->IsUserInMeetingByName(L"Room"));
    EXPECT_FALSE(manager_->IsUserInMeetingByName(L"bob"));

    CBusinessLogic& logic = CBusinessLogic::GetInstance();
    // The preset account shows whether the call writes to it. For "hd_Room 6" the call succeeds
    // and fills in the name, but the text stays "as passed", so a true result alone does not mean
    // there is an account.
    std::wstring name, account = L"as passed";
    ASSERT_TRUE(logic.GetParticipantIMAccount(room, name, account));
    EXPECT_EQ(name, L"HD_Room 5");
    EXPECT_EQ(account, L"Room 5@rooms.example.test");
    account = L"as passed";
    ASSERT_TRUE(logic.GetParticipantIMAccount(lower, name, account));
    EXPECT_EQ(name, L"hd_Room 6");
    EXPECT_EQ(account, L"as passed");
    ASSERT_TRUE(logic.GetParticipantIMAccount(bob, name, account));
    EXPECT_EQ(name, L"Bob");
    EXPECT_FALSE(logic.GetParticipantIMAccount(4000000000u, name, account)) << "an unknown user";

    gdata::GlobalData::getInstance().releaseMeetingServiceMgr();
    EXPECT_FALSE(logic.GetParticipantIMAccount(room, name, account)) << "no meeting manager";
}

TEST(PeopleJsonTest, TheBuilderAloneForEdgeCases) {
    MeetingFacts meeting;
    // Default facts hold no meeting id, so the key is left out, and an empty people list becomes
    // null, as it does through the manager.
    Json::Value nobody = Parse(Utf8ToWide(BuildPeopleJson(PeopleList::Participants, {}, meeting, -1, L"d")));
    EXPECT_TRUE(nobody["Data"]["Participants"].isNull());
    EXPECT_FALSE(nobody["Data"]["Meeting"].isMember("MeetingId"));

    ParticipantFacts high;
    high.userId = 4294967295u;  // the largest engine id, which an int spotlight of -1 must not match
    // Neither value is a character: 0xD800 is half of a surrogate pair standing alone, and
    // 0x110000 is one past the last code point. Each becomes U+FFFD, the bytes EF BF BD, and the
    // text around them survives.
    high.name = std::wstring(L"bad \xD800 surrogate \x110000 end");
    ParticipantFacts spot;
    spot.userId = 3000000000u;
    // The spotlight id is passed as an int, so 3000000000 arrives as 3000000000 - 4294967296 =
    // -1294967296. It still has to match the unsigned user id, which requires comparing the two as
    // the same 32-bit pattern.
    Json::Value both = Parse(Utf8ToWide(BuildPeopleJson(PeopleList::Participants, {high, spot}, meeting,
                                                        static_cast<int>(3000000000u), L"d")));
    std::map<unsigned int, Json::Value> entries = ById(both);
    EXPECT_EQ(entries[4294967295u]["IsSpotlight"], false);
    EXPECT_EQ(entries[3000000000u]["IsSpotlight"], true);
    EXPECT_EQ(entries[4294967295u]["Name"], "bad \xEF\xBF\xBD surrogate \xEF\xBF\xBD end");
}

}  // namespace
}  // namespace meetingtest
