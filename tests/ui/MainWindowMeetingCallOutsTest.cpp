// Room-system call-outs and live streaming of the main window: queued devices dialled one at
// a time in order (one without a name or address and one the engine refuses dropped with the
// failure toast), each final status starting the next, the queue waiting for its meeting and
// working again after a meeting ended mid-call; the live stream's addresses fetched and the
// stream started under the two-minute rule, its stopped state, the menu, the statuses, and
// the stream key never in the log.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ui/MeetingFlowFixture.h"
#include "ui/main/LiveStreamInfo.h"

namespace {

using testsupport::MeetingEndpoints;
using testsupport::Reply;
using uitest::MainSession;
using uitest::MeetingFlowTest;
using uitest::Toasts;
using namespace std::chrono_literals;
namespace fake = HLVSDK::testing;

// The addresses the engine was asked to call, in order.
std::vector<std::string> Dialled() {
    std::vector<std::string> addresses;
    for (const fake::Call& call : fake::Calls()) {
        if (call.operation != "h323.CallOutH323")
            continue;
        const std::vector<std::string> fields = SplitStringA(call.arguments, ",");
        addresses.push_back(fields.size() >= 2 ? fields[1] : call.arguments);
    }
    return addresses;
}

bool Mentions(const std::vector<std::string>& dialled, const std::string& address) {
    for (const std::string& entry : dialled)
        if (entry.find(address) != std::string::npos)
            return true;
    return false;
}

// "%d-%d-%d %d:%d:%d" in UTC, `seconds` from now.
std::string UtcTextFromNow(int64_t seconds) {
    const std::time_t when = std::time(nullptr) + seconds;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

constexpr char kStreamKey[] = "sk-very-secret-4711";

TEST_F(MeetingFlowTest, QueuedRoomSystemsAreCalledInOrderAndTheUndiallableOnesDropped) {
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        fake::SetCalloutSequence({HLVSDK::H323_CALLOUT_RINGING, HLVSDK::H323_CALLOUT_SUCCESS});
        ASSERT_TRUE(EnterMeeting(main, Meeting(4040404040, L"m-rooms")));
        CH323CallManager& queue = main.frame.RoomSystemCallOuts();
        queue.push(H323CallRecord(L"Room A", L"10.0.0.1", L"", 1));
        queue.push(H323CallRecord(L"", L"10.0.0.2", L"", 1));              // no name: dropped quietly
        queue.push(H323CallRecord(L"Room C", L"", L"", 1));                // no address
        queue.push(H323CallRecord(L"Room D", L"not an address", L"", 2));  // the engine refuses it
        queue.push(H323CallRecord(L"Room E", L"10.0.0.5", L"", 2));
        queue.push(H323CallRecord(L"Room F", L"10.0.0.6", L"", 7));
        queue.setCallMeetingNo(4040404040);
        fake::ClearCalls();
        SendMessageW(main.Handle(), WM_H323_CALLOUT, 0, 0);
        ASSERT_TRUE(main.Until([&] { return queue.size() == 0 && !queue.isCalling(); }));
        const std::vector<std::string> dialled = Dialled();
        ASSERT_EQ(dialled.size(), 3u + 1u);  // the refused one was asked for too
        EXPECT_NE(dialled[0].find("10.0.0.1"), std::string::npos);
        EXPECT_NE(dialled[1].find("not an address"), std::string::npos);
        EXPECT_NE(dialled[2].find("10.0.0.5"), std::string::npos);
        EXPECT_NE(dialled[3].find("10.0.0.6"), std::string::npos);
        main.Until([&] { return toasts.texts.size() >= 2; });
        EXPECT_EQ(toasts.texts, (std::vector<std::wstring>{L"Room C 呼叫失败", L"Room D 呼叫失败"}));

        // A time-out is shown and the next device is called.
        toasts.texts.clear();
        fake::SetCalloutSequence({HLVSDK::H323_CALLOUT_TIMEOUT});
        queue.push(H323CallRecord(L"Room G", L"10.0.0.7", L"", 1));
        queue.push(H323CallRecord(L"Room H", L"10.0.0.8", L"", 1));
        SendMessageW(main.Handle(), WM_H323_CALLOUT, 0, 0);
        ASSERT_TRUE(main.Until([&] { return queue.size() == 0 && toasts.texts.size() == 2; }));
        EXPECT_EQ(toasts.texts, (std::vector<std::wstring>{L"Room G 呼叫超时", L"Room H 呼叫超时"}));
        main.Close(CLOSE_CODE_QUIT);
    });
    const std::string log = LogText();
    EXPECT_NE(log.find("H323 callout ip:10.0.0.1\tname:Room A\t\tresult: 0"), std::string::npos);
    EXPECT_NE(log.find("SDK onCalloutStatusNotify Room A Callout Ring"), std::string::npos);
    EXPECT_NE(log.find("SDK onCalloutStatusNotify Room A Callout Success"), std::string::npos);
}

