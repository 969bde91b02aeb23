// Page functions for in-meeting control, called by the in-meeting page during a meeting on the
// engine's stand-in; the engine calls they make and the messages they post.

#include <json/reader.h>

#include "browser/PageObjectFixture.h"
#include "support/LogCapture.h"

namespace pagetest {
namespace {

using PageMeetingFunctionsTest = InMeetingTest;

fake::Person Person(const std::wstring& name) {
    fake::Person person;
    person.name = name;
    return person;
}

// Gives the arguments recorded for the latest call of an engine operation. The fixed text for a
// missing call makes a failure message readable and cannot be mistaken for a list of ids.
std::string LastArguments(const std::string& operation) {
    auto call = fake::LastCall(operation);
    return call ? call->arguments : "(not called)";
}

TEST_F(PageMeetingFunctionsTest, ParticipantOperationsReadTheUserIdAndAnswerTheEnginesResult) {
    const unsigned int ann = fake::AddParticipant(Person(L"Ann"));
    // Lets the queued work that follows the new participant be handled before the page refers to
    // that id.
    win32::testing::PumpPending();
    const std::string id = std::to_string(ann);
    // User ids are read leniently from text: leading blanks, a plus sign and trailing letters are
    // accepted, and 'abc' gives 0. An id the engine does not know, such as 99999, is still passed
    // on, and the false is the engine's own result. MuteAudio for one user passes true as its
    // second argument, MuteAllAudio passes false.
    const struct {
        std::string call;
        const char* answer;
        const char* operation;
        std::string arguments;
    } cases[] = {
        {"app.MuteAudio('" + id + "abc')", "true", "audio.MuteAudio", id + ",true"},
        {"app.UnMuteAudio(" + id + ")", "true", "audio.UnMuteAudio", id},
        {"app.StopAttendeeVideo(' +" + id + "')", "true", "video.StopAttendeeVideo", id},
        {"app.AskAttendeeToStartVideo(" + id + ")", "true", "video.AskAttendeeToStartVideo", id},
        {"app.MuteAudio('abc')", "true", "audio.MuteAudio", "0,true"},  // user 0: everybody
        {"app.UnMuteAudio(99999)", "false", "audio.UnMuteAudio", "99999"},
        {"app.MuteAllAudio()", "true", "audio.MuteAudio", "0,false"},
        {"app.UnMuteAllAudio()", "true", "audio.UnMuteAudio", "0"},
        {"app.MuteVideo()", "true", "video.MuteVideo", ""},
        {"app.UnMuteVideo()", "true", "video.UnmuteVideo", ""},
    };
    for (const auto& entry : cases) {
        // Several entries use the same operation, so without clearing, the record of an earlier
        // entry could stand in for a call that was not made.
        fake::ClearCalls();
        EXPECT_EQ(Answer(entry.call), entry.answer) << entry.call;
        // rfind with position 0 can match only at the start, so this compares a prefix: arguments
        // recorded after the expected ones do not matter.
        EXPECT_EQ(LastArguments(entry.operation).rfind(entry.arguments, 0), 0u)
            << entry.call << ": " << LastArguments(entry.operation);
    }
    fake::ClearCalls();
    EXPECT_EQ(Answer("raw.MuteAudio(" + id + ", 2)"), "false");
    // The object must be refused and not read as 0, because 0 addresses everybody and one bad
    // argument would mute the whole meeting. The count below shows that neither refused call
    // reached the engine.
    EXPECT_EQ(Answer("app.MuteAudio({})"), "false") << "no user id in an object";
    EXPECT_EQ(fake::CallCount("audio.MuteAudio"), 0);
    EXPECT_EQ(Answer("app.getMeetingStatusHandler()"), "true");
    EXPECT_EQ(Answer("app.CanUnMuteBySelf()"), "true");
    // These operations go from the page function straight to the engine, unlike the controls in
    // the next test, so the main window hears nothing.
    EXPECT_TRUE(Take().empty());
}

// These functions make no engine call themselves. They pack the user id or a flag into wParam and
// lParam, post the message and answer true, which means handed over, not carried out. Three calls
// share WM_WEB_RAISE_HAND and differ in lParam: 2 raises the hand, 1 lowers all hands, and 0
// lowers that of the user in wParam.
TEST_F(PageMeetingFunctionsTest, ControlsThatTheMainWindowCarriesOut) {
    const struct {
        const char* call;
        UINT message;
        // Mostly the user id, otherwise the flag or the allowed type. SetAsHost and LowerHand read
        // an id from text, while SpotlightVideo does not and gives 0 for '16778240'.
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"app.SpotlightVideo(true, 16778240)", WM_UI_SPOTLIGHT_VIDEO, 16778240, 1},
        {"app.SpotlightVideo(false, '16778240')", WM_UI_SPOTLIGHT_VIDEO, 0, 0},  // no string reading here
        {"app.EnableMuteOnEntry(true)", WM_WEB_MUTE_ON_ENTRY, 1, 0},
        {"app.EnableMuteOnEntry(1)", WM_WEB_MUTE_ON_ENTRY, 0, 0},  // a flag only when it is true
        {"app.EnablePlayChimeWhenEnterOrExit(true)", WM_WEB_PLAY_CHIME, 1, 0},
        {"app.LockMeeting()", WM_WEB_LOCK_MEETING, 0, 0},
        {"app.UnlockMeeting()", WM_WEB_UNLOCK_MEETING, 0, 0},
        {"app.SetAsHost('501')", WM_WEB_SET_AS_HOST, 501, 0},
        {"app.RemoveUser(502)", WM_WEB_REMOVE_USER, 502, 0},
        {"app.AllowOrDisallowAttendeeTalk(503, 1)", WM_UI_WEBINAR_ATTENDEE_TALK, 503, 1},
        {"app.AllowOrDisallowPanelistStartVideo(0)", WM_UI_WEBINAR_PANELIST_VIDEO, 0, 0},
        {"app.AllowOrDisallowAttendeeChat(1)", WM_UI_WEBINAR_ATTENDEE_CHAT, 1, 0},
        {"app.RaiseHand()", WM_WEB_RAISE_HAND, 0, 2},
        {"app.LowerAllHands()", WM_WEB_RAISE_HAND, 0, 1},
        {"app.LowerHand('504')", WM_WEB_RAISE_HAND, 504, 0},
        {"app.RecodingPermission(505, true)", WM_WEB_RECORDING_PERMISSION, 505, 1},
        {"app.RecodingPermission(505, false)", WM_WEB_RECORDING_PERMISSION, 505, 0},
        {"app.saveChatHistory()", WM_WEB_SAVE_CHAT, 0, 0},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Answer(entry.call), "true") << entry.call;
        Received posted = TakeOne();
        EXPECT_EQ(posted.message, entry.message) << entry.call;
        EXPECT_EQ(posted.wParam, entry.wParam) << entry.call;
        EXPECT_EQ(posted.lParam, entry.lParam) << entry.call;
        EXPECT_FALSE(posted.sent);
    }
    // Refused calls answer false and post nothing, which the empty Take below confirms for both of
    // them.
    EXPECT_EQ(Answer("app.AllowOrDisallowPanelistStartVideo('0')"), "false") << "a type is a number";
    EXPECT_EQ(Answer("app.SetAsHost(null)"), "false");
    EXPECT_TRUE(Take().empty());
    // The fixture clears the recorded calls at the end of its SetUp, so the count covers this test
    // alone.
    EXPECT_EQ(fake::CallCount("participants.MakeHost"), 0) << "the main window makes the engine call";
}

