/*
 * Copies question and answer items of the meeting SDK into JSON text for the page. Each getter is
 * read once while the object is built and its text is converted to UTF-8, then the finished JSON
 * is widened, so the result no longer depends on the SDK's item. Single questions and question
 * lists share QuestionObject and so have the same members.
 */
#include "browser/QuestionJson.h"

#include <json/value.h>

#include "core/Text.h"

namespace {

// A null text leaves the member out altogether, whereas an empty one is written as "". The page
// must expect text members to be absent.
void SetText(Json::Value& object, const char* member, const wchar_t* text) {
    if (text)
        object[member] = WideToUtf8(text);
}

Json::Value QuestionObject(HLVSDK::IQuestionItem& question) {
    Json::Value object;
    // The cast names Json::Value's 64-bit overload explicitly, whatever integer type the getter
    // returns.
    object["TimeStamp"] = static_cast<Json::Int64>(question.GetTimeStamp());
    object["UpvoteNum"] = question.GetUpvoteNum();
    SetText(object, "Text", question.GetText());
    SetText(object, "SenderName", question.GetSenderName());
    SetText(object, "QuestionID", question.GetQuestionID());
    object["Anonymous"] = question.IsAnonymous();
    object["IsMarkedAsAnswered"] = question.IsMarkedAsAnswered();
    object["IsMarkedAsDismissed"] = question.IsMarkedAsDismissed();
    object["IsSenderMyself"] = question.IsSenderMyself();
    object["IsMySelfUpvoted"] = question.IsMySelfUpvoted();
    object["HasLiveAnswers"] = question.HasLiveAnswers();
    object["HasTextAnswers"] = question.HasTextAnswers();
    object["AmILiveAnswering"] = question.AmILiveAnswering();
    SetText(object, "AnswerName", question.GetLiveAnswerName());
    object["Answering"] = question.IsLiveAnswering();
    return object;
}

}  // namespace

// A null question gives empty text, which is not valid JSON, rather than "null" or "{}".
std::wstring QuestionJson(HLVSDK::IQuestionItem* question) {
    return question ? Utf8ToWide(JsonToString(QuestionObject(*question))) : std::wstring();
}

std::wstring AnswerJson(HLVSDK::IAnswerItem* answer) {
    if (!answer)
        return std::wstring();
    Json::Value object;
    object["TimeStamp"] = static_cast<Json::Int64>(answer->GetTimeStamp());
    SetText(object, "Text", answer->GetText());
    SetText(object, "SenderName", answer->GetSenderName());
    SetText(object, "QuestionID", answer->GetQuestionID());
    SetText(object, "AnswerID", answer->GetAnswerID());
    object["Private"] = answer->IsPrivate();
    object["IsLiveAnswer"] = answer->IsLiveAnswer();
    object["IsSenderMyself"] = answer->IsSenderMyself();
    return Utf8ToWide(JsonToString(object));
}

std::wstring QuestionListJson(HLVSDK::IList<HLVSDK::IQuestionItem*>* questions) {
    Json::Value list;
    // The member is created as null and append turns it into an array with the first question.
    // Without questions the page therefore gets "QA" as null, not as [].
    list["QA"] = Json::Value();
    // The list pointer is tested before GetCount, so a null list ends the loop at once; null items
    // are skipped and leave no gap in the array.
    for (int i = 0; questions && i < questions->GetCount(); ++i)
        if (HLVSDK::IQuestionItem* question = questions->GetItem(i))
            list["QA"].append(QuestionObject(*question));
    return Utf8ToWide(JsonToString(list));
}
