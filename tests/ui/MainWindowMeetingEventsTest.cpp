// The engine's in-meeting events as the participants window's page receives them: each as
// its page function with its arguments intact (names and texts with quotes, backslashes,
// line breaks and CJK), the window opened once per press and titled with the whole meeting
// number, a join list the engine cannot look up, this client leaving; and the chat lines in
// the chat store, two senders in one second both kept, as UTF-8.
#include <string>
#include <vector>

#include "ui/MeetingFlowFixture.h"

namespace {

using testsupport::MeetingEndpoints;
using testsupport::ParseJsonObject;
using uitest::MainSession;
using uitest::MeetingFlowTest;
using uitest::PageCall;
using namespace std::chrono_literals;
namespace fake = HLVSDK::testing;

// A list of user ids as the engine hands them to an event.
class IdList : public HLVSDK::IList<unsigned int> {
public:
    // Takes the ids by value and keeps its own copy, so a braced list can be passed and the object
    // depends on no outside storage.
    explicit IdList(std::vector<unsigned int> ids) : ids_(std::move(ids)) {}
    int GetCount() override { return static_cast<int>(ids_.size()); }
    // Not range checked: the caller has to keep index between 0 and GetCount() - 1, and an empty
    // list has no valid index.
    unsigned int GetItem(int index) override { return ids_[static_cast<size_t>(index)]; }

private:
    std::vector<unsigned int> ids_;
};

// ParseJsonObject is given an object, so the array is wrapped under the key "a" and taken out
// again: "[0,5]" is parsed as {"a":[0,5]} and returned as [0,5].
Json::Value Array(const std::string& json) {
    return ParseJsonObject(R"({"a":)" + json + "}")["a"];
}

// The first argument of a call, a JSON text, parsed.
Json::Value JsonArgument(const PageCall& call) {
    // The page function gets a string that itself holds JSON, so it takes a second parse to reach
    // fields such as Type and Users.
    return ParseJsonObject(call.arguments[0].asString());
}

// Empties the page's own record of calls. The tests then expect exactly one call, which holds only
// if the calls of earlier steps are gone. The trailing 0 makes the script's result a plain number
// instead of the array.
void ClearPageCalls(int browser) {
    cef::testing::Evaluate(browser, "calls = []; 0");
}

// A meeting owned by this client. The fixed id "m-events" is what the tests look for in the
// request bodies. Tests that need a plain participant set IsOwner to false afterwards, and each
// entry uses its own number.
JoinMeetingInfo OwnMeeting(int64_t number) {
    JoinMeetingInfo meeting;
    meeting.MeetingNo = number;
    meeting.MeetingId = L"m-events";
    meeting.MeetingType = 0;
    meeting.StartFlag = 1;
    meeting.IsOwner = true;
    return meeting;
}

const std::wstring kAwkwardName = L"O'Brien \\ \"第二\"\n张三\r\u2028end";

TEST_F(MeetingFlowTest, ParticipantEventsReachThePageWithTheirTextsIntact) {
    RunOne([&](MainSession& main) {
        // 12345678901 does not fit in 32 bits. Cut to 32 bits it would show as 3755744309, so the
        // title check below also proves the number's width on its way to the window.
        ASSERT_TRUE(EnterMeeting(main, OwnMeeting(12345678901)));
        // The page has to be open before any event is raised, because the calls are read back from
        // its own record.
        const int browser = OpenParticipants(main);
        ASSERT_NE(browser, 0);
        // The whole eleven-digit number is in the title.
        HWND window = gdata::GlobalData::getInstance().getBrowserWindow(browser);
        // Zero filled, so that a failed read leaves an empty string and the comparison fails
        // cleanly.
        wchar_t title[128] = {};
        GetWindowTextW(window, title, 128);
        EXPECT_EQ(std::wstring(title), L"参会人  会议号：12345678901");
        // A second press shows the same window.
        main.frame.onInviteEntryClicked();
        EXPECT_EQ(ParticipantsBrowser(), browser);

        fake::Person person;
        person.name = kAwkwardName;
        person.audioMuted = true;
        const unsigned int id = fake::AddParticipant(person);
        auto joined = CallsOf(main, browser, "refreshUserStatus");
        ASSERT_EQ(joined.size(), 1u);
        const Json::Value join = JsonArgument(joined[0]);
        // Type tells the page what changed. In this file 1 is a join, 3 an audio or co-host
        // change, 6 a new host, 7 a spotlight, 8 joiners without details and 9 a user gone from
        // the waiting room.
        EXPECT_EQ(join["Type"], 1);
        ASSERT_EQ(join["Users"].size(), 1u);
        EXPECT_EQ(join["Users"][0]["UserID"].asUInt(), id);
        // Json strings hold UTF-8, so the wide name is converted before it is compared. Equality
        // here means that the name survived both the JSON text and the script call.
        EXPECT_EQ(join["Users"][0]["Name"].asString(), WideToUtf8(kAwkwardName));
        EXPECT_EQ(join["Users"][0]["IsHost"], false);
        EXPECT_EQ(join["Users"][0]["IsH323"], false);
        EXPECT_EQ(join["Users"][0]["Email"], "");

        // Audio: 0 and odd statuses are 1, even ones 0.
        ClearPageCalls(browser);
        fake::SetAudioMuted(id, false);
        auto audio = CallsOf(main, browser, "refreshUserStatus");
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(JsonArgument(audio[0])["Type"], 3);
        // The change is raised with the id alone, yet the page gets the name too, so the handler
        // has to look the user up.
        EXPECT_EQ(JsonArgument(audio[0])["Users"][0]["Name"].asString(), WideToUtf8(kAwkwardName));

        ClearPageCalls(browser);
        // Holds a backslash followed by the letter n and then a real line feed. Unescaping once
        // too often would turn the first pair into a second line feed.
        const std::wstring renamed = L"Zoë 'x' \\n\n李四";
        fake::Rename(id, renamed);
        auto names = CallsOf(main, browser, "UserNameChanged");
        ASSERT_EQ(names.size(), 1u);
        // JsonToString quotes and escapes the name, which keeps the expected array valid JSON
        // despite the quotes and line feed in it. The id stays a number.
        EXPECT_EQ(names[0].arguments,
                  Array("[" + std::to_string(id) + "," + JsonToString(WideToUtf8(renamed)) + "]"));

        ClearPageCalls(browser);
        const std::wstring question = fake::AddQuestion(L"why?", L"Bob");
        auto added = CallsOf(main, browser, "AddQuestion");
        ASSERT_EQ(added.size(), 1u);
        // The page is told the value that AddQuestion returned for the new question, as a plain
        // string and not as a JSON object.
        EXPECT_EQ(added[0].arguments[0].asString(), WideToUtf8(question));

        ClearPageCalls(browser);
        fake::ChatMessage line;
        // Only the sender's id is set and the name is left out, so the display name checked below
        // has to be found through the id.
        line.senderId = id;
        line.content = L"it's \"quoted\" \\ and\nbroken 中文";
        line.timeStamp = 1700000123;
        fake::DeliverChat(line);
        auto chats = CallsOf(main, browser, "receiveChatMsg");
        ASSERT_EQ(chats.size(), 1u);
        const Json::Value chat = JsonArgument(chats[0]);
        EXPECT_EQ(chat["content"].asString(), WideToUtf8(line.content));
        // The expected name is the one given by the rename above, which shows that the lookup
        // gives the current name and not the one from the join.
        EXPECT_EQ(chat["senderDisplayName"].asString(), WideToUtf8(renamed)) << "taken from the engine";
        EXPECT_EQ(chat["timeStamp"].asInt64(), 1700000123);
        // toAll was not set on the message, so this also fixes its default: a line goes to
        // everybody unless it says otherwise.
        EXPECT_EQ(chat["isChatToAll"], true);

        // The host changes to the other participant: a flat message of type 6.
        ClearPageCalls(browser);
        fake::MakeHost(id);
        auto host = CallsOf(main, browser, "refreshUserStatus");
        ASSERT_EQ(host.size(), 1u);
        EXPECT_EQ(JsonArgument(host[0])["Type"], 6);
        // UserID stands at the top level here. Code that looks for Users[0], as in the join and
        // audio messages, would find nothing.
        EXPECT_EQ(JsonArgument(host[0])["UserID"].asUInt(), id);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Calls the frame's handlers directly with made-up values, so no fake participant stands behind
// the ids. That is why Name and Email are expected to be empty in the co-host and spotlight rows.
TEST_F(MeetingFlowTest, EachEngineEventCallsItsPageFunction) {
    struct Case {
        const char* event;
        std::function<void(CFrameWnd&)> raise;
        std::string function;   // "" when nothing reaches the page
        std::string arguments;  // JSON array; a JSON text argument compared parsed
        // When true, the single argument is a JSON text and is compared as a parsed value, so key
        // order and spacing do not matter. The expected object is then written as the first
        // element of the arguments array.
        bool jsonArgument = false;
    };
    // Prompt and deprompt share one page function and differ in its first argument, 0 or 1.
    // Handlers with a digit in their name pass that digit on, as onQuestionStatus4 does with 4. In
    // plain arguments a bool arrives as 1 or 0, in JSON texts as true or false.
    const std::vector<Case> cases = {
        {"prompt", [](CFrameWnd& f) { f.onWebinarPromptResult(5); }, "webinarPromptORDeprompt", "[0,5]"},
        {"deprompt", [](CFrameWnd& f) { f.onWebinarDepromptResult(6); }, "webinarPromptORDeprompt", "[1,6]"},
        {"webinar status", [](CFrameWnd& f) { f.onWebinarSomeStatus3(); }, "webinarSomeStatus", "[3]"},
        {"Q&A connection", [](CFrameWnd& f) { f.onQAConnectStatus(2); }, "QAConnectStatus", "[2]"},
        {"question status", [](CFrameWnd& f) { f.onQuestionStatus4(L"q'4\\"); }, "QuestionStatus",
         R"(["q'4\\",4])"},
        {"answer", [](CFrameWnd& f) { f.onAddAnswer(L"a\n1", true); }, "AddAnswer", R"(["a\n1"])"},
        {"refused question", [](CFrameWnd& f) { f.onAddQuestion(L"q9", false); }, "", "[]"},
        {"upvote", [](CFrameWnd& f) { f.onUpvoteQuestion(L"问题", true); }, "UpvoteQuestion",
         R"(["问题",1])"},
        {"revoke", [](CFrameWnd& f) { f.onRevokeUpvoteQuestion(L"q6", false); }, "RevokeUpvoteQuestion",
         R"(["q6",0])"},
        {"Q&A setting", [](CFrameWnd& f) { f.onQAMeetingStatusChange2(true); }, "MeetingStatusChange",
         "[1,2]"},
        {"Q&A refresh", [](CFrameWnd& f) { f.onQARefreshData(); }, "QARefreshData", "[]"},
        {"attendee audio", [](CFrameWnd& f) { f.onAttendeeAudioStatusChange(9, true, false); },
         "AttendeeAudioStatusChange", R"([{"userID":9,"canTalk":true,"isMuted":true}])", true},
        {"hand", [](CFrameWnd& f) { f.onLowOrRaiseHandStatusChanged(false, 77); },
         "LowOrRaiseHandStatusChanged", R"([{"UserID":77,"bLow":false}])", true},
        {"co-host", [](CFrameWnd& f) { f.onCoHostChanged(4242, true); }, "refreshUserStatus",
         R"([{"Users":[{"UserID":4242,"Name":"","IsH323":false,"Email":"","Status":true,"IsCoHost":true}],"Type":3}])",
         true},
        {"spotlight", [](CFrameWnd& f) { f.onSpotlightVideoChangeNotification(true, 4243); },
         "refreshUserStatus",
         R"([{"UserID":4243,"Name":"","IsH323":false,"Email":"","Type":7,"Status":true}])", true},
        {"unknown joiners",
         [](CFrameWnd& f) {
             // The list lives on the stack until this lambda ends, so the handler has to read the
             // ids before it returns.
             IdList ids({90001, 90002});
             f.onUserJoin(&ids, nullptr);
         },
         "refreshUserStatus", R"([{"Users":[{"UserID":90001},{"UserID":90002}],"Type":8}])", true},
        {"waiting user gone", [](CFrameWnd& f) { f.onWatingRoomUserLeft(90003); }, "refreshUserStatus",
         R"([{"Users":[{"UserID":90003}],"Type":9}])", true},
    };
    // All cases run in one meeting and against one page, which is why the record is cleared before
    // each of them.
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, OwnMeeting(556677)));
        const int browser = OpenParticipants(main);
        ASSERT_NE(browser, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.event);
            ClearPageCalls(browser);
            c.raise(main.frame);
            if (c.function.empty()) {
                // A call that must not come gives nothing to wait for. The condition stays false,
                // so the message loop runs for the full 200 ms, and then the record has to be
                // empty for every page function, not just for AddQuestion.
                main.Until([] { return false; }, 200ms);
                EXPECT_TRUE(PageCalls(browser).empty());
                continue;
            }
            auto calls = CallsOf(main, browser, c.function);
            // A failed ASSERT leaves the lambda, so the cases after a missing or doubled call are
            // not run. The trace names the case that failed.
            ASSERT_EQ(calls.size(), 1u);
            const Json::Value expected = Array(c.arguments);
            if (c.jsonArgument)
                EXPECT_EQ(JsonArgument(calls[0]), expected[0]);
            else
                EXPECT_EQ(calls[0].arguments, expected);
        }
        // This client leaving closes the window.
        IdList self({fake::SelfUserId()});
        // Finding its own id in the list is what tells the frame that this client has left. The
        // list holds a single id, the engine's SelfUserId().
        main.frame.onUserLeft(&self, nullptr);
        EXPECT_TRUE(main.Until(
            [&] { return gdata::GlobalData::getInstance().getBrowserWindow(browser) == nullptr; }));
        // Closed, the window gets nothing and nothing fails.
        main.frame.onQARefreshData();
        // Nothing is asserted after these two calls: a crash on the closed window would be the
        // failure. One event has no arguments and the other builds a JSON text, so both ways to
        // the page are tried.
        main.frame.onAttendeeAudioStatusChange(1, true, true);
        // The next press opens a new window; one the user closes is forgotten too.
        const int reopened = OpenParticipants(main);
        ASSERT_NE(reopened, 0);
        // A different id proves that a new browser was made and the closed one was not brought
        // back.
        EXPECT_NE(reopened, browser);
        // The handle is fetched before the close, since the lookup by browser id gives nullptr
        // once the window is forgotten.
        HWND window = gdata::GlobalData::getInstance().getBrowserWindow(reopened);
        // WM_CLOSE is what a user's click on the close button leads to. It is only queued here,
        // hence the wait until the handle is no longer a window.
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(main.Until([&] { return !IsWindow(window); }));
        // Raised between the close and the next press, when an id kept for the destroyed window
        // would do harm.
        main.frame.onQARefreshData();
        fake::RaiseMeetingStatus(3);
        EXPECT_NE(OpenParticipants(main), 0);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, ChatLinesOfTwoSendersInOneSecondAreBothStoredAsUtf8) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, OwnMeeting(998877)));
        fake::Person bob;
        bob.name = L"Bob 'B'";
        const unsigned int bobId = fake::AddParticipant(bob);
        // No participants window is open: the lines are stored all the same.
        fake::ChatMessage first;
        first.senderId = bobId;
        // Differs on purpose from the name that the participant has in the engine. The stored
        // FromName has to be the one that came with the message.
        first.senderName = L"张三";
        first.content = L"你好 'a'";
        first.timeStamp = 1700000500;
        // Copying keeps the time stamp, so a store that told lines apart by the second alone would
        // lose one of them.
        fake::ChatMessage second = first;
        second.senderId = fake::SelfUserId();
        second.senderName = L"Ann";
        second.content = L"line1\nline2 ü";
        // Shares both sender and second with the first line and differs in receiver and text, so
        // even sender plus time does not identify a line.
        fake::ChatMessage direct = first;
        direct.toAll = false;
        direct.receiverId = fake::SelfUserId();
        direct.receiverName = L"";  // taken from the engine
        direct.content = L"just you";
        fake::DeliverChat(first);
        fake::DeliverChat(second);
        fake::DeliverChat(direct);
        std::vector<ChatMsg> lines;
        ASSERT_TRUE(main.Until([&] {
            // Emptied on every try, so that lines read by an earlier attempt cannot add up to
            // three.
            lines.clear();
            dbhelper::GetInstance().getChatMsgs(lines);
            return lines.size() == 3;
        }));
        // The lines are expected in the order of delivery, although their time stamps are equal.
        EXPECT_EQ(lines[0].FromName, WideToUtf8(L"张三"));
        EXPECT_EQ(lines[0].ContentText, WideToUtf8(L"你好 'a'"));
        // An empty ToName marks a line sent to everybody. The direct line below carries the
        // receiver's name instead.
        EXPECT_EQ(lines[0].ToName, "");
        EXPECT_EQ(lines[1].FromName, "Ann");
        EXPECT_EQ(lines[1].ContentText, WideToUtf8(L"line1\nline2 ü"));
        EXPECT_EQ(lines[1].TimeStamp, lines[0].TimeStamp);
        EXPECT_EQ(lines[2].ToName, WideToUtf8(fake::Participant(fake::SelfUserId())->name));
        // Without this, the comparison above would also pass if the engine's name and the stored
        // one were both empty.
        EXPECT_FALSE(lines[2].ToName.empty());
        for (const ChatMsg& line : lines) {
            // Text stored in a local code page would fail here: "ü" as the single byte FC is not
            // valid UTF-8, while C3 BC is.
            EXPECT_TRUE(IsValidUtf8(line.FromName));
            EXPECT_TRUE(IsValidUtf8(line.ContentText));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, TheEndMeetingButtonAsksOnceAndEndsForAllOrLeaves) {
    RunOne([&](MainSession& main) {
        // The host ends the meeting for everybody: the end is reported once it has ended.
        ASSERT_TRUE(EnterMeeting(main, OwnMeeting(313131)));
        int questions = 0;
        // Registered before the press, because the answer has to be given while the modal question
        // is open.
        main.driver.WhenModal(L"ConfirmEndMeetingFrame", [&](uitest::UiWindow& confirm) {
            ++questions;
            main.frame.onEndMeetingBtnClicked();  // pressed again while the question is open
            EXPECT_TRUE(confirm.Click(L"btnStopMeeting"));
        });
        main.frame.onEndMeetingBtnClicked();
        // Both have to hold: the engine is out of the meeting, and the client's own record no
        // longer names one.
        ASSERT_TRUE(main.Until([] { return !EngineInMeeting() && !Current().namesMeeting(); }));
        ASSERT_TRUE(meetings_.WaitFor(MeetingEndpoints::kEndPath, 1));
        EXPECT_EQ(meetings_.Bodies(MeetingEndpoints::kEndPath)[0]["MeetingId"], "m-events");
        // The second press inside the handler must not open another question; if it did, this
        // handler could run again and raise the count.
        EXPECT_EQ(questions, 1);

        // A participant leaves: nothing is ended for the others.
        JoinMeetingInfo joined = OwnMeeting(323232);
        joined.IsOwner = false;
        ASSERT_TRUE(EnterMeeting(main, joined));
        main.driver.WhenModal(L"ConfirmEndMeetingFrame", [&](uitest::UiWindow& confirm) {
            EXPECT_TRUE(confirm.Click(L"btnLeaveMeeting"));
        });
        main.frame.onEndMeetingBtnClicked();
        ASSERT_TRUE(main.Until([] { return !EngineInMeeting() && !Current().namesMeeting(); }));
        // Gives a wrongly sent end report time to arrive before the requests are counted.
        Settle(main);
        // The records were not cleared in between, so the one request is still that of the first
        // meeting.
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kEndPath), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, TheAudioButtonAsksTheBackendBeforeAMutedParticipantUnmutes) {
    RunOne([&](MainSession& main) {
        uitest::Toasts toasts;
        // Watched from the start, so a toast caused by an earlier press would be counted as well.
        toasts.Watch(main.driver);
        JoinMeetingInfo joined = OwnMeeting(343536);
        joined.IsOwner = false;
        ASSERT_TRUE(EnterMeeting(main, joined));
        const unsigned int self = fake::SelfUserId();
        // Not muted: the button mutes.
        fake::SetAudioMuted(self, false);
        // The condition is never met, so this simply runs the message loop for 100 ms and lets the
        // audio change arrive before the button is pressed.
        main.Until([] { return false; }, 100ms);
        // The presses below pass the same 5 although the outcome differs, so the choice between
        // muting and asking rests on the audio state and not on this argument.
        main.frame.onAudioBtnClicked(self, 5);
        EXPECT_EQ(fake::CallCount("audio.MuteAudio"), 1);
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kCanUnmutePath), 0u);
        // Muted: the backend decides.
        fake::SetAudioMuted(self, true);
        main.Until([] { return false; }, 100ms);
        meetings_.Answer(MeetingEndpoints::kCanUnmutePath,
                         testsupport::Reply::Json(R"({"Code":0,"Data":true})"));
        main.frame.onAudioBtnClicked(self, 5);
        MSG unmute;
        // The permission comes back as a posted message with the user id in wParam. It is taken
        // from the queue here so that its content can be checked.
        ASSERT_TRUE(UntilQueued(main, WM_UI_UNMUTE_SELF));
        ASSERT_TRUE(TakeQueued(main, WM_UI_UNMUTE_SELF, unmute));
        EXPECT_EQ(unmute.wParam, self);
        const Json::Value asked = meetings_.Bodies(MeetingEndpoints::kCanUnmutePath)[0];
        EXPECT_EQ(asked["Id"], "m-events");
        EXPECT_EQ(asked["Token"], "token-of-ann");
        // Code 0 says that the request itself worked; the refusal is in Data. A client that looked
        // at Code alone would unmute here.
        meetings_.Answer(MeetingEndpoints::kCanUnmutePath,
                         testsupport::Reply::Json(R"({"Code":0,"Data":false})"));
        main.frame.onAudioBtnClicked(self, 5);
        // Exactly one toast in the whole test: neither muting nor the granted request may have
        // shown any.
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1; }));
        EXPECT_EQ(toasts.texts[0], L"主持人已将全体静音，您无法自我解除");
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MeetingFlowTest, ARoomSystemJoiningIsReportedAndShownWithItsImAccount) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(EnterMeeting(main, OwnMeeting(414243)));
        const int browser = OpenParticipants(main);
        ASSERT_NE(browser, 0);
        fake::Person room;
        room.name = L"HD_Boardroom";
        const unsigned int id = fake::AddParticipant(room);
        auto joined = CallsOf(main, browser, "refreshUserStatus");
        ASSERT_EQ(joined.size(), 1u);
        const Json::Value user = JsonArgument(joined[0])["Users"][0];
        EXPECT_EQ(user["IsH323"], true);
        // The account is built from the name: the "HD_" prefix is dropped and the rest,
        // "Boardroom", becomes the part before the @.
        EXPECT_EQ(user["Email"], "Boardroom@im.halvo.example");
        ASSERT_TRUE(meetings_.WaitFor(MeetingEndpoints::kRoomSystemJoinPath, 1));
        const Json::Value body = meetings_.Bodies(MeetingEndpoints::kRoomSystemJoinPath)[0];
        // The report keeps the full name with its prefix, unlike the account shown on the page,
        // and sends the engine's user id as Tmid.
        EXPECT_EQ(body["Name"], "HD_Boardroom");
        EXPECT_EQ(body["Tmid"].asUInt(), id);
        EXPECT_EQ(body["MeetingId"], "m-events");
        // Only an "HD_" room system is reported.
        fake::Person person;
        person.name = L"Cloud VXRM_Hall";  // a room system without an IM account
        fake::AddParticipant(person);
        // The record was not cleared after the first join, so two calls are waited for and the
        // second one belongs to this participant.
        auto both = CallsOf(main, browser, "refreshUserStatus", 2);
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(JsonArgument(both[1])["Users"][0]["IsH323"], true);
        EXPECT_EQ(JsonArgument(both[1])["Users"][0]["Email"], "");
        Settle(main);
        EXPECT_EQ(meetings_.Count(MeetingEndpoints::kRoomSystemJoinPath), 1u);
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
