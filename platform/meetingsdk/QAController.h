/*
 * Lets a client run a meeting's Q&A through one controller and hear about changes through one
 * listener interface. A client registers its listener with SetEvent, then adds questions and
 * answers and afterwards refers to them by text ids. Events about questions and answers carry such
 * an id instead of the content, so a listener passes it to GetQuestion or GetAnswer to read the
 * details. Items show the state at the time they were fetched, so fetch again after a change.
 */
#pragma once
// Questions and answers of a webinar: asking, answering, the state of questions, counts and
// lists, and the Q&A settings. Changes arrive as IMeetingQAControllerEvent on the engine's
// main thread. Item pointers stay valid until the meeting ends.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// GetQuestionID links an answer to its question and can be passed to GetQuestion.
class IAnswerItem {
public:
    virtual int64_t GetTimeStamp() = 0;
    virtual const wchar_t* GetText() = 0;        // null when there is none
    virtual const wchar_t* GetSenderName() = 0;  // null when unknown
    virtual const wchar_t* GetQuestionID() = 0;
    virtual const wchar_t* GetAnswerID() = 0;
    virtual bool IsPrivate() = 0;
    virtual bool IsLiveAnswer() = 0;
    virtual bool IsSenderMyself() = 0;
    virtual ~IAnswerItem() = default;
};

class IQuestionItem {
public:
    virtual int64_t GetTimeStamp() = 0;
    virtual int GetUpvoteNum() = 0;
    virtual const wchar_t* GetText() = 0;        // null when there is none
    virtual const wchar_t* GetSenderName() = 0;  // null when unknown
    virtual const wchar_t* GetQuestionID() = 0;
    // An anonymous question can still report IsSenderMyself as true to the client that asked it.
    virtual bool IsAnonymous() = 0;
    virtual bool IsMarkedAsAnswered() = 0;
    virtual bool IsMarkedAsDismissed() = 0;
    virtual bool IsSenderMyself() = 0;
    virtual bool IsMySelfUpvoted() = 0;
    virtual bool HasLiveAnswers() = 0;
    virtual bool HasTextAnswers() = 0;
    virtual bool AmILiveAnswering() = 0;
    virtual const wchar_t* GetLiveAnswerName() = 0;  // null when nobody answers live
    virtual bool IsLiveAnswering() = 0;
    virtual ~IQuestionItem() = default;
};

// Apart from the destructor every method is pure virtual, so a listener must implement even the
// events it ignores.
class IMeetingQAControllerEvent {
public:
    virtual void onQAConnectStatus(int status) = 0;
    virtual void onAddQuestion(const wchar_t* questionId, bool success) = 0;
    virtual void onAddAnswer(const wchar_t* answerId, bool success) = 0;
    virtual void onQuestionMarkedAsAnswered(const wchar_t* questionId) = 0;
    virtual void onQuestionMarkedAsDismissed(const wchar_t* questionId) = 0;
    virtual void onQuestionReopened(const wchar_t* questionId) = 0;
    virtual void onQuestionDeleted(const wchar_t* questionId) = 0;
    virtual void onLiveAnswerStarted(const wchar_t* questionId) = 0;
    virtual void onLiveAnswerEnded(const wchar_t* questionId) = 0;
    virtual void onUpvoteQuestion(const wchar_t* questionId, bool byMyself) = 0;
    virtual void onRevokeUpvoteQuestion(const wchar_t* questionId, bool byMyself) = 0;
    virtual void onAnswerDeleted(const wchar_t* answerId) = 0;
    virtual void onCommentAdded(const wchar_t* questionId) = 0;
    // This and the next three events carry the new value of a setting, raised when the matching
    // Enable method succeeds.
    virtual void onAllowAskQuestionAnonymousStatus(bool allowed) = 0;
    virtual void onAllowAttendeeViewAllQuestionStatus(bool allowed) = 0;
    virtual void onAllowAttendeeVoteupQuestionStatus(bool allowed) = 0;
    virtual void onAllowAttendeeCommentQuestionStatus(bool allowed) = 0;
    virtual void onRefreshQAData() = 0;
    virtual ~IMeetingQAControllerEvent() = default;
};

// Operations that return SDKError report a refusal through that code and raise no event for it;
// success is followed by an event.
class IMeetingQAController {
public:
    virtual SDKError SetEvent(IMeetingQAControllerEvent* listener) = 0;
    virtual SDKError AddQuestion(const wchar_t* text, bool anonymous) = 0;
    virtual SDKError CommentQuestion(const wchar_t* questionId, const wchar_t* text) = 0;
    virtual SDKError AnswerQuestionPrivate(const wchar_t* questionId, const wchar_t* text) = 0;
    virtual SDKError AnswerQuestionPublic(const wchar_t* questionId, const wchar_t* text) = 0;
    virtual SDKError DismissQuestion(const wchar_t* questionId) = 0;
    // Undoes both dismissed and answered, so the question counts as open again.
    virtual SDKError ReopenQuestion(const wchar_t* questionId) = 0;
    virtual SDKError StartLiving(const wchar_t* questionId) = 0;
    virtual SDKError EndLiving(const wchar_t* questionId) = 0;
    virtual int GetAllQuestionCount() = 0;
    virtual int GetMyQuestionCount() = 0;
    virtual int GetOpenQuestionCount() = 0;
    virtual int GetDismissedQuestionCount() = 0;
    // The lists are null when the call fails and empty when nothing matches, so check for null
    // before reading the count.
    virtual IList<IQuestionItem*>* GetAllQuestionList() = 0;
    virtual IList<IQuestionItem*>* GetMyQuestionList() = 0;
    virtual IList<IQuestionItem*>* GetOpenQuestionList() = 0;
    virtual IList<IQuestionItem*>* GetDismissedQuestionList() = 0;
    virtual IList<IQuestionItem*>* GetAnsweredQuestionList() = 0;
    // Null for a null or unknown id as well as for a failed call.
    virtual IQuestionItem* GetQuestion(const wchar_t* questionId) = 0;
    virtual IAnswerItem* GetAnswer(const wchar_t* answerId) = 0;
    virtual bool IsQAEnabled() = 0;
    virtual bool IsAskQuestionAnonymouslyEnabled() = 0;
    virtual bool IsAttendeeCanViewAllQuestions() = 0;
    virtual bool IsVoteupEnabled() = 0;
    virtual bool IsCommentEnabled() = 0;
    // The four Enable methods need host rights and otherwise return SDKERR_NO_PERMISSION.
    virtual SDKError EnableAnonymousQuestion(bool enable) = 0;
    virtual SDKError EnableAttendeeViewAllQuestion(bool enable) = 0;
    virtual SDKError EnableVoteup(bool enable) = 0;
    virtual SDKError EnableComment(bool enable) = 0;
    virtual ~IMeetingQAController() = default;
};

}  // namespace HLVSDK
