// Questions and answers: a small store of the meeting's questions and answers that the client's
// operations and the tests' scripts change. Items handed out are copies that stay valid until
// CleanUPSDK.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// Null keeps "no value" apart from an empty text, which gives a pointer to an empty string. The
// pointer borrows from the optional, so it lasts only as long as that string is neither changed
// nor destroyed.
const wchar_t* Text(const std::optional<std::wstring>& text) {
    return text ? text->c_str() : nullptr;
}

// Wraps its own copy of a question, so a later dismissal or answer does not show in an item
// already handed out. Callers fetch a new item to see the new state.
class QuestionItem : public IQuestionItem {
public:
    explicit QuestionItem(QuestionState state) : q_(std::move(state)) {}
    int64_t GetTimeStamp() override { return q_.timeStamp; }
    int GetUpvoteNum() override { return q_.upvotes; }
    const wchar_t* GetText() override { return Text(q_.text); }
    const wchar_t* GetSenderName() override { return Text(q_.senderName); }
    const wchar_t* GetQuestionID() override { return q_.id.c_str(); }
    bool IsAnonymous() override { return q_.anonymous; }
    bool IsMarkedAsAnswered() override { return q_.answered; }
    bool IsMarkedAsDismissed() override { return q_.dismissed; }
    bool IsSenderMyself() override { return q_.senderIsMe; }
    bool IsMySelfUpvoted() override { return q_.upvotedByMe; }
    bool HasLiveAnswers() override { return q_.liveAnswers; }
    bool HasTextAnswers() override { return q_.textAnswers; }
    bool AmILiveAnswering() override { return q_.amILiveAnswering; }
    const wchar_t* GetLiveAnswerName() override { return Text(q_.liveAnswerName); }
    bool IsLiveAnswering() override { return q_.answering; }

private:
    // Nothing writes to this after the constructor, which keeps the text pointers from the getters
    // stable for the item's whole life.
    QuestionState q_;
};

// The counterpart of QuestionItem for answers: a private copy whose getters lend out pointers into
// it.
class AnswerItem : public IAnswerItem {
public:
    explicit AnswerItem(AnswerState state) : a_(std::move(state)) {}
    int64_t GetTimeStamp() override { return a_.timeStamp; }
    const wchar_t* GetText() override { return Text(a_.text); }
    const wchar_t* GetSenderName() override { return Text(a_.senderName); }
    const wchar_t* GetQuestionID() override { return a_.questionId.c_str(); }
    const wchar_t* GetAnswerID() override { return a_.id.c_str(); }
    bool IsPrivate() override { return a_.isPrivate; }
    bool IsLiveAnswer() override { return a_.live; }
    bool IsSenderMyself() override { return a_.senderIsMe; }

private:
    AnswerState a_;
};

using Filter = bool (*)(const QuestionState&);
bool Everything(const QuestionState&) {
    return true;
}
bool Mine(const QuestionState& q) {
    return q.senderIsMe;
}
// A text answer alone does not set answered, so a question with text answers still counts as open
// until EndLiving or DismissQuestion closes it.
bool Open(const QuestionState& q) {
    return !q.answered && !q.dismissed;
}
// Looks at one flag only. A question that is both answered and dismissed passes this filter and
// Answered, so the lists can overlap and their lengths need not add up to the total.
bool Dismissed(const QuestionState& q) {
    return q.dismissed;
}
bool Answered(const QuestionState& q) {
    return q.answered;
}

