// Page functions for questions and answers: the in-meeting page asks, comments, answers and
// manages questions through the engine's Q&A controller and reads them back as JSON.
// Types 1 to 4 (5 for lists and settings) pick among the engine's operations of a kind.

#include <json/value.h>

#include "browser/PageFunctions.h"
#include "browser/QuestionJson.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Text.h"
#include "meeting/MeetingServiceMgr.h"

namespace {

using HLVSDK::IMeetingQAController;

// Carries the page's question-and-answer requests to the engine and turns engine items into JSON.
// QuestionPageFunctions maps page names to handlers, which look the controller up anew through
// Questions() and refuse the call when it is null. Operations, counts and setting reads answer
// false on refusal, while GetQuestionList, GetQuestion and GetAnswer leave the page with
// undefined. Engine calls run on the calling thread, and Succeeded reduces their error codes to a
// boolean. QuestionSetting is the exception: it needs no controller and posts to the main window.
IMeetingQAController* Questions() {
    CMeetingServiceMgr* meeting = gdata::GlobalData::getInstance().getMeetingServiceMgr();
    return meeting ? meeting->GetQAController() : nullptr;
}

// Text arguments count only as strings (others read as empty text); flags only as
// booleans and types only as integers, else the call is refused.
std::wstring TextAt(BridgeCall& call, size_t index) {
    return pagearg::Text(call.At(index));
}

bool Succeeded(BridgeCall& call, HLVSDK::SDKError result) {
    return call.Answer(result == HLVSDK::SDKERR_OK);
}

bool AddQuestion(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    // The kind of At(1) is tested after the count, so the argument is known to exist, and before
    // GetBoolValue, so a number or text is not read as a flag.
    if (call.Count() != 2 || !qa || !call.At(1)->IsBool())
        return call.Answer(false);
    // The temporary string behind c_str() lives until AddQuestion has returned.
    return Succeeded(call, qa->AddQuestion(TextAt(call, 0).c_str(), call.At(1)->GetBoolValue()));
}

bool CommentQuestion(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 2 || !qa)
        return call.Answer(false);
    return Succeeded(call, qa->CommentQuestion(TextAt(call, 0).c_str(), TextAt(call, 1).c_str()));
}

// The flag true answers privately.
bool AnswerQuestion(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 3 || !qa || !call.At(2)->IsBool())
        return call.Answer(false);
    const std::wstring question = TextAt(call, 0);
    const std::wstring text = TextAt(call, 1);
    const bool privately = call.At(2)->GetBoolValue();
    LOGI << "AnswerQuestion << " << question << ", content " << text << ", type " << privately;
    return Succeeded(call, privately ? qa->AnswerQuestionPrivate(question.c_str(), text.c_str())
                                     : qa->AnswerQuestionPublic(question.c_str(), text.c_str()));
}

bool QuestionControl(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 2 || !qa || !call.At(1)->IsInt())
        return call.Answer(false);
    const std::wstring question = TextAt(call, 0);
    // The types form pairs: 2 reopens what 1 dismisses, and 4 ends what 3 starts. An unlisted type
    // such as 5 answers false without an engine call.
    switch (call.At(1)->GetIntValue()) {
        case 1:
            return Succeeded(call, qa->DismissQuestion(question.c_str()));
        case 2:
            return Succeeded(call, qa->ReopenQuestion(question.c_str()));
        case 3:
            return Succeeded(call, qa->StartLiving(question.c_str()));
        case 4:
            return Succeeded(call, qa->EndLiving(question.c_str()));
        default:
            return call.Answer(false);
    }
}

bool GetQuestionCount(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 1 || !qa || !call.At(0)->IsInt())
        return call.Answer(false);
    switch (call.At(0)->GetIntValue()) {
        case 1:
            return call.Answer(static_cast<int32_t>(qa->GetAllQuestionCount()));
        case 2:
            return call.Answer(static_cast<int32_t>(qa->GetMyQuestionCount()));
        case 3:
            return call.Answer(static_cast<int32_t>(qa->GetOpenQuestionCount()));
        case 4:
            return call.Answer(static_cast<int32_t>(qa->GetDismissedQuestionCount()));
        default:
            // An unknown type, say 5, counts as 0, whereas a refused call answers false above, so
            // the page can tell them apart by kind. The cast selects the integer form of Answer.
            return call.Answer(static_cast<int32_t>(0));
    }
}

