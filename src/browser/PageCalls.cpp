/*
 * Turns a window message into the script text of one page function call. PageCallFor picks the
 * function and hands the parameters to small builders, which adopt a pointer payload in a
 * unique_ptr and quote its text. Building a script therefore consumes the message: the same
 * parameters must not be passed in a second time. The drop functions rely on this and build a call
 * just to throw it away, while the caller that keeps the PageCall has to run it.
 */
#include "browser/PageCalls.h"

#include <json/value.h>

#include <memory>

#include "cef/String.h"
#include "core/GlobalData.h"
#include "core/JsStringLiteral.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "win32/Message.h"

namespace {

// name('text')
std::wstring QuotedCall(const wchar_t* name, const std::wstring& text) {
    return std::wstring(name) + L"(" + QuoteJsString(text) + L")";
}

// name(a, b) or name(a,b): the numbers as decimal text.
std::wstring NumberCall(const wchar_t* name, std::initializer_list<long long> numbers,
                        const wchar_t* separator) {
    std::wstring script = std::wstring(name) + L"(";
    bool first = true;
    // The separator goes before each number but the first: 3 and 1 with ", " give name(3, 1), and
    // a single number gives name(3).
    for (long long number : numbers) {
        if (!first)
            script += separator;
        script += std::to_wstring(number);
        first = false;
    }
    return script + L")";
}

// Narrows a message parameter to its low 32 bits, so a negative int that was widened for the
// message comes back with its sign: -1 stays -1. The explicit cast is also what lets the value
// stand in the braced list of NumberCall, where an implicit narrowing would not compile.
int Int(uintptr_t value) {
    return static_cast<int>(value);
}

// Owns the Json::Value from the first line on, so both returns free it. The page receives the JSON
// as one quoted string argument, not as an object literal, and has to parse it itself.
std::optional<PageCall> JsonCall(const wchar_t* name, WPARAM wParam) {
    std::unique_ptr<Json::Value> json(reinterpret_cast<Json::Value*>(wParam));
    if (!json)
        return std::nullopt;
    return PageCall{QuotedCall(name, AnsiToWide(JsonToString(*json)))};
}

// The payload is a heap std::wstring, whichever parameter carried it. `direct` is passed through
// from the table, because some text calls run directly and others go through the window's runner.
std::optional<PageCall> TextCall(const wchar_t* name, WPARAM payload, bool direct) {
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(payload));
    if (!text)
        return std::nullopt;
    return PageCall{QuotedCall(name, *text), direct};
}

// name('id', n): a question's id with a number, run directly.
std::optional<PageCall> QuestionCall(const wchar_t* name, WPARAM wParam, int number) {
    std::unique_ptr<std::wstring> id(reinterpret_cast<std::wstring*>(wParam));
    if (!id)
        return std::nullopt;
    return PageCall{std::wstring(name) + L"(" + QuoteJsString(*id) + L", " + std::to_wstring(number) + L")",
                    true};
}

}  // namespace

