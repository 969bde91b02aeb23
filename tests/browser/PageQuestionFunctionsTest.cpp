// Page functions for questions and answers (through the engine's Q&A controller during a
// meeting) and for the subtitle settings of the session.

#include <json/reader.h>

#include "browser/PageObjectFixture.h"
#include "support/LogCapture.h"

namespace pagetest {
namespace {

using PageQuestionFunctionsTest = InMeetingTest;
using PageSubtitleFunctionsTest = PageObjectTest;

// Cuts off the "s:" that marks a string and parses the rest. The length is tested first because
// substr throws when its start lies beyond the end. A failure is recorded but does not stop the
// test, so the caller may go on with a null value.
Json::Value Parse(const std::string& answer) {
    Json::Value value;
    EXPECT_TRUE(answer.size() > 2 && Json::Reader().parse(answer.substr(2), value)) << answer;
    return value;
}

// The steps build on each other: two questions from the page and one from Bob are listed and
// counted, then Bob's is answered, commented on and controlled. Everything runs through the
// engine's controller, so no message reaches the main window.
TEST_F(PageQuestionFunctionsTest, AskingAnsweringAndReadingQuestionsBack) {
    EXPECT_EQ(Answer("app.GetQuestionList(1)"), "s:{\"QA\":null}");
    EXPECT_EQ(Answer("app.AddQuestion('Why \\u4F1A?', false)"), "true");
    EXPECT_EQ(Answer("app.AddQuestion('anonymous one', true)"), "true");
    EXPECT_EQ(Answer("app.AddQuestion('', false)"), "false") << "the engine's refusal";
    EXPECT_EQ(Answer("app.AddQuestion('x', 'yes')"), "false") << "a flag is a boolean";
    const std::wstring other = fake::AddQuestion(L"From the floor", L"Bob");
    win32::testing::PumpPending();

    Json::Value list = Parse(Answer("app.GetQuestionList(1)"));
    ASSERT_EQ(list["QA"].size(), 3u);
    const Json::Value& first = list["QA"][0];
    // The three bytes are the UTF-8 form of U+4F1A, the character the page wrote as an escape. The
    // question mark is no hex digit, so it ends the last escape.
    EXPECT_EQ(first["Text"].asString(), "Why \xE4\xBC\x9A?");
    EXPECT_TRUE(first["IsSenderMyself"].asBool());
    EXPECT_FALSE(first["Anonymous"].asBool());
    for (const char* member :
         {"TimeStamp", "UpvoteNum", "QuestionID", "IsMarkedAsAnswered", "IsMarkedAsDismissed",
          "IsMySelfUpvoted", "HasLiveAnswers", "HasTextAnswers", "AmILiveAnswering", "Answering"})
        EXPECT_TRUE(first.isMember(member)) << member;
    EXPECT_FALSE(list["QA"][1].isMember("SenderName"))
        << "the engine gives no name for an anonymous question";
    EXPECT_FALSE(first.isMember("AnswerName"));
    EXPECT_EQ(Parse(Answer("app.GetQuestionList(2)"))["QA"].size(), 2u) << "mine";
    EXPECT_EQ(Answer("app.GetQuestionCount(1)"), "3");
    EXPECT_EQ(Answer("app.GetQuestionCount(2)"), "2");
    // An unknown list type gives 0 as a count and an empty string as a list, not an object with a
    // null QA as for an empty list. A type given as text is refused, with undefined for the list
    // and false for the count.
    EXPECT_EQ(Answer("app.GetQuestionCount(7)"), "0");
    EXPECT_EQ(Answer("app.GetQuestionList(7)"), "s:");
    EXPECT_EQ(Answer("app.GetQuestionList('1')"), "undefined");
    EXPECT_EQ(Answer("app.GetQuestionCount('1')"), "false");

    const std::string id = CefString(other).ToString();
    // The last argument chooses the engine operation: false answers publicly, true privately. The
    // number 1 further down is not taken for true and the call is refused.
    EXPECT_EQ(Answer("app.AnswerQuestion('" + id + "', 'Because.', false)"), "true");
    EXPECT_EQ(fake::CallCount("qa.AnswerQuestionPublic"), 1);
    EXPECT_EQ(Answer("app.AnswerQuestion('" + id + "', 'Just you.', true)"), "true");
    EXPECT_EQ(fake::CallCount("qa.AnswerQuestionPrivate"), 1);
    EXPECT_EQ(Answer("app.AnswerQuestion('" + id + "', 'x', 1)"), "false");
    EXPECT_EQ(Answer("app.CommentQuestion('" + id + "', 'Good one')"), "true");
    EXPECT_EQ(Answer("app.CommentQuestion('no-such', 'x')"), "false");
    Json::Value question = Parse(Answer("app.GetQuestion('" + id + "')"));
    EXPECT_EQ(question["SenderName"].asString(), "Bob");
    EXPECT_TRUE(question["HasTextAnswers"].asBool());
    EXPECT_EQ(Answer("app.GetQuestion('no-such')"), "s:");
    EXPECT_EQ(Answer("app.GetAnswer('no-such')"), "s:");

    // The order matters: the question is dismissed before it is reopened, and living is started
    // before it is ended. The list of type 5 read afterwards holds one question because of the
    // last two steps.
    const struct {
        int type;
        const char* operation;
    } controls[] = {
        {1, "qa.DismissQuestion"}, {2, "qa.ReopenQuestion"}, {3, "qa.StartLiving"}, {4, "qa.EndLiving"}};
    for (const auto& control : controls) {
        EXPECT_EQ(Answer("app.QuestionControl('" + id + "', " + std::to_string(control.type) + ")"), "true")
            << control.operation;
        EXPECT_EQ(fake::CallCount(control.operation), 1) << control.operation;
    }
    EXPECT_EQ(Answer("app.QuestionControl('" + id + "', 5)"), "false");
    EXPECT_EQ(Parse(Answer("app.GetQuestionList(5)"))["QA"].size(), 1u) << "answered live";
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageQuestionFunctionsTest, SettingsAreReadHereAndChangedByTheMainWindow) {
    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.GetQuestionSettingValue(1)"), "true");
    EXPECT_NE(log.Text().find("GetQuestionSettingValue type : 1, ret: true"), std::string::npos);
    for (int type = 2; type <= 5; ++type)
        EXPECT_EQ(Answer("typeof app.GetQuestionSettingValue(" + std::to_string(type) + ")"), "s:boolean");
    // An unknown type answers false, just like a setting that is switched off.
    EXPECT_EQ(Answer("app.GetQuestionSettingValue(6)"), "false");

    EXPECT_EQ(Answer("app.QuestionSetting(true, 3)"), "false") << "false even though it was posted";
    Received setting = TakeOne();
    EXPECT_EQ(setting.message, WM_UI_QA_SETTING);
    EXPECT_EQ(setting.wParam, 3u);
    EXPECT_EQ(setting.lParam, 1);
    // Refusal and success both answer false, so only the message, or its absence, tells them
    // apart.
    EXPECT_EQ(Answer("app.QuestionSetting('yes', 3)"), "false");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageSubtitleFunctionsTest, AChangedSettingIsStoredAndNamedToTheMainWindow) {
    const std::string change =
        R"(app.onSubtitlesConfigChange('{"isOpenSubtitles":true,"fontSize":16,"textColor":"0xFFFFFF",)"
        R"("position":0,"isOpenSummary":false}'))";
    EXPECT_EQ(Answer(change), "true");
    Received named = TakeOne();
    EXPECT_EQ(named.message, WM_WEB_SUBTITLE_CONFIG);
    EXPECT_EQ(named.text, L"Subtitle");
    EXPECT_TRUE(Session().getSubtitleStyle().isOpenSubtitles);
    // The same settings again still post a message, but with an empty name, so the main window
    // must expect one.
    EXPECT_EQ(Answer(change), "true");
    EXPECT_EQ(TakeOne().text, L"") << "nothing changed";

    EXPECT_EQ(Answer(R"(app.onSubtitlesConfigChange('{"isOpenSubtitles":false,"position":2,"fontSize":16,)"
                     R"("textColor":"0xFFFFFF"}'))"),
              "true");
    EXPECT_EQ(TakeOne().text, L"Positon") << "the last name that applies";
    // Missing members are not kept but read as empty: the size goes from 16 to 0, the colour from
    // 0xFFFFFF to an empty text and the position from 2 to 0. A page that sends only part of its
    // settings therefore resets the others.
    EXPECT_EQ(Answer("app.onSubtitlesConfigChange('{}')"), "true");
    EXPECT_EQ(TakeOne().text, L"Positon") << "font size, colour and position changed";
    SubtitleStyle style = Session().getSubtitleStyle();
    EXPECT_FALSE(style.isOpenSubtitles);
    EXPECT_FALSE(style.isOpenSummary);
    EXPECT_EQ(style.fontSize, 0);
    EXPECT_EQ(style.position, 0);
    EXPECT_EQ(style.textColor, "");
    EXPECT_EQ(Answer("app.getSubtitlesConfig()"),
              "s:{\"fontSize\":0,\"isOpenSubtitles\":false,\"isOpenSummary\":false,\"position\":0,"
              "\"textColor\":\"\"}");

    EXPECT_EQ(Answer("app.onSubtitlesConfigChange('not json')"), "false");
    EXPECT_EQ(Answer("app.onSubtitlesConfigChange('')"), "false");
    EXPECT_EQ(Answer(R"(app.onSubtitlesConfigChange('{"fontSize":"big","isOpenSummary":"yes"}'))"), "true")
        << "members of another type read as their empty values";
    // The three calls above leave one message: the two texts that are no JSON post nothing, while
    // the object with members of the wrong type is accepted.
    EXPECT_EQ(Take().size(), 1u);
}

}  // namespace
}  // namespace pagetest