TEST_F(MeetingFlowTest, TheQueueWaitsForItsMeetingAndWorksAgainAfterAnEndDuringACall) {
    RunOne([&](MainSession& main) {
        fake::SetCalloutSequence({});  // no status comes on its own
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        CH323CallManager& queue = main.frame.RoomSystemCallOuts();
        queue.push(H323CallRecord(L"Room A", L"10.1.0.1", L"", 1));
        queue.setCallMeetingNo(606060);
        fake::ClearCalls();
        // Another meeting first: nothing is called.
        ASSERT_TRUE(EnterMeeting(main, Meeting(505050, L"m-other")));
        main.Until([] { return false; }, 100ms);
        EXPECT_TRUE(Dialled().empty());
        ASSERT_TRUE(EndMeeting(main));
        EXPECT_EQ(queue.size(), 0) << "the end clears the queue";

        queue.push(H323CallRecord(L"Room A", L"10.1.0.1", L"", 1));
        queue.setCallMeetingNo(606060);
        ASSERT_TRUE(EnterMeeting(main, Meeting(606060, L"m-rooms")));
        ASSERT_TRUE(main.Until([&] { return Mentions(Dialled(), "10.1.0.1"); }));
        EXPECT_TRUE(queue.isCalling());
        // The meeting ends while Room A is still being called: no status will come for it.
        ASSERT_TRUE(EndMeeting(main));
        EXPECT_FALSE(queue.isCalling());

        queue.push(H323CallRecord(L"Room B", L"10.1.0.2", L"", 1));
        queue.setCallMeetingNo(707070);
        ASSERT_TRUE(EnterMeeting(main, Meeting(707070, L"m-next")));
        EXPECT_TRUE(main.Until([&] { return Mentions(Dialled(), "10.1.0.2"); }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

class LiveStreamTest : public MeetingFlowTest {
protected:
    // The host's meeting that carries a live stream, the user allowed to stream.
    static JoinMeetingInfo LiveMeeting(int64_t number) {
        JoinMeetingInfo meeting = Meeting(number, L"m-live");
        meeting.IsOwner = true;
        meeting.WithLive = true;
        return meeting;
    }
    static void AllowLive(bool allowed) {
        gdata::GlobalData::getInstance().updateLoginInfo(
            [allowed](LoginUserInfo& user) { user.AllowCustomLive = allowed; });
    }
    void AnswerLive(int liveStatus, int64_t secondsToStart) {
        meetings_.Answer(MeetingEndpoints::kLiveUrlsPath,
                         MeetingEndpoints::LiveUrls("rtmp://push.example/app?auth=x", kStreamKey,
                                                    "https://watch.example/w/1", liveStatus,
                                                    UtcTextFromNow(secondsToStart)));
    }
    // The live stream the window asked to start, taken from its queue before it is handled.
    static std::unique_ptr<LiveStreamInfo> TakeStart(MainSession& main) {
        MSG msg;
        if (!UntilQueued(main, WM_UI_STOP_LIVE) || !TakeQueued(main, WM_UI_STOP_LIVE, msg) || msg.wParam != 1)
            return nullptr;
        return std::unique_ptr<LiveStreamInfo>(reinterpret_cast<LiveStreamInfo*>(msg.lParam));
    }
};

TEST_F(LiveStreamTest, TheStreamStartsWhenItsStartIsLessThanTwoMinutesAway) {
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        AllowLive(true);
        AnswerLive(1, 180);  // at the meeting's entry the start is three minutes away
        ASSERT_TRUE(EnterMeeting(main, LiveMeeting(808080)));
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1; }));
        EXPECT_EQ(toasts.texts[0], L"未到直播时间！");
        ASSERT_EQ(meetings_.Count(MeetingEndpoints::kLiveUrlsPath), 1u);
        const Json::Value body = meetings_.Bodies(MeetingEndpoints::kLiveUrlsPath)[0];
        EXPECT_EQ(body["Type"], 1);
        EXPECT_EQ(body["Id"], "m-live");
        EXPECT_EQ(meetings_.Requests(MeetingEndpoints::kLiveUrlsPath)[0].Header("v-token"), "token-of-ann");

        // The engine's live-stream menu asks again: a minute ahead and an hour past both start.
        for (int64_t offset : {60, -3600}) {
            SCOPED_TRACE(offset);
            AnswerLive(1, offset);
            main.frame.onCustomLiveStreamMenuClicked();
            std::unique_ptr<LiveStreamInfo> start = TakeStart(main);
            ASSERT_TRUE(start);
            EXPECT_EQ(start->PushUrl, L"rtmp://push.example/app?auth=x");
            EXPECT_EQ(start->StreamKey, Utf8ToWide(kStreamKey));
            EXPECT_EQ(start->ViewUrl, L"https://watch.example/w/1");
        }
        // Handled, the start reaches the engine with the three addresses (the key recorded
        // only as given); a zero start flag stops the stream.
        AnswerLive(1, 60);
        fake::ClearCalls();
        main.frame.onCustomLiveStreamMenuClicked();
        ASSERT_TRUE(
            main.Until([] { return fake::CallCount("livestream.StartLiveStreamWithSteamingURL") == 1; }));
        EXPECT_EQ(fake::LastCall("livestream.StartLiveStreamWithSteamingURL")->arguments,
                  "rtmp://push.example/app?auth=x,***,https://watch.example/w/1");
        PostMessageW(main.Handle(), WM_UI_STOP_LIVE, 0, 0);
        ASSERT_TRUE(main.Until([] { return fake::CallCount("livestream.StopLiveStream") == 1; }));

        // The engine reports the stream: shown to the host and on the participants page.
        const int browser = OpenParticipants(main);
        ASSERT_NE(browser, 0);
        toasts.texts.clear();
        fake::RaiseLiveStreamStatus(1);
        auto started = CallsOf(main, browser, "StartBroadcast");
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].arguments[0], 1);
        EXPECT_TRUE(gdata::GlobalData::getInstance().getLiveStreaming());
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 1; }));
        EXPECT_EQ(toasts.texts[0], L"开启直播成功！");
        fake::RaiseLiveStreamStatus(5);
        auto stopped = CallsOf(main, browser, "StartBroadcast", 2);
        ASSERT_EQ(stopped.size(), 2u);
        EXPECT_EQ(stopped[1].arguments[0], 0);
        EXPECT_FALSE(gdata::GlobalData::getInstance().getLiveStreaming());
        fake::RaiseLiveStreamStatus(3);
        ASSERT_TRUE(main.Until([&] { return toasts.texts.size() == 2; }));
        EXPECT_EQ(toasts.texts[1], L"开启直播失败！");
        main.Close(CLOSE_CODE_QUIT);
    });
    const std::string log = LogText();
    EXPECT_EQ(log.find(kStreamKey), std::string::npos) << "the stream key stays out of the log";
    EXPECT_NE(
        log.find(" If the time interval is more than 2 minutes, the live broadcast will not be started!"),
        std::string::npos);
}

