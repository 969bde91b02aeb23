#pragma once
// The page functions of `app` by family, each list in its dispatch order, and the lookup the
// bridge dispatches with: the first function of a name wins, so a name listed twice is
// served by its first entry. Functions the script declares but no list holds answer
// undefined. The lists are fixed; safe on every thread.

#include <string>
#include <vector>

#include "browser/BridgeCall.h"

// Windows, pages, meetings and the signed-in user.
const std::vector<PageFunction>& WindowPageFunctions();
// In-meeting control.
const std::vector<PageFunction>& MeetingPageFunctions();
// Questions and answers.
const std::vector<PageFunction>& QuestionPageFunctions();
// IM events, account services and page hand-overs.
const std::vector<PageFunction>& ImPageFunctions();
// Cloud-recording downloads (browser/DownloadPageFunctions.cpp).
const std::vector<PageFunction>& DownloadPageFunctions();

// The function the page's call of `name` runs (the subtitle and timed-process hooks of the
// bridge among them); null when none bears the name.
const PageFunction* FindPageFunction(const std::wstring& name);
