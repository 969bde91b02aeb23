#pragma once
// The main window's meetings under test: the main-window fixture with the backend's meeting
// endpoints (support/MeetingEndpoints.h), the live-streaming API on the test service, a page
// for the participants window that records every page function it is called with, and the
// helpers the meeting tests share: a start or join through the session's pending request,
// the toasts the window shows, the messages it posts itself, the session's three meeting
// records. Everything runs on the thread that plays the main thread.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cef/testing/CefTesting.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "support/MeetingEndpoints.h"
#include "ui/MainWindowFixture.h"
#include "win32/testing/Pump.h"

namespace uitest {

using testsupport::MeetingEndpoints;
namespace fake = HLVSDK::testing;

// The participants page: each page function it knows pushes {"f": name, "a": [arguments]}.
inline const char* const kRecordingPage = R"(<html><head><script>
var calls = [];
function recorder(name) {
    return function () { calls.push({f: name, a: Array.prototype.slice.call(arguments)}); };
}
var names = ['refreshUserStatus', 'receiveChatMsg', 'refreshChatStatus', 'webinarPromptORDeprompt',
    'webinarSomeStatus', 'AttendeeAudioStatusChange', 'LowOrRaiseHandStatusChanged', 'MeetingStatusChange',
    'UserNameChanged', 'QAConnectStatus', 'AddQuestion', 'AddAnswer', 'QuestionStatus', 'UpvoteQuestion',
    'RevokeUpvoteQuestion', 'QARefreshData', 'StartBroadcast', 'closeMeetingControl', 'refreshParticipants'];
for (var i = 0; i < names.length; ++i)
    this[names[i]] = recorder(names[i]);
</script></head><body></body></html>)";

// One page function call the participants page received.
struct PageCall {
    std::string function;
    Json::Value arguments;  // an array
};

// Collects every toast the window shows (each closed at once), in order.
struct Toasts {
    std::vector<std::wstring> texts;
    void Watch(UiDriver& driver) {
        driver.WhenModal(L"AlertWnd", [this, &driver](UiWindow& alert) {
            texts.push_back(alert.Text(L"lbl_msg"));
            PostMessageW(alert.Handle(), WM_TIMER, 1, 0);  // its time is up
            Watch(driver);
        });
    }
};

class MeetingFlowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The live API's base with a trailing "/": its paths are joined without a second one.
        const auto file = home_.Data() / "OrsenTest" / "settings.ini";
        std::string text;
        {
            std::ifstream in(file);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string section = "[Endpoints]\n";
        text.insert(
            text.find(section) + section.size(),
            "LiveApiBaseUrl = " + service_.BaseUrl() + std::string(MeetingEndpoints::kLivePrefix + 1) + "\n");
        std::ofstream(file, std::ios::trunc) << text;
        settings::Reload();
        service_.On("GET", "/win/control", testsupport::Reply::Text(kRecordingPage));
        service_.On("GET", "/win/webinar", testsupport::Reply::Text(kRecordingPage));
    }

    // A meeting to join: number, backend id, the rest empty.
    static JoinMeetingInfo Meeting(int64_t number, const std::wstring& id) {
        JoinMeetingInfo meeting;
        meeting.MeetingNo = number;
        meeting.MeetingId = id;
        meeting.MeetingType = 0;
        meeting.StartFlag = 1;
        return meeting;
    }

    // The request becomes the session's pending one and the window is asked to join it.
    static bool RequestJoin(MainSession& main, const JoinMeetingInfo& meeting) {
        if (!gdata::GlobalData::getInstance().tryBeginPendingRequest(meeting))
            return false;
        PostMessageW(main.Handle(), WM_JOIN_MEETING, 0, 0);
        return true;
    }

    static bool EngineInMeeting() {
        CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
        return meetings != nullptr && meetings->GetMeetingStatus() == 3;
    }

    static JoinMeetingInfo Pending() { return gdata::GlobalData::getInstance().getJoinMeetingInfo2(); }
    static JoinMeetingInfo Current() { return gdata::GlobalData::getInstance().getCurrentMeetingInfo(); }
    static JoinMeetingInfo Waiting() { return gdata::GlobalData::getInstance().getJoinMeetingInfo(); }

    // Joins `meeting` and waits until the window made it the current meeting.
    static bool EnterMeeting(MainSession& main, const JoinMeetingInfo& meeting) {
        return main.Until([&] { return main.SignedIn(); }) && RequestJoin(main, meeting) &&
               main.Until([&] { return EngineInMeeting() && Current().MeetingNo == meeting.MeetingNo; });
    }

    // The meeting ends (the engine's status 7 with `reason`) and the window has cleaned up.
    static bool EndMeeting(MainSession& main, int reason = 0) {
        fake::RaiseMeetingStatus(7, reason);
        return main.Until([] { return !EngineInMeeting() && !Current().namesMeeting(); });
    }

    // Pumps until the window has `message` in its queue (checked before each message is
    // handled, so it is seen before its handler runs).
    static bool UntilQueued(MainSession& main, UINT message, std::chrono::milliseconds bound = 5s) {
        return win32::testing::PumpUntil([&] { return Queued(main.Handle(), message); }, bound);
    }
    // Takes `message` out of the window's queue; its parameters, or false when it is not there.
    static bool TakeQueued(MainSession& main, UINT message, MSG& taken) {
        return PeekMessageW(&taken, main.Handle(), message, message, PM_REMOVE) != FALSE;
    }

    // Lets the window's backend requests finish and their replies reach the window: the reply
    // steps they posted have run; then a brief pump for anything those posted in turn.
    static void Settle(MainSession& main) {
        net::WaitForIdleRequests(10s);
        main.Until([&] { return !Queued(main.Handle(), WM_FRAME_APPLY_REPLY); });
        main.Until([] { return false; }, 100ms);
    }

    // The browser of the open participants window, once its page has loaded; 0 before.
    static int ParticipantsBrowser() {
        for (int id : cef::testing::OpenBrowserIds()) {
            CefRefPtr<CefBrowser> browser = cef::testing::FindBrowser(id);
            // A closed window's browser may still be going away: only a live window's counts.
            HWND window = gdata::GlobalData::getInstance().getBrowserWindow(id);
            if (!browser || window == nullptr || !IsWindow(window))
                continue;
            const std::wstring url = browser->GetMainFrame()->GetURL().ToWString();
            if (url.find(L"win/control") == std::wstring::npos &&
                url.find(L"win/webinar") == std::wstring::npos)
                continue;
            CefRefPtr<CefV8Value> ready = cef::testing::Evaluate(id, "typeof calls");
            if (ready && ready->IsString() && ready->GetStringValue().ToString() == "object")
                return id;
        }
        return 0;
    }

    // Opens the participants window as the engine's invite button does and waits for its page.
    static int OpenParticipants(MainSession& main) {
        main.frame.onInviteBtnClicked();
        int browser = 0;
        main.Until([&] { return (browser = ParticipantsBrowser()) != 0; });
        return browser;
    }

    static std::vector<PageCall> PageCalls(int browser) {
        std::vector<PageCall> calls;
        CefRefPtr<CefV8Value> text = cef::testing::Evaluate(browser, "JSON.stringify(calls)");
        if (!text || !text->IsString())
            return calls;
        Json::Value parsed;
        Json::CharReaderBuilder builder;
        std::string errors;
        const std::string json = text->GetStringValue().ToString();
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(json.data(), json.data() + json.size(), &parsed, &errors))
            return calls;
        for (const Json::Value& call : parsed)
            calls.push_back({call["f"].asString(), call["a"]});
        return calls;
    }

    // The calls of `function`, in order, once at least `count` arrived (fewer after the wait).
    static std::vector<PageCall> CallsOf(MainSession& main, int browser, const std::string& function,
                                         size_t count = 1) {
        std::vector<PageCall> found;
        main.Until([&] {
            found.clear();
            for (PageCall& call : PageCalls(browser))
                if (call.function == function)
                    found.push_back(std::move(call));
            return found.size() >= count;
        });
        return found;
    }

    testsupport::MeetingEndpoints meetings_{service_};
};

}  // namespace uitest