TEST_F(PageMeetingFunctionsTest, RenamingAndWebinarChatCarryTheirTextsToTheMainWindow) {
    testsupport::LogCapture log;
    // The script sees an escaped quote inside its string, so the name holds a plain apostrophe.
    // The user id comes as text and arrives in lParam as a number.
    EXPECT_EQ(Answer("app.ChangeUserName('16778240', 'O\\'Brien \\u4F1A')"), "true");
    Received renamed = TakeOne();
    EXPECT_EQ(renamed.message, WM_WEB_CHANGE_USER_NAME);
    EXPECT_EQ(renamed.text, L"O'Brien \u4F1A");
    EXPECT_EQ(renamed.lParam, 16778240);
    // The search text ends before the blank and the Chinese character, so the check does not
    // depend on how the log writes such characters.
    EXPECT_NE(log.Text().find("ChangeUserName userid=16778240,userName=O'Brien"), std::string::npos);

    EXPECT_EQ(Answer("app.SendChat4WebinarMeeting('77', 'hello all', 1)"), "true");
    Received chat = TakeOne();
    EXPECT_EQ(chat.message, WM_WEB_SEND_WEBINAR_CHAT);
    EXPECT_EQ(chat.text, L"hello all");
    EXPECT_EQ(chat.chatType, 1);
    EXPECT_EQ(chat.chatReceiver, 77);
    EXPECT_EQ(chat.chatContent, nullptr) << "the main window points the record at the text";
    // A text of the wrong type is sent as an empty one and the call still answers true, but a chat
    // type that is no number refuses the whole call, as the next one shows.
    EXPECT_EQ(Answer("app.SendChat4WebinarMeeting(77, 5, 2)"), "true");
    EXPECT_EQ(TakeOne().text, L"") << "text only when a string";
    EXPECT_EQ(Answer("app.SendChat4WebinarMeeting(77, 'x', 'two')"), "false");
    EXPECT_TRUE(Take().empty());
}

