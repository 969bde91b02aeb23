// The popup web window against a page that records every call of its functions: each page
// message runs its function with the arguments escaped (so the page gets exactly the text),
// every heap payload is freed (also without a web control), and closing tells the page and
// forgets the browser.

#include <Poco/URI.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "browser/BrowserFixture.h"
#include "browser/WebBorwerWnd.h"
#include "core/GlobalData.h"
#include "core/Text.h"
#include "duilib/testing/UiDriver.h"
#include "win32/WindowPlacement.h"

// The pointers this thread's deletes freed while a test watches: how a test sees that a
// handler freed its payload.
namespace {
thread_local bool t_watchDeletes = false;  // only the test's own thread is watched
int g_deletedCount = 0;
void* g_deleted[256];
}  // namespace

// Allocation and release both through malloc, so the two replacements always pair up.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

namespace {
void Release(void* pointer) {
    if (pointer && t_watchDeletes) {
        const int slot = g_deletedCount++;
        if (slot < 256)
            g_deleted[slot] = pointer;
    }
    std::free(pointer);
}
}  // namespace

void operator delete(void* pointer) noexcept {
    Release(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}

namespace {

const auto* const kHome = ::testing::AddGlobalTestEnvironment(new browsertest::BrowserHome);

constexpr DWORD kDialogStyle = 0x96C80000;

// Runs `work` and tells whether each of `payloads` was freed during it.
std::vector<bool> FreedDuring(const std::function<void()>& work, const std::vector<const void*>& payloads) {
    g_deletedCount = 0;
    t_watchDeletes = true;
    work();
    t_watchDeletes = false;
    std::vector<bool> freed;
    for (const void* payload : payloads)
        freed.push_back(std::find(g_deleted, g_deleted + std::min(g_deletedCount, 256), payload) !=
                        g_deleted + std::min(g_deletedCount, 256));
    return freed;
}

// Sends the message and tells whether `payload` was freed during it.
bool FreedWhileHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const void* payload) {
    return FreedDuring([&] { SendMessageW(window, message, wParam, lParam); }, {payload})[0];
}

const char* const kPageFunctions[] = {"refreshParticipants",
                                      "refreshUserStatus",
                                      "receiveChatMsg",
                                      "refreshChatStatus",
                                      "webinarPromptORDeprompt",
                                      "webinarSomeStatus",
                                      "AttendeeAudioStatusChange",
                                      "LowOrRaiseHandStatusChanged",
                                      "MeetingStatusChange",
                                      "UserNameChanged",
                                      "RefushVoiceMeeting",
                                      "QAConnectStatus",
                                      "AddQuestion",
                                      "AddAnswer",
                                      "QuestionStatus",
                                      "UpvoteQuestion",
                                      "RevokeUpvoteQuestion",
                                      "QARefreshData",
                                      "StartBroadcast",
                                      "RefreshSignInList",
                                      "RefreshSignInStatus",
                                      "userJoinHandler",
                                      "closeMeetingControl"};

// A web window without a browser control.
class BareWebWindow : public CWebBorwerWnd {
public:
    BareWebWindow() : CWebBorwerWnd("https://127.0.0.1:1/none.html", L"bare", nullptr) {}
    std::wstring GetSkinFile() override { return L"AlertWnd.xml"; }
};

class WebWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> functions(std::begin(kPageFunctions), std::end(kPageFunctions));
        pages_.AddRecorder("/meeting.html", functions, "<script>console.log('ready');</script>");
    }
    void TearDown() override {
        gdata::GlobalData::getInstance().setLiveStreaming(false);
        gdata::GlobalData::getInstance().resetCurrentMeetingInfo();
    }

    // Opens the window on the page and waits until the page is there.
    void Open(CWebBorwerWnd& window) {
        ASSERT_NE(window.Create(nullptr, L"Participants", kDialogStyle, WS_EX_WINDOWEDGE), nullptr);
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return window.GetBrowserId() > 0; }));
        ASSERT_TRUE(win32::testing::PumpUntil([&] {
            auto lines = cef::testing::ConsoleTexts(window.GetBrowserId());
            return std::find(lines.begin(), lines.end(), L"ready") != lines.end();
        }));
    }

    // The arguments of the page's calls of `function` so far.
    std::vector<Json::Value> Calls(const CWebBorwerWnd& window, const std::string& function) {
        return browsertest::RecordedCalls(window.GetBrowserId(), function);
    }

    testsupport::TestService service_{testsupport::TestService::Https};
    testsupport::PagesEndpoint pages_{service_};
};