std::optional<PageCall> PageCallFor(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_WEB_REFRESH_PARTICIPANTS:
            return PageCall{L"refreshParticipants()"};
        case WM_WEB_REFRESH_USER_STATUS:
            return JsonCall(L"refreshUserStatus", wParam);
        case WM_WEB_CHAT_MESSAGE:
            return JsonCall(L"receiveChatMsg", wParam);
        case WM_WEB_CHAT_STATUS:
            return JsonCall(L"refreshChatStatus", wParam);
        case WM_WEB_WEBINAR_PROMPT:
            return PageCall{NumberCall(L"webinarPromptORDeprompt", {Int(wParam), Int(lParam)}, L", ")};
        case WM_WEB_WEBINAR_STATUS:
            return PageCall{NumberCall(L"webinarSomeStatus", {Int(wParam)}, L", ")};
        case WM_WEB_ATTENDEE_AUDIO_STATUS:
            return JsonCall(L"AttendeeAudioStatusChange", wParam);
        case WM_WEB_RAISE_HAND_STATUS:
            return JsonCall(L"LowOrRaiseHandStatusChanged", wParam);
        case WM_WEB_RECORD_PRIVILEGE:
            // The parameters swap places here: lParam becomes the first argument and wParam,
            // reduced to 0 or 1, the second. With wParam 5 and lParam 2 the script is
            // MeetingStatusChange(2,1). Two other messages call the same page function with their
            // own arguments.
            return PageCall{NumberCall(L"MeetingStatusChange", {Int(lParam), wParam != 0 ? 1 : 0}, L",")};
        // Here the heap text travels in lParam and the number in wParam, the reverse of the other
        // text messages. The number is printed as unsigned, so an id with its top bit set does not
        // turn negative.
        case WM_WEB_USER_NAME_CHANGED: {
            std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(lParam));
            if (!name)
                return std::nullopt;
            return PageCall{L"UserNameChanged(" + std::to_wstring(static_cast<unsigned>(wParam)) + L", " +
                                QuoteJsString(*name) + L")",
                            true};
        }
        case WM_WEB_REFRESH_VOICE_MEETING:
            return TextCall(L"RefushVoiceMeeting", wParam, true);
        case WM_WEB_QA_CONNECT_STATUS:
            return PageCall{NumberCall(L"QAConnectStatus", {Int(wParam)}, L", "), true};
        case WM_WEB_QA_ADD_QUESTION:
            return TextCall(L"AddQuestion", wParam, true);
        case WM_WEB_QA_ADD_ANSWER:
            return TextCall(L"AddAnswer", wParam, true);
        case WM_WEB_QA_QUESTION_STATUS:
            return QuestionCall(L"QuestionStatus", wParam, Int(lParam));
        case WM_WEB_QA_UPVOTE:
            return QuestionCall(L"UpvoteQuestion", wParam, lParam != 0 ? 1 : 0);
        case WM_WEB_QA_REVOKE_UPVOTE:
            return QuestionCall(L"RevokeUpvoteQuestion", wParam, lParam != 0 ? 1 : 0);
        case WM_WEB_QA_MEETING_STATUS:
            return PageCall{NumberCall(L"MeetingStatusChange", {Int(wParam), Int(lParam)}, L",")};
        case WM_WEB_QA_REFRESH:
            return PageCall{L"QARefreshData()"};
        case WM_WEB_MEETING_STATUS:
            return PageCall{NumberCall(L"MeetingStatusChange", {Int(wParam)}, L",")};
        // The message's own parameters are ignored; the flag is read from the session when the
        // message is handled, so it shows the state of that moment, not of the posting.
        case WM_WEB_BROADCAST_STATUS:
            return PageCall{NumberCall(L"StartBroadcast",
                                       {gdata::GlobalData::getInstance().getLiveStreaming() ? 1 : 0}, L",")};
        case WM_WEB_SIGN_IN_LIST:
            return TextCall(L"RefreshSignInList", wParam, false);
        case WM_WEB_SIGN_IN_STATUS:
            return TextCall(L"RefreshSignInStatus", wParam, false);
        case WM_WEB_USER_JOIN:
            return TextCall(L"userJoinHandler", wParam, false);
        // Parameters of a message without a case are left untouched. A new message that carries a
        // heap payload needs a case above, or neither handling nor dropping it frees the payload.
        default:
            return std::nullopt;
    }
}

// The two load messages carry a CefString in lParam and have no entry in the table, so they are
// freed here; deleting null does nothing. For the rest, the discarded PageCall leaves the payload
// freed by its builder.
void DropPageMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WEB_LOAD_END || message == WM_WEB_LOAD_URL)
        delete reinterpret_cast<CefString*>(lParam);
    else
        PageCallFor(message, wParam, lParam);
}

// The filter takes the ids from WM_WEB_LOAD_END to WM_WEB_USER_JOIN, both included, so these two
// must remain the lowest and highest page messages. PeekMessageW sees only the calling thread's
// queue, hence this must run on the thread that owns the window.
void DropQueuedPageMessages(HWND window) {
    MSG queued;
    while (PeekMessageW(&queued, window, WM_WEB_LOAD_END, WM_WEB_USER_JOIN, PM_REMOVE))
        DropPageMessage(queued.message, queued.wParam, queued.lParam);
}

std::wstring CloseMeetingControlScript(const std::wstring& meetingId) {
    return QuotedCall(L"closeMeetingControl", meetingId);
}