bool GetQuestionList(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 1 || !qa || !call.At(0)->IsInt())
        return true;
    HLVSDK::IList<HLVSDK::IQuestionItem*>* list = nullptr;
    switch (call.At(0)->GetIntValue()) {
        case 1:
            list = qa->GetAllQuestionList();
            break;
        case 2:
            list = qa->GetMyQuestionList();
            break;
        case 3:
            list = qa->GetOpenQuestionList();
            break;
        case 4:
            list = qa->GetDismissedQuestionList();
            break;
        case 5:
            list = qa->GetAnsweredQuestionList();
            break;
        default:
            // A type such as 6 gives empty text. That differs from a null list of a known type,
            // which QuestionListJson turns into {"QA":null}.
            return call.Answer(std::wstring());
    }
    // The items are turned into text before the call ends, so the page holds no engine pointers.
    return call.Answer(QuestionListJson(list));
}

bool GetQuestion(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 1 || !qa)
        return true;
    const std::wstring id = TextAt(call, 0);
    LOGI << "getquestion id = " << id;
    // When the engine returns null the page gets empty text, which is not valid JSON, so it must
    // test for that before parsing.
    return call.Answer(QuestionJson(qa->GetQuestion(id.c_str())));
}

bool GetAnswer(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 1 || !qa)
        return true;
    return call.Answer(AnswerJson(qa->GetAnswer(TextAt(call, 0).c_str())));
}

bool GetQuestionSettingValue(BridgeCall& call) {
    IMeetingQAController* qa = Questions();
    if (call.Count() != 1 || !qa || !call.At(0)->IsInt())
        return call.Answer(false);
    const int32_t type = call.At(0)->GetIntValue();
    bool value = false;
    switch (type) {
        case 1:
            value = qa->IsQAEnabled();
            break;
        case 2:
            value = qa->IsAskQuestionAnonymouslyEnabled();
            break;
        case 3:
            value = qa->IsAttendeeCanViewAllQuestions();
            break;
        case 4:
            value = qa->IsVoteupEnabled();
            break;
        case 5:
            value = qa->IsCommentEnabled();
            break;
        default:
            // This is the same false as for a disabled setting, so the answer alone does not
            // reveal an unknown type; only known types reach the log record below.
            return call.Answer(false);
    }
    LOGI << "GetQuestionSettingValue type : " << type << ", ret: " << value;
    return call.Answer(value);
}

// The main window changes the setting; the page is answered false in any case.
bool QuestionSetting(BridgeCall& call) {
    // The message swaps the argument order: (true, 3) arrives as wParam 3 and lParam 1. The type
    // is not range-checked here. As the answer does not show the outcome, the page can read known
    // settings back through GetQuestionSettingValue.
    if (call.Count() == 2 && call.At(0)->IsBool() && call.At(1)->IsInt())
        pagemsg::Post(WM_UI_QA_SETTING, static_cast<WPARAM>(call.At(1)->GetIntValue()),
                      call.At(0)->GetBoolValue() ? 1 : 0);
    return call.Answer(false);
}

}  // namespace

const std::vector<PageFunction>& QuestionPageFunctions() {
    // Built on the first call and kept until the process ends, so callers may hold the returned
    // reference.
    static const std::vector<PageFunction> functions = {
        {L"AddQuestion", AddQuestion},         {L"GetQuestionList", GetQuestionList},
        {L"CommentQuestion", CommentQuestion}, {L"AnswerQuestion", AnswerQuestion},
        {L"QuestionControl", QuestionControl}, {L"GetQuestionCount", GetQuestionCount},
        {L"QuestionSetting", QuestionSetting}, {L"GetQuestionSettingValue", GetQuestionSettingValue},
        {L"GetQuestion", GetQuestion},         {L"GetAnswer", GetAnswer},
    };
    return functions;
}