Json::Value Args(std::initializer_list<Json::Value> values) {
    Json::Value args(Json::arrayValue);
    for (const Json::Value& value : values)
        args.append(value);
    return args;
}

TEST_F(WebWindowTest, EveryMessageCallsItsPageFunctionWithTheTextUnchanged) {
    CWebBorwerWnd window(pages_.Url("/meeting.html"), L"参会人", nullptr);
    Open(window);
    DuiLib::testing::UiWindow ui(window.GetHWND());
    EXPECT_EQ(ui.ClassName(), L"WebBorwer");
    EXPECT_EQ(ui.Text(L"lbl_name"), L"参会人");
    EXPECT_EQ(gdata::GlobalData::getInstance().getBrowserWindow(window.GetBrowserId()), window.GetHWND());

    const std::wstring name = L"O'Brien \\ \"Jr\"\nline\r\u2028sep\u2029 张";
    const std::string utf8Name = WideToUtf8(name);
    Json::Value status;
    status["name"] = utf8Name;
    status["muted"] = true;
    const std::string statusText = JsonToString(status);
    auto json = [&] { return reinterpret_cast<WPARAM>(new Json::Value(status)); };
    auto text = [&](const std::wstring& value) { return reinterpret_cast<WPARAM>(new std::wstring(value)); };
    struct Case {
        UINT message;
        std::function<WPARAM()> wParam;
        std::function<LPARAM()> lParam;
        std::string function;
        Json::Value args;
    };
    auto none = [] { return 0; };
    auto number = [](intptr_t n) { return [n] { return n; }; };
    const std::vector<Case> cases = {
        {WM_WEB_REFRESH_PARTICIPANTS, none, none, "refreshParticipants", Args({})},
        {WM_WEB_REFRESH_USER_STATUS, json, none, "refreshUserStatus", Args({statusText})},
        {WM_WEB_CHAT_MESSAGE, json, none, "receiveChatMsg", Args({statusText})},
        {WM_WEB_CHAT_STATUS, json, none, "refreshChatStatus", Args({statusText})},
        {WM_WEB_WEBINAR_PROMPT, number(3), number(-1), "webinarPromptORDeprompt", Args({3, -1})},
        {WM_WEB_WEBINAR_STATUS, number(2), none, "webinarSomeStatus", Args({2})},
        {WM_WEB_ATTENDEE_AUDIO_STATUS, json, none, "AttendeeAudioStatusChange", Args({statusText})},
        {WM_WEB_RAISE_HAND_STATUS, json, none, "LowOrRaiseHandStatusChanged", Args({statusText})},
        {WM_WEB_RECORD_PRIVILEGE, number(5), number(3), "MeetingStatusChange", Args({3, 1})},
        {WM_WEB_USER_NAME_CHANGED, number(16778240), [&] { return static_cast<LPARAM>(text(name)); },
         "UserNameChanged", Args({16778240, utf8Name})},
        {WM_WEB_REFRESH_VOICE_MEETING, [&] { return text(name); }, none, "RefushVoiceMeeting",
         Args({utf8Name})},
        {WM_WEB_QA_CONNECT_STATUS, number(1), none, "QAConnectStatus", Args({1})},
        {WM_WEB_QA_ADD_QUESTION, [&] { return text(L"q'1"); }, none, "AddQuestion", Args({"q'1"})},
        {WM_WEB_QA_ADD_ANSWER, [&] { return text(L"q\\2"); }, none, "AddAnswer", Args({"q\\2"})},
        {WM_WEB_QA_QUESTION_STATUS, [&] { return text(L"q3"); }, number(4), "QuestionStatus",
         Args({"q3", 4})},
        {WM_WEB_QA_UPVOTE, [&] { return text(L"q4"); }, number(7), "UpvoteQuestion", Args({"q4", 1})},
        {WM_WEB_QA_REVOKE_UPVOTE, [&] { return text(L"q5"); }, number(0), "RevokeUpvoteQuestion",
         Args({"q5", 0})},
        {WM_WEB_QA_MEETING_STATUS, number(9), number(2), "MeetingStatusChange", Args({9, 2})},
        {WM_WEB_QA_REFRESH, none, none, "QARefreshData", Args({})},
        {WM_WEB_MEETING_STATUS, number(7), none, "MeetingStatusChange", Args({7})},
        {WM_WEB_BROADCAST_STATUS, none, none, "StartBroadcast", Args({0})},
        {WM_WEB_SIGN_IN_LIST, [&] { return text(name); }, none, "RefreshSignInList", Args({utf8Name})},
        {WM_WEB_SIGN_IN_STATUS, [&] { return text(name); }, none, "RefreshSignInStatus", Args({utf8Name})},
        {WM_WEB_USER_JOIN, [&] { return text(name); }, none, "userJoinHandler", Args({utf8Name})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function + " " + std::to_string(c.message));
        const size_t before = Calls(window, c.function).size();
        PostMessageW(window.GetHWND(), c.message, c.wParam(), c.lParam());
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return Calls(window, c.function).size() > before; }));
        EXPECT_EQ(Calls(window, c.function).back(), c.args);
    }
    gdata::GlobalData::getInstance().setLiveStreaming(true);
    PostMessageW(window.GetHWND(), WM_WEB_BROADCAST_STATUS, 0, 0);
    ASSERT_TRUE(win32::testing::PumpUntil([&] { return Calls(window, "StartBroadcast").size() == 2; }));
    EXPECT_EQ(Calls(window, "StartBroadcast").back(), Args({1}));

    const std::string log = browsertest::BrowserHome::LogText();
    EXPECT_NE(log.find(" run js UserNameChanged\n"), std::string::npos);
    EXPECT_NE(log.find(" run js refreshParticipants\n"), std::string::npos);
    for (size_t at = log.find(" run js "); at != std::string::npos; at = log.find(" run js ", at + 1))
        EXPECT_EQ(log.substr(at, log.find('\n', at) - at).find('('), std::string::npos)
            << "only the function's name is logged";
    DestroyWindow(window.GetHWND());
}

