#pragma once
// The engine's questions and answers as the in-meeting page reads them: compact JSON text,
// members ordered by name, texts as UTF-8, a text member only where the engine gives one.
// A list is {"QA": [question, ...]}, {"QA":null} when empty or missing; a missing question
// or answer is empty text. Call on the thread that may read the engine's items.

#include <string>

#include "meetingsdk/QAController.h"

std::wstring QuestionJson(HLVSDK::IQuestionItem* question);
std::wstring AnswerJson(HLVSDK::IAnswerItem* answer);
std::wstring QuestionListJson(HLVSDK::IList<HLVSDK::IQuestionItem*>* questions);