// Chat in a normal meeting goes directly to the engine's chat controller, while the webinar chat
// tested above is posted to the main window. The second half turns the same meeting into a webinar
// and reads the status again, since the members of the answer depend on the kind of meeting.
TEST_F(PageMeetingFunctionsTest, ChatAndWebinarThroughTheEnginesControllers) {
    const unsigned int bob = fake::AddParticipant(Person(L"Bob"));
    win32::testing::PumpPending();
    EXPECT_EQ(Answer("app.SendChatTo(" + std::to_string(bob) + ", 'hi')"), "true");
    EXPECT_EQ(LastArguments("chat.SendChatTo"), std::to_string(bob) + ",hi");
    EXPECT_EQ(Answer("app.SendChatTo(0, 7)"), "true");
    EXPECT_EQ(LastArguments("chat.SendChatTo"), "0,") << "a non-string text is empty";
    EXPECT_EQ(Answer("app.SendChatTo(424242, 'hi')"), "false") << "the engine's refusal";

    Json::Value status;
    std::string answer = Answer("app.GetChatStatus()");
    ASSERT_TRUE(Json::Reader().parse(answer.substr(2), status)) << answer;
    EXPECT_FALSE(status.isMember("can_chat")) << "a normal meeting";
    EXPECT_TRUE(status.isMember("can_chat_to_all"));
    EXPECT_TRUE(status.isMember("is_only_can_chat_to_host"));
    EXPECT_FALSE(status["is_webinar_meeting"].asBool());
    EXPECT_EQ(Answer("app.GetWebinarMeetingStatus()"), "s:null") << "no webinar";
    // Only types the function knows lead to an engine call. With type 2 neither the promoting nor
    // the demoting operation may run, so their counts are added and must come to 0.
    EXPECT_EQ(Answer("app.PromptORDeprompt(" + std::to_string(bob) + ", 2)"), "false");
    EXPECT_EQ(fake::CallCount("webinar.PromptAttendee2Panelist") +
                  fake::CallCount("webinar.DepromptPanelist2Attendee"),
              0);
    EXPECT_EQ(Answer("app.PromptORDeprompt(" + std::to_string(bob) + ", 0)"),
              fake::LastCall("webinar.PromptAttendee2Panelist") ? "true" : "false");
    EXPECT_EQ(fake::CallCount("webinar.PromptAttendee2Panelist"), 1);

    HLVSDK::ChatStatus webinar;
    webinar.isWebinarMeeting = true;
    webinar.isWebinarAttendee = true;
    webinar.permissions.attendee.canChat = true;
    // Of the two values the first is the panellists' video and the second the attendees' chat, as
    // the answer below shows: video true, chat false.
    fake::SetWebinar(HLVSDK::WebinarMeetingStatus{true, false});
    fake::SetChatStatus(webinar);
    win32::testing::PumpPending();
    answer = Answer("app.GetChatStatus()");
    // Parsing into the same variable replaces what it held, so members of the normal meeting's
    // status do not linger and the isMember check below sees this answer only.
    ASSERT_TRUE(Json::Reader().parse(answer.substr(2), status)) << answer;
    EXPECT_TRUE(status["can_chat"].asBool()) << "a webinar attendee";
    EXPECT_FALSE(status.isMember("can_chat_to_individual"));
    EXPECT_EQ(Answer("app.GetWebinarMeetingStatus()"),
              "s:{\"allow_attendee_chat\":false,\"allow_panellist_start_video\":true}");
    EXPECT_EQ(Answer("typeof app.IsSupportAttendeeTalk()"), "s:boolean");
    EXPECT_EQ(Answer("app.SwitchToVideoWall()"), "true");
    EXPECT_EQ(Answer("app.SwtichToAcitveSpeaker()"), "true");
    EXPECT_EQ(fake::CallCount("ui.SwitchToActiveSpeaker"), 1);
}