TEST_F(WebWindowTest, MessagesWithoutTheirPayloadRunNothingAndEveryPayloadIsFreed) {
    CWebBorwerWnd window(pages_.Url("/meeting.html"), L"t", nullptr);
    Open(window);
    BareWebWindow bare;
    ASSERT_NE(bare.Create(nullptr, L"bare", kDialogStyle, WS_EX_WINDOWEDGE), nullptr);

    const size_t scripts = cef::testing::ExecutedScripts(window.GetBrowserId()).size();
    SendMessageW(window.GetHWND(), WM_WEB_REFRESH_USER_STATUS, 0, 0);
    SendMessageW(window.GetHWND(), WM_WEB_USER_NAME_CHANGED, 3, 0);
    EXPECT_EQ(cef::testing::ExecutedScripts(window.GetBrowserId()).size(), scripts) << "nothing to call with";

    for (HWND target : {window.GetHWND(), bare.GetHWND()}) {
        SCOPED_TRACE(target == bare.GetHWND() ? "without a web control" : "with a web control");
        for (UINT message : {WM_WEB_REFRESH_USER_STATUS, WM_WEB_CHAT_MESSAGE, WM_WEB_CHAT_STATUS,
                             WM_WEB_ATTENDEE_AUDIO_STATUS, WM_WEB_RAISE_HAND_STATUS}) {
            auto* payload = new Json::Value("x");
            EXPECT_TRUE(FreedWhileHandling(target, message, reinterpret_cast<WPARAM>(payload), 0, payload))
                << message;
        }
        for (UINT message : {WM_WEB_REFRESH_VOICE_MEETING, WM_WEB_QA_ADD_QUESTION, WM_WEB_QA_ADD_ANSWER,
                             WM_WEB_QA_QUESTION_STATUS, WM_WEB_QA_UPVOTE, WM_WEB_QA_REVOKE_UPVOTE,
                             WM_WEB_SIGN_IN_LIST, WM_WEB_SIGN_IN_STATUS, WM_WEB_USER_JOIN}) {
            auto* payload = new std::wstring(L"a text long enough to live on the heap, not in place");
            EXPECT_TRUE(FreedWhileHandling(target, message, reinterpret_cast<WPARAM>(payload), 1, payload))
                << message;
        }
        auto* name = new std::wstring(L"a name long enough to live on the heap, not in place");
        EXPECT_TRUE(
            FreedWhileHandling(target, WM_WEB_USER_NAME_CHANGED, 7, reinterpret_cast<LPARAM>(name), name));
        for (UINT message : {WM_WEB_LOAD_END, WM_WEB_LOAD_URL}) {
            auto* url = new CefString(L"about:blank");
            EXPECT_TRUE(FreedWhileHandling(target, message, 12345, reinterpret_cast<LPARAM>(url), url))
                << message;
        }
    }
    DestroyWindow(bare.GetHWND());
    DestroyWindow(window.GetHWND());
}