// Holds no data itself: questions, answers and settings live in the state reached through
// InMeetingCall, which each operation creates under its own operation name. The public methods
// mostly pick a filter, flag change, settings slot or event and leave the work to the private
// helpers.
class QAController : public IMeetingQAController {
public:
    SDKError SetEvent(IMeetingQAControllerEvent* listener) override {
        return RegisterListener("qa.SetEvent", listener);
    }
    SDKError AddQuestion(const wchar_t* text, bool anonymous) override {
        InMeetingCall call("qa.AddQuestion", Describe(text) + "," + Describe(anonymous));
        // Runs before the argument check, so with Q&A switched off even a null text gives
        // SDKERR_WRONG_STATE.
        if (SDKError code = Usable(call))
            return code;
        // Null and empty texts are refused before an id is taken, so a refused call does not use
        // up a number.
        if (!text || !*text)
            return SDKERR_INVALID_ARGUMENT;
        QuestionState question;
        // Questions and answers draw from the same counter. If it stands at 5, this question
        // becomes "q5" and an answer added next becomes "a6".
        question.id = L"q" + std::to_wstring(call.state.nextQaId++);
        question.text = text;
        question.anonymous = anonymous;
        question.senderIsMe = true;
        // An anonymous question leaves the name unset, so GetSenderName returns null. senderIsMe
        // is still true, so it appears among this client's own questions.
        if (!anonymous)
            question.senderName = call.User(0)->name;
        // Copied before the move below, which leaves the question's strings unspecified. The event
        // captures this copy by value and so does not depend on the stored question.
        std::wstring id = question.id;
        call.state.questions.push_back(std::move(question));
        call.engine.Raise<IMeetingQAControllerEvent>(
            [id](IMeetingQAControllerEvent& listener) { listener.onAddQuestion(id.c_str(), true); });
        return SDKERR_OK;
    }
    // A comment is stored as a public answer: it gets an "a" id, sets textAnswers on the question
    // and is reported through onAddAnswer.
    SDKError CommentQuestion(const wchar_t* questionId, const wchar_t* text) override {
        return AddAnswer("qa.CommentQuestion", questionId, text, false);
    }
    // Differs from the public answer only in the recorded operation name and the isPrivate flag.
    SDKError AnswerQuestionPrivate(const wchar_t* questionId, const wchar_t* text) override {
        return AddAnswer("qa.AnswerQuestionPrivate", questionId, text, true);
    }
    SDKError AnswerQuestionPublic(const wchar_t* questionId, const wchar_t* text) override {
        return AddAnswer("qa.AnswerQuestionPublic", questionId, text, false);
    }
    SDKError DismissQuestion(const wchar_t* questionId) override {
        return Change(
            "qa.DismissQuestion", questionId, [](QuestionState& q) { q.dismissed = true; },
            &IMeetingQAControllerEvent::onQuestionMarkedAsDismissed);
    }
    // Clears both flags, so a question closed by dismissal or by a live answer passes the Open
    // filter again. Its answers stay in the store.
    SDKError ReopenQuestion(const wchar_t* questionId) override {
        return Change(
            "qa.ReopenQuestion", questionId, [](QuestionState& q) { q.dismissed = q.answered = false; },
            &IMeetingQAControllerEvent::onQuestionReopened);
    }
    SDKError StartLiving(const wchar_t* questionId) override {
        return Change(
            "qa.StartLiving", questionId,
            [](QuestionState& q) { q.amILiveAnswering = q.answering = q.liveAnswers = true; },
            &IMeetingQAControllerEvent::onLiveAnswerStarted);
    }
    // Ends the live state and marks the question answered, which moves it from the open to the
    // answered list. liveAnswers stays true as a sign that there was a live answer.
    SDKError EndLiving(const wchar_t* questionId) override {
        return Change(
            "qa.EndLiving", questionId,
            [](QuestionState& q) {
                q.amILiveAnswering = q.answering = false;
                q.answered = true;
            },
            &IMeetingQAControllerEvent::onLiveAnswerEnded);
    }
    // Counts and lists use the same filters, so for an unchanged store a count equals the length
    // of the matching list.
    int GetAllQuestionCount() override { return Count("qa.GetAllQuestionCount", Everything); }
    int GetMyQuestionCount() override { return Count("qa.GetMyQuestionCount", Mine); }
    int GetOpenQuestionCount() override { return Count("qa.GetOpenQuestionCount", Open); }
    int GetDismissedQuestionCount() override { return Count("qa.GetDismissedQuestionCount", Dismissed); }
    IList<IQuestionItem*>* GetAllQuestionList() override { return List("qa.GetAllQuestionList", Everything); }
    IList<IQuestionItem*>* GetMyQuestionList() override { return List("qa.GetMyQuestionList", Mine); }
    IList<IQuestionItem*>* GetOpenQuestionList() override { return List("qa.GetOpenQuestionList", Open); }
    IList<IQuestionItem*>* GetDismissedQuestionList() override {
        return List("qa.GetDismissedQuestionList", Dismissed);
    }
    IList<IQuestionItem*>* GetAnsweredQuestionList() override {
        return List("qa.GetAnsweredQuestionList", Answered);
    }
    IQuestionItem* GetQuestion(const wchar_t* questionId) override {
        InMeetingCall call("qa.GetQuestion", Describe(questionId));
        // The lookup is skipped when the call itself failed, so an error, a null id and an unknown
        // id all end as a null result.
        QuestionState* question = call.code ? nullptr : Find(call, questionId);
        // Wraps a fresh copy on each call, so compare questions by their id and not by item
        // pointer.
        return question ? call.engine.Keep(std::make_unique<QuestionItem>(*question)) : nullptr;
    }
    // Needs a usable call but not Q&A switched on, so stored answers can still be read after it is
    // turned off.
    IAnswerItem* GetAnswer(const wchar_t* answerId) override {
        InMeetingCall call("qa.GetAnswer", Describe(answerId));
        if (call.code || !answerId)
            return nullptr;
        for (AnswerState& answer : call.state.answers) {
            if (answer.id == answerId)
                return call.engine.Keep(std::make_unique<AnswerItem>(answer));
        }
        return nullptr;
    }
    // The numbers are slots in qaSettings: 0 for Q&A itself, 1 anonymous questions, 2 viewing all
    // questions, 3 voting up, 4 comments. The Enable methods below write slots 1 to 4, so each
    // getter and its setter must keep the same number.
    bool IsQAEnabled() override { return Setting("qa.IsQAEnabled", 0); }
    bool IsAskQuestionAnonymouslyEnabled() override {
        return Setting("qa.IsAskQuestionAnonymouslyEnabled", 1);
    }
    bool IsAttendeeCanViewAllQuestions() override { return Setting("qa.IsAttendeeCanViewAllQuestions", 2); }
    bool IsVoteupEnabled() override { return Setting("qa.IsVoteupEnabled", 3); }
    bool IsCommentEnabled() override { return Setting("qa.IsCommentEnabled", 4); }
    SDKError EnableAnonymousQuestion(bool enable) override {
        return Switch("qa.EnableAnonymousQuestion", 1, enable,
                      &IMeetingQAControllerEvent::onAllowAskQuestionAnonymousStatus);
    }
    SDKError EnableAttendeeViewAllQuestion(bool enable) override {
        return Switch("qa.EnableAttendeeViewAllQuestion", 2, enable,
                      &IMeetingQAControllerEvent::onAllowAttendeeViewAllQuestionStatus);
    }
    SDKError EnableVoteup(bool enable) override {
        return Switch("qa.EnableVoteup", 3, enable,
                      &IMeetingQAControllerEvent::onAllowAttendeeVoteupQuestionStatus);
    }
    SDKError EnableComment(bool enable) override {
        return Switch("qa.EnableComment", 4, enable,
                      &IMeetingQAControllerEvent::onAllowAttendeeCommentQuestionStatus);
    }

private:
    // The gate for operations that change questions or add answers. An error from the call wins;
    // otherwise slot 0, Q&A itself, must be on. Reads and settings do not pass through here.
    static SDKError Usable(InMeetingCall& call) {
        if (call.code)
            return static_cast<SDKError>(call.code);
        return call.state.qaSettings[0] ? SDKERR_OK : SDKERR_WRONG_STATE;
    }
    // Returns the stored question itself, not a copy, so writes through the pointer change the
    // store. Do not keep it across a change to the question list.
    static QuestionState* Find(InMeetingCall& call, const wchar_t* id) {
        if (!id)
            return nullptr;
        for (QuestionState& question : call.state.questions) {
            if (question.id == id)
                return &question;
        }
        return nullptr;
    }
    // Shared by comments and both kinds of answer. All checks come before the first write, so a
    // refused call leaves the store and the id counter as they were.
    static SDKError AddAnswer(const char* operation, const wchar_t* questionId, const wchar_t* text,
                              bool isPrivate) {
        InMeetingCall call(operation, Describe(questionId) + "," + Describe(text));
        if (SDKError code = Usable(call))
            return code;
        QuestionState* question = Find(call, questionId);
        if (!question || !text || !*text)
            return SDKERR_INVALID_ARGUMENT;
        AnswerState answer;
        answer.id = L"a" + std::to_wstring(call.state.nextQaId++);
        answer.questionId = question->id;
        answer.text = text;
        answer.senderName = call.User(0)->name;
        answer.isPrivate = isPrivate;
        answer.senderIsMe = true;
        // Makes HasTextAnswers true for items fetched from now on; copies handed out earlier keep
        // their old value.
        question->textAnswers = true;
        std::wstring id = answer.id;
        call.state.answers.push_back(std::move(answer));
        call.engine.Raise<IMeetingQAControllerEvent>(
            [id](IMeetingQAControllerEvent& listener) { listener.onAddAnswer(id.c_str(), true); });
        return SDKERR_OK;
    }
    // Applies one flag change to a stored question, then raises the given event with its id. The
    // event is raised on success even if the flags already had these values, so dismissing a
    // question twice reports it twice.
    template <class Apply>
    static SDKError Change(const char* operation, const wchar_t* questionId, Apply apply,
                           void (IMeetingQAControllerEvent::*event)(const wchar_t*)) {
        InMeetingCall call(operation, Describe(questionId));
        if (SDKError code = Usable(call))
            return code;
        QuestionState* question = Find(call, questionId);
        if (!question)
            return SDKERR_INVALID_ARGUMENT;
        apply(*question);
        std::wstring id = question->id;
        call.engine.Raise<IMeetingQAControllerEvent>(
            [id, event](IMeetingQAControllerEvent& listener) { (listener.*event)(id.c_str()); });
        return SDKERR_OK;
    }
    // Gives 0 when the call fails, so a caller cannot tell that from a meeting without matching
    // questions.
    static int Count(const char* operation, Filter filter) {
        InMeetingCall call(operation, "");
        if (call.code)
            return 0;
        int count = 0;
        for (const QuestionState& question : call.state.questions)
            count += filter(question) ? 1 : 0;
        return count;
    }
    // Null means the call failed; a call that works but matches nothing returns an empty list.
    static IList<IQuestionItem*>* List(const char* operation, Filter filter) {
        InMeetingCall call(operation, "");
        if (call.code)
            return nullptr;
        std::vector<IQuestionItem*> items;
        for (const QuestionState& question : call.state.questions) {
            // The engine keeps each copied item and, below, the list that points to them, so
            // callers delete neither.
            if (filter(question))
                items.push_back(call.engine.Keep(std::make_unique<QuestionItem>(question)));
        }
        return call.engine.Keep(std::make_unique<ListSnapshot<IQuestionItem*>>(std::move(items)));
    }
    // A failed call reads as false, the same as a setting that is off.
    static bool Setting(const char* operation, int index) {
        InMeetingCall call(operation, "");
        return call.code == SDKERR_OK && call.state.qaSettings[index];
    }
    // Changes one setting and reports the new value. It asks for host rights but not for Q&A to be
    // on, so the host can prepare settings beforehand.
    static SDKError Switch(const char* operation, int index, bool enable,
                           void (IMeetingQAControllerEvent::*event)(bool)) {
        InMeetingCall call(operation, Describe(enable));
        if (call.code)
            return static_cast<SDKError>(call.code);
        if (!call.SelfIsHost())
            return SDKERR_NO_PERMISSION;
        call.state.qaSettings[index] = enable;
        call.engine.Raise<IMeetingQAControllerEvent>(
            [enable, event](IMeetingQAControllerEvent& listener) { (listener.*event)(enable); });
        return SDKERR_OK;
    }
};

}  // namespace

// One controller, created on first use, serves every caller. It is never theirs to delete.
IMeetingQAController* QAControllerObject() {
    static QAController controller;
    return &controller;
}

}  // namespace HLVSDK::detail