TEST_F(PageMeetingFunctionsTest, TheMeetingsPeopleAndTheVoiceMeeting) {
    fake::AddParticipant(Person(L"Ann"));
    win32::testing::PumpPending();
    // The expected text is asked from the meeting manager itself. This checks that the page gets
    // the manager's list unchanged, not what the list contains.
    EXPECT_EQ(Answer("app.GetMeetingParticipants()"),
              "s:" + CefString(Meeting()->GetJsonParticipantsList()).ToString());
    EXPECT_EQ(Answer("app.GetWatiRoomUserList()"),
              "s:" + CefString(Meeting()->GetJsonWatiRoomUserList()).ToString());

    // A meeting number given as a number is refused: nothing is stored and nothing is posted. Only
    // the string form below is kept, and GetVoiceMeetingID then returns it.
    EXPECT_EQ(Answer("app.JoinVoiceMeeting(123)"), "undefined");
    EXPECT_EQ(Answer("app.GetVoiceMeetingID()"), "s:");
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Answer("app.JoinVoiceMeeting('123')"), "true");
    EXPECT_EQ(TakeOne().message, WM_WEB_JOIN_VOICE_MEETING);
    EXPECT_EQ(Answer("app.GetVoiceMeetingID()"), "s:123");

    // The fixture has logged the meeting account in to the engine, but the session's own user is
    // separate and is still missing here. SignIn supplies it, with the authority "admin" from
    // User().
    EXPECT_EQ(Answer("app.GetAuthority()"), "undefined");
    SignIn();
    EXPECT_EQ(Answer("app.GetAuthority()"), "s:admin");
}

// Uses the plain page fixture, which creates no meeting manager. This relies on the meeting
// fixture releasing its manager in TearDown, since the session outlives each test.
class PageWithoutMeetingManagerTest : public PageObjectTest {};

// Most actions answer false and most readers undefined, but GetQuestionCount and
// GetQuestionSettingValue answer false too. Page scripts see these exact values, so changing one
// changes what they have to handle.
TEST_F(PageWithoutMeetingManagerTest, FunctionsThatNeedTheManagerAnswerWithoutIt) {
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"app.MuteAudio(1)", "false"},
        {"app.MuteAllAudio()", "false"},
        {"app.CanUnMuteBySelf()", "false"},
        {"app.getMeetingStatusHandler()", "undefined"},
        {"app.GetMeetingParticipants()", "undefined"},
        {"app.GetChatStatus()", "undefined"},
        {"app.GetWebinarMeetingStatus()", "undefined"},
        {"app.IsSupportAttendeeTalk()", "undefined"},
        {"app.SendChatTo(1, 'x')", "false"},
        {"app.PromptORDeprompt(1, 0)", "false"},
        {"app.SwitchToVideoWall()", "false"},
        {"app.SendChat4WebinarMeeting(1, 'x', 0)", "false"},
        {"app.RecodingPermission(1, true)", "true"},  // answered, but nothing posted
        {"app.AddQuestion('q', false)", "false"},
        {"app.GetQuestionList(1)", "undefined"},
        {"app.GetQuestionCount(1)", "false"},
        {"app.GetQuestion('q1')", "undefined"},
        {"app.GetAnswer('a1')", "undefined"},
        {"app.GetQuestionSettingValue(1)", "false"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Answer(entry.call), entry.answer) << entry.call;
    // Nothing takes messages inside the loop, so this one look covers all the calls, including
    // RecodingPermission, which answers true.
    EXPECT_TRUE(Take().empty());
}

// The meeting is under way and the manager exists, but the engine hands out no chat, webinar, view
// or Q&A controller.
class PageWithoutControllersTest : public InMeetingTest {
protected:
    // The list has to be filled in the constructor: SetUp reads it before it starts the engine, so
    // names added in a test's body would come too late.
    PageWithoutControllersTest() { missing_ = {"chat", "webinar", "ui", "qa"}; }
};

// Calls that also appear in the test without a manager get the same answer here, so a page cannot
// tell which of the two is absent. GetQuestion answers undefined, whereas with a controller an
// unknown question gives an empty string.
TEST_F(PageWithoutControllersTest, FunctionsThatNeedAControllerAnswerWithoutIt) {
    EXPECT_EQ(Answer("app.GetChatStatus()"), "undefined");
    EXPECT_EQ(Answer("app.SendChatTo(0, 'x')"), "false");
    EXPECT_EQ(Answer("app.IsSupportAttendeeTalk()"), "undefined");
    EXPECT_EQ(Answer("app.GetWebinarMeetingStatus()"), "undefined");
    EXPECT_EQ(Answer("app.PromptORDeprompt(1, 1)"), "false");
    EXPECT_EQ(Answer("app.SwtichToAcitveSpeaker()"), "false");
    EXPECT_EQ(Answer("app.CommentQuestion('q', 'x')"), "false");
    EXPECT_EQ(Answer("app.GetQuestion('q')"), "undefined");
}

}  // namespace
}  // namespace pagetest