TEST_F(WebWindowTest, PageMessagesStillQueuedWhenTheWindowGoesAreFreedWithIt) {
    CWebBorwerWnd window(pages_.Url("/meeting.html"), L"t", nullptr);
    Open(window);
    auto* url = new CefString(L"https://portal.example/a-page-address-long-enough");
    auto* status = new Json::Value("x");
    auto* name = new std::wstring(L"a name long enough to live on the heap, not in place");
    ASSERT_TRUE(PostMessageW(window.GetHWND(), WM_WEB_LOAD_END, 1, reinterpret_cast<LPARAM>(url)));
    ASSERT_TRUE(
        PostMessageW(window.GetHWND(), WM_WEB_REFRESH_USER_STATUS, reinterpret_cast<WPARAM>(status), 0));
    ASSERT_TRUE(PostMessageW(window.GetHWND(), WM_WEB_USER_NAME_CHANGED, 2, reinterpret_cast<LPARAM>(name)));
    EXPECT_EQ(FreedDuring([&] { DestroyWindow(window.GetHWND()); }, {url, status, name}),
              (std::vector<bool>{true, true, true}));
}

TEST_F(WebWindowTest, ALoadEndFromAnyBrowserLaysThePageOnItsControlAgain) {
    CWebBorwerWnd window(pages_.Url("/meeting.html"), L"t", nullptr);
    Open(window);
    HWND page = cef::testing::FindBrowser(window.GetBrowserId())->GetHost()->GetWindowHandle();
    MoveWindow(page, 0, 0, 5, 5, FALSE);
    SendMessageW(window.GetHWND(), WM_WEB_LOAD_END, 424242, reinterpret_cast<LPARAM>(new CefString(L"x")));
    RECT rc;
    GetWindowRect(page, &rc);
    EXPECT_GT(rc.right - rc.left, 5) << "back on the control's rectangle";
    DestroyWindow(window.GetHWND());
}

TEST_F(WebWindowTest, ClosingTellsThePageWhichMeetingAndForgetsOnlyTheLatestBrowser) {
    struct Case {
        std::wstring meetingId;
        std::string argument;
    };
    for (const Case& c : {Case{L"", ""}, Case{L"8'12", "8'12"}}) {
        gdata::GlobalData::getInstance().updateCurrentMeetingInfo(
            [&](JoinMeetingInfo& m) { m.MeetingId = c.meetingId; });
        CWebBorwerWnd window(pages_.Url("/meeting.html"), L"t", nullptr);
        Open(window);
        const int page = window.GetBrowserId();
        SendMessageW(window.GetHWND(), WM_WEB_BROWSER_CREATED, 999, 0);  // as the DevTools' would be
        EXPECT_EQ(window.GetBrowserId(), 999);
        HWND hwnd = window.GetHWND();
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return !IsWindow(hwnd); }));
        auto scripts = cef::testing::ExecutedScripts(page);
        ASSERT_FALSE(scripts.empty());
        EXPECT_EQ(scripts.back().code.rfind(L"closeMeetingControl(", 0), 0u);
        auto heard = [&] { return browsertest::RecordedCalls(page, "closeMeetingControl"); };
        ASSERT_TRUE(win32::testing::PumpUntil([&] { return !heard().empty(); }))
            << "the page heard it before its browser closed";
        EXPECT_EQ(heard().back(), Args({c.argument}));
        EXPECT_EQ(gdata::GlobalData::getInstance().getBrowserWindow(999), nullptr);
        EXPECT_EQ(gdata::GlobalData::getInstance().getBrowserWindow(page), hwnd) << "only the newer one goes";
        gdata::GlobalData::getInstance().removeBrowserWindow(page);
    }
}

TEST_F(WebWindowTest, TheAddressIsUtf8ForEveryCaller) {
    pages_.Add("/who.html", "<script>console.log('ready');</script>");
    CWebBorwerWnd window(pages_.Url("/who.html") + "?who=\xE5\xBC\xA0\xE4\xB8\x89", L"t", nullptr);
    Open(window);
    ASSERT_EQ(service_.RequestCount(), 1u);
    std::string query;
    Poco::URI::decode(service_.Requests()[0].query, query);
    EXPECT_EQ(query, "who=\xE5\xBC\xA0\xE4\xB8\x89");
    DestroyWindow(window.GetHWND());
}

}  // namespace