TEST_F(LiveStreamTest, AStoppedStreamIsNotRestartedOnEntryButTheMenuRestartsIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        AllowLive(true);
        AnswerLive(2, -60);
        ASSERT_TRUE(EnterMeeting(main, LiveMeeting(818181)));
        ASSERT_TRUE(meetings_.WaitFor(MeetingEndpoints::kLiveUrlsPath, 1));
        Settle(main);
        EXPECT_FALSE(UntilQueued(main, WM_UI_STOP_LIVE, 200ms));
        main.frame.onCustomLiveStreamMenuClicked();
        EXPECT_TRUE(TakeStart(main));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find(" Live broadcasting has stopped and is not automatically started!"),
              std::string::npos);
}

TEST_F(LiveStreamTest, FailuresAndAMissingRightEndInTheirToasts) {
    struct Case {
        const char* name;
        bool allowed;
        bool withLive;
        bool createFailed;
        std::optional<Reply> answer;
        std::wstring toast;
    };
    const Case cases[] = {
        {"creating it failed on the page", true, false, true, std::nullopt, L"开启直播失败！"},
        {"no right", false, true, false, std::nullopt, L"无直播权限，请联系管理员"},
        {"refused by the API", true, true, false, Reply::Json(R"({"Code":5000,"Message":"no"})"),
         L"开启直播失败！"},
        {"API down", true, true, false, Reply::Status(502), L"开启直播失败！"},
    };
    RunOne([&](MainSession& main) {
        Toasts toasts;
        toasts.Watch(main.driver);
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        int64_t number = 828282;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            toasts.texts.clear();
            AllowLive(c.allowed);
            if (c.answer)
                meetings_.Answer(MeetingEndpoints::kLiveUrlsPath, *c.answer);
            JoinMeetingInfo meeting = LiveMeeting(++number);
            meeting.WithLive = c.withLive;
            meeting.CreateLiveFailed = c.createFailed;
            ASSERT_TRUE(EnterMeeting(main, meeting));
            ASSERT_TRUE(main.Until([&] { return !toasts.texts.empty(); }));
            Settle(main);
            EXPECT_EQ(toasts.texts, std::vector<std::wstring>{c.toast});
            EXPECT_FALSE(Current().CreateLiveFailed);
            // Shown once: a reconnection does not repeat it.
            if (c.createFailed) {
                fake::RaiseMeetingStatus(3);
                main.Until([] { return false; }, 200ms);
                Settle(main);
                EXPECT_EQ(toasts.texts.size(), 1u);
            }
            ASSERT_TRUE(EndMeeting(main));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
